// Models linear in their parameters, fitted by least squares without the
// normal equations (whose matrix squares the problem's condition): the
// line through the origin y = b·x, polynomials of degree 1 to 6, each
// unweighted or weighted by each point's u(y), by Householder QR of the
// design matrix with Björck's refinement of the augmented system in double-double
// arithmetic; the χ² test of a weighted fit; and York's line (2004) for
// points with u(x) and u(y). The Householder QR and its solves are also the
// nonlinear fit's (curve_fit.*).
#pragma once

#include "decimal.h"

inline constexpr int linear_most_points = 1000;
inline constexpr int polynomial_most_degree = 6;
inline constexpr int qr_most_columns = 24;

// Householder QR of the m×p matrix a (m ≥ p; column-major, a[i + j·m]), in
// place: R's diagonal into diagonal, the rest of R above a's diagonal, the
// reflections on and below it (each I − scale_k·v_k·v_kᵀ, scale_k zero
// where column k had nothing left to reflect).
void householder_qr(double* a, int m, int p, double* diagonal, double* scale);

// b (m of them) times Qᵀ, and times Q, in place.
void apply_qt(const double* a, int m, int p, const double* scale, double* b);
void apply_q(const double* a, int m, int p, const double* scale, double* b);

// Whether R (from householder_qr) has full rank: no diagonal entry that is
// zero or within rounding of it (p·2^-52 of the largest).
bool full_rank(const double* diagonal, int p);

// R·z = b and Rᵀ·z = b, in place; a diagonal entry of zero gives zero for
// its unknown (the minimum-length answer's part, for a rank-deficient R).
void solve_r(const double* a, int m, int p, const double* diagonal, double* b);
void solve_r_transposed(const double* a, int m, int p, const double* diagonal, double* b);

// (RᵀR)⁻¹ = R⁻¹·R⁻ᵀ (R of full rank, p at most qr_most_columns) into
// inverse (p×p, row-major).
void inverse_of_rtr(const double* a, int m, int p, const double* diagonal, double* inverse);

// A weighted fit's χ² = Σ((y_i − f_i)/u_i)² against its ν degrees of
// freedom: χ²/ν and the probability Q(ν/2, χ²/2) of a χ² at least as
// large; at a two-sided 5 % level, the u(y) look too small (Q < 0.025),
// too large (Q > 0.975) or consistent with the scatter.
enum class chi_square_verdict : unsigned char { consistent, u_too_small, u_too_large };

struct chi_square_test {
    double chi_square = 0.0;
    double per_freedom = 0.0;
    double probability = 0.0;
    chi_square_verdict verdict = chi_square_verdict::consistent;
    lab_text verdict_text;  // the verdict in a sentence
};

chi_square_test chi_square_of(double chi_square, int freedom);

// y = Σ b_k·x^k for k from 0 (1 through the origin) to degree: b_k, their
// covariance matrix, s with ν = n − p (p the parameters). Unweighted (u_y
// null): cov = s²·(RᵀR)⁻¹. Weighted (u_y: each point's u(y), above zero):
// the rows scaled by 1/u_i, absolute weights, cov = (RᵀR)⁻¹ not scaled by
// χ²/ν, and the χ² test; s is then √(χ²/ν).
struct polynomial_fit {
    lab_text fault;  // what is wrong, one sentence; empty when nothing is
    int n = 0;
    int degree = 0;
    int lowest = 0;  // 1 through the origin
    int p = 0;       // degree − lowest + 1
    bool weighted = false;
    double b[polynomial_most_degree + 1] = {};  // b[k]: x^k's coefficient (zero below lowest)
    // The fit as made, in t = (x − centre)/scale: t^(lowest + j)'s coefficient
    // b_t[j] (the curve where x's powers cancel: x far from zero).
    double centre = 0.0;
    double scale = 1.0;
    double b_t[polynomial_most_degree + 1] = {};
    double u[polynomial_most_degree + 1] = {};
    double covariance[polynomial_most_degree + 1][polynomial_most_degree + 1] = {};  // by power
    double sum_of_squares = 0.0;  // Σ(y − f)², or χ² when weighted
    double s = 0.0;
    int freedom = 0;  // ν = n − p
    chi_square_test chi_square;
    double residual[linear_most_points];  // y_i − f(x_i)
};

// The fit of n points (x, y finite; u_y null or each above zero and
// finite); the answer is large: keep it apart from the stack.
void fit_polynomial(const double* x, const double* y, const double* u_y, int n, int degree, bool through_origin,
                    polynomial_fit& fit);

// York's straight line (York, Evensen, Martínez López and De Basabe Delgado
// 2004) y = a + b·x through points with u(x) ≥ 0 and u(y) > 0, the errors
// of x and y uncorrelated: each point's weight W_i = 1/(u(y_i)² +
// b²·u(x_i)²), iterated on b from the unweighted line until b changes by at
// most 10^-15 of |b| + u(b) (at most york_most_iterations); then u(a),
// u(b), cov(a, b) by York's formulas, S = Σ W_i·(y_i − a − b·x_i)² (which
// is a χ² with ν = n − 2) and its test.
inline constexpr int york_most_iterations = 200;

struct york_fit {
    lab_text fault;
    int n = 0;
    double a = 0.0;
    double b = 0.0;
    double u_a = 0.0;
    double u_b = 0.0;
    double cov_ab = 0.0;
    double x_bar = 0.0;  // X̄ = ΣW_i·X_i/ΣW_i
    double y_bar = 0.0;
    int freedom = 0;
    int iterations = 0;
    chi_square_test chi_square;  // of S
};

void fit_york(const double* x, const double* y, const double* u_x, const double* u_y, int n, york_fit& fit);

// √(Σ v_i²) of n values, scaled by the largest first: no square leaves the
// double range when the root lies within it.
double norm_of(const double* v, int n);
