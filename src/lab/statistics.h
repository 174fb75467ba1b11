// The statistics of a lab report beyond the mean and Bessel's formula:
// Student's t (Boost.Math), the coverage factor with the Welch–Satterthwaite
// effective degrees of freedom (JJF 1059.1-2012), and Grubbs' test for one
// outlier (GB/T 4883-2008).
#pragma once

#include <cstdint>

#include "decimal.h"

// t with P(T > t) = tail for Student's t with ν = freedom (at
// least 1, or infinite: the normal distribution's), by Boost.Math.
double student_t_upper(double tail, double freedom);

// P(χ² ≥ chi_square) for χ² with ν = freedom (at least 1): the
// regularized upper incomplete gamma function Q(ν/2, χ²/2), by Boost.Math.
double chi_square_upper(double chi_square, double freedom);

// A cross term of a sum of squares: 2·weight·p_first·p_second (for a
// covariance in u_C², weight = sign(c_i·c_j)·ρ_ij, within ±1); once summed,
// its value and its share of the sum.
struct cross_term {
    int first = 0;
    int second = 0;
    double weight = 0.0;
    double value = 0.0;
    double share = 0.0;
};

// √(Σ p_k² + Σ cross terms) of count parts (finite, at least zero), each
// scaled by the same power of two first, exactly, so that no square leaves
// the double range when the root lies within it: the same bits as the plain
// sum of squares wherever none of its squares does (u_C of parts near
// 10^±160 too); a sum the cross terms would take below zero by rounding is
// zero. shares (count of them, unless null): each p_k²'s share of the sum,
// from the scaled parts, so that they keep their digits where the root
// itself is subnormal; each cross term's value and share into it.
double root_sum_of_squares(const double* parts, int count, double* shares = nullptr, cross_term* terms = nullptr,
                           int term_count = 0);

// The correlation ρ = cov/(u_i·u_j) of two quantities, clamped to ±1 (as a
// covariance of the two can only give, but for rounding); 0 where it has
// no meaning (a u of zero).
double correlation_of(double covariance, double u_i, double u_j);

// The coverage factor asked for: k = 1 (the standard uncertainty u_C), k = 2
// (U, about 95 %), or k = t_0.975(ν_eff) (95 %, by the effective degrees of
// freedom).
enum class coverage : unsigned char { standard, two, student };

// ν_eff by the Welch–Satterthwaite formula, ν_eff = u_C⁴ / Σ (u_i⁴/ν_i) =
// 1 / Σ (s_i²/ν_i), from each component's share s_i = u_i²/u_C² of u_C²
// with its degrees of freedom ν_i (infinite for a Type B component);
// infinite when every component with a finite ν_i has no share (a
// component without one counts for nothing, whatever its ν_i). Not
// truncated: a component's own ν_eff enters another's as it is.
double welch_satterthwaite(const double* shares, const double* freedom, int count);

// A bound on the relative error of a Type A uncertainty u_type_a (above zero,
// finite) of count readings (at least two) that lie within magnitude of
// zero (the largest reading's size, or the mean's): the readings as doubles
// each carry up to half an ulp of their decimals, which their deviations
// from the mean, of the order of u_type_a, lose in full; then the sums' own
// rounding. Readings near a large offset have a Type A part known to few
// digits: 2.5000 2.5184 2.4816 to about 170 units in the last place.
double type_a_precision(double magnitude, double u_type_a, int count);

// A bound on the relative error of a Type B uncertainty (Δ/√3 and the like)
// and of a sensitivity coefficient: a few units in the last place.
inline constexpr double plain_precision = 16 * 0x1p-52;

// ν = freedom (not-a-number, or at least 1, or infinite) truncated to a whole number
// (GUM G.4.1): the whole number at or below ν's exact value, which its
// double may miss by its relative error (at most precision): where ν lies
// within that below a whole number, the whole number (ν_eff = 8 exactly,
// from u_A = u_B and two degrees of freedom, computed as 7.9999999999996,
// is 8, not 7); where precision is above 10⁻⁴, ν truncated as it is.
double truncated_freedom(double freedom, double precision);

// The ν_eff a result states: Welch–Satterthwaite's, truncated to a whole
// number, once, at the end (GUM G.4.1); precision bounds each component's
// relative error (its u's and its coefficient's), from which ν_eff's own
// is bounded.
double effective_freedom(const double* shares, const double* freedom, int count, double precision);

// k, ν_eff, U = k·u_C and their texts; clause is what the result's
// expression ends with: "" for k = 1, "，k = 2", "，k = 2.776".
struct coverage_result {
    double k = 1.0;
    double freedom = 0.0;  // ν_eff (k = t only)
    double expanded = 0.0;
    lab_text k_text;         // four significant digits
    lab_text freedom_text;   // a whole number, or ∞
    lab_text expanded_text;  // four significant digits
    lab_text clause;
    bool overflows = false;  // U is beyond the double range (u_C near it): no texts, no expression
};

// The degrees of freedom of a measured quantity's u (its u_C, above zero)
// with a Type A part u_type_a from count values (ν_A = count − 1, its Type B part
// infinite): its ν_eff, not truncated (welch_satterthwaite); infinite for a
// single value or no Type A part.
double freedom_of_measured(double u, double u_type_a, int count);

// The same, truncated as a result states it (effective_freedom), the Type
// A part's precision that of count readings near mean.
double stated_freedom_of_measured(double mean, double u, double u_type_a, int count);

// The relative precision of a measured quantity's u (its u_C, above zero)
// with a Type A part u_type_a of count readings near mean: type_a_precision's
// where it has one, plain_precision where it has none (measured once, or
// equal readings).
double precision_of_measured(double mean, double u_type_a, int count);

// For u_C (above zero, finite) and, for k = t, ν_eff.
coverage_result coverage_of(coverage kind, double u_c, double freedom);

// Grubbs' test for one outlier at significance 0.05 (GB/T 4883-2008): the
// critical value for n values (at least 3), G_crit = (n−1)/√n ·
// √(t²/(n−2+t²)) with t = t_{1−0.05/n}(n−2).
double grubbs_critical(std::int32_t n);

struct grubbs_result {
    bool applies = false;    // three values or more
    bool outlier = false;    // G > G_crit
    std::int32_t index = 0;  // the value farthest from the mean, counted from 1
    double g = 0.0;          // |x_k − x̄| / s, with s by Bessel's formula from the mean given
    double g_crit = 0.0;
    lab_text g_text;  // G and G_crit to three decimals, more where that alone would not tell them apart
    lab_text g_crit_text;
    lab_text value_text;  // x_k as the program prints it
};

// The test on n finite values with their mean (as the program computed it).
grubbs_result grubbs_of(const double* values, std::int32_t n, double mean);
