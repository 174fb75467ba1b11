// The result as a lab report writes it, from the program's mean and Type A
// uncertainty (the browser page's panel under the results): the
// instrument's uncertainty u_B = Δ/√3 from its limit of error Δ (a uniform
// distribution), the combined uncertainty u_C = √(u_A² + u_B²), the relative
// uncertainty E = u_C / |x̄|, and the result x = (x̄ ± u_C), rounded as
// JJF 1059.1-2012 (5.3.8) asks: the uncertainty to at most two significant
// digits, two when its first digit is 1 or 2 and one otherwise, and the
// mean's last digit where the uncertainty's is; each rounding by GB/T
// 8170-2008, half to even, in one step (or, when asked, the uncertainty
// rounded up, which JJF 1059.1 allows for safety). The roundings work on
// the shortest decimal that reads back as the same double, which is what a
// calculator shows, in decimal arithmetic on its digits. Every number is
// computed in IEEE double and every text made here, the same in every
// build.
#pragma once

#include <cstddef>
#include <string_view>

#include "decimal.h"
#include "statistics.h"

// What the limit of error's text is: nothing (white space only), a number
// the program reads (its own rules, the rest of the text white space), or
// none that can be used.
enum class limit_reading { none, number, not_a_number, negative, not_finite };

limit_reading read_limit(std::string_view text, double& limit);

// The number that text begins with, by the program's own number rules
// (white space before it skipped): its value, and how many bytes it took;
// 0 when it begins with none (or no memory can be had to read it). The
// lab's one reader of numbers.
std::size_t number_at(std::string_view text, double& value);

struct lab_result {
    bool type_a_only = true;     // no limit of error: u_C is u_A
    bool measured_once = false;  // a single value: u_C is u_B, and there is none without a limit of error
    double u_b = 0.0;
    double u_c = 0.0;
    double relative = 0.0;       // E, as a fraction
    lab_text limit_text;         // Δ as read: its shortest decimal
    lab_text u_b_text;           // at most four significant digits
    lab_text u_c_text;           // at most four significant digits
    lab_text relative_text;      // E in percent, two significant digits; empty when the mean is zero
    lab_text expression;         // "x = (1.2346 ± 0.0012) × 10³", the unit (then coverage.clause) left to the page
    coverage_result coverage;    // k, ν_eff and U = k·u_C, when u_C is above zero
    bool u_c_zero = false;       // u_C is zero at double precision: the expression is the mean as printed
    bool u_c_overflows = false;  // u_C is beyond the double range: no expression
};

// mean and u_a as the program computed them: the mean finite, u_a finite,
// or not-a-number for a single value (its Type A part is undefined); limit:
// Δ (finite, at least zero), or null when there is none; round_up: the
// uncertainty rounded up rather than half to even; k: the coverage factor,
// and, for k = t, count the number of values (ν_A = count − 1, ν_B
// infinite): the expression is then x = (x̄ ± U) with U rounded as u_C is.
lab_result lab_result_of(double mean, double u_a, const double* limit, bool round_up, coverage k = coverage::standard,
                         int count = 0);

// v as the program prints it ("%lf": six decimals, nan, inf).
void add_as_printed(lab_text& text, double v);

// √Σ p_k² of count parts (finite, at least zero), each scaled by the same
// power of two first, exactly, so that no square leaves the double range
// when the root lies within it: the same bits as the plain sum of squares
// wherever none of its squares does (u_C of parts near 10^±160 too). shares
// (count of them, unless null): each p_k²'s share of the sum, from the
// scaled parts, so that they keep their digits where the root itself is
// subnormal.
double root_sum_of_squares(const double* parts, int count, double* shares = nullptr);

// "(x ± u)", or "(x ± u) × 10ⁿ": u (finite, above zero) to two significant
// digits when its first is 1 or 2, else one, and x to the place of u's last
// digit (JJF 1059.1-2012, 5.3.8), each rounding half to even in one step
// (GB/T 8170-2008) but u's when round_up; a power of ten factored out from
// 1000 up and below 0.001.
void add_rounded_pair(lab_text& text, double value, double u, bool round_up);
