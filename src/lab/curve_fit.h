// Any formula fitted to points by least squares: y = f(x; b₁, …, b_p)
// written in the lab's formula grammar (formula.h) over x and named
// parameters, "y = b1*(1-exp(-b2*x))", from starting values given, by
// Levenberg–Marquardt in Moré's scaled trust-region form (Moré 1978): each
// step the least-squares solution of [J; √λ·D]·δ ≈ [e; 0] by Householder
// QR, λ found by Moré's Newton iteration for a step of the trust region's
// length in the scaled norm ‖D·δ‖, D the largest column norms of J seen so
// far. The Jacobian J = ∂f/∂b_k from the formula's dual numbers (exact
// derivatives, no differences); the residuals e_i = y_i − f(x_i) in
// double-double where the formula has only + − × ÷, powers, sqrt, exp, ln,
// lg and abs (so that residuals 10^-13 of y keep their digits: NIST's
// Lanczos1), in double otherwise.
//
// It stops when a step's actual and predicted relative reductions of the
// sum of squares are both at most 10^-15 (and the one is not more than
// twice the other), or when the trust region is at most 10^-15 of the
// parameters' scaled norm, or when every component of the gradient Jᵀe is
// within what the rounding of e and of the parameters to doubles can make
// of it; and it gives up after curve_most_evaluations evaluations of the
// formula at every point. Where it stopped, the gradient must be zero to
// within 10^-6 of its components' scale ‖J_k‖·‖e‖ (or within that
// rounding): otherwise it stopped where there is no minimum, and says so.
//
// Weighted by each point's u(y) (weights 1/u_i², absolute), the
// parameters' covariance is (JᵀWJ)⁻¹, not scaled by χ²/ν, with the χ²
// test; unweighted, s²·(JᵀJ)⁻¹ with s² = S/(n − p).
#pragma once

#include <string_view>

#include "decimal.h"
#include "linear_models.h"

inline constexpr int curve_most_parameters = 12;
inline constexpr int curve_most_points = linear_most_points;
inline constexpr int curve_most_evaluations = 5000;

struct curve_parameter {
    std::string_view symbol;
    std::string_view start;  // its starting value, as typed
};

// Which test ended the iteration.
enum class curve_stop : unsigned char { reduction, step, gradient };

struct curve_fit {
    lab_text fault;  // what is wrong, one sentence; empty when nothing is
    int n = 0;
    int p = 0;
    bool weighted = false;
    double value[curve_most_parameters] = {};
    double u[curve_most_parameters] = {};  // s·√((JᵀJ)⁻¹)_kk, or √((JᵀWJ)⁻¹)_kk
    double covariance[curve_most_parameters][curve_most_parameters] = {};
    double sum_of_squares = 0.0;  // S = Σe_i², or χ² = Σ(e_i/u_i)² when weighted
    double s = 0.0;               // √(S/ν)
    int freedom = 0;              // ν = n − p
    chi_square_test chi_square;   // weighted only
    curve_stop stop = curve_stop::reduction;
    int iterations = 0;                  // Jacobians computed
    int evaluations = 0;                 // the formula at every point
    double residual[curve_most_points];  // y_i − f(x_i) at the result
};

// The fit of formula over x (symbol x_symbol) and p parameters to n points
// (x, y; u_y null, or each point's u(y)); the answer is large: keep it
// apart from the stack.
void fit_curve(std::string_view formula, std::string_view x_symbol, const curve_parameter* parameters, int p,
               const double* x, const double* y, const double* u_y, int n, curve_fit& fit);
