// Paired readings (x, y) and the straight line through them, y = a + b·x,
// by least squares (最小二乘法), as a lab report gives it: the slope b, the
// intercept a, the correlation coefficient r, the residuals' standard
// deviation s (n − 2 degrees of freedom), u(b) = s/√Sxx, u(a) =
// u(b)·√(Σx²/n) and their covariance cov(a, b) = −x̄·u(b)² (for a formula
// that uses both, GUM 5.2.2); and, where the x are equally spaced and their
// count even, the slope by successive differences (逐差法).
//
// Computed from centred sums (the means first, then the deviations from
// them), in double-double arithmetic (each double carried with the error
// of its rounding, no fused multiply-add): x near 10^6 with a spread of
// 0.01 comes out as right as x near 1, and every result is the double
// nearest its exact value for the doubles read, or within an ulp or two of
// it. Each answer is built whole on each call.
#pragma once

#include <string_view>

#include "decimal.h"
#include "reading.h"
#include "statistics.h"

inline constexpr int fit_most_points = 1000;

struct line_fit {
    lab_text fault;  // what is wrong (naming the line), one sentence; empty when nothing is
    int n = 0;       // the points read
    double x[fit_most_points];
    double y[fit_most_points];
    double residual[fit_most_points];  // y_i − (a + b·x_i)
    double x_mean = 0.0;
    double y_mean = 0.0;
    double a = 0.0;
    double b = 0.0;
    double r = 0.0;  // not-a-number when every y is the same
    double s = 0.0;
    double u_a = 0.0;
    double u_b = 0.0;
    double cov_ab = 0.0;
    double u_y_mean = 0.0;  // s/√n: u of the line's value at x̄ (ȳ), uncorrelated with b
    double freedom = 0.0;   // n − 2
    bool perfect = false;   // s is zero: every point on the line
    lab_text a_text;        // six significant digits
    lab_text b_text;
    lab_text r_text;  // at least four decimals, more where four would round |r| < 1 to 1
    lab_text s_text;  // four significant digits
    lab_text u_a_text;
    lab_text u_b_text;
    lab_text cov_text;
    lab_text a_expression;  // "a = (… ± …)", with U; the value as computed when s is zero
    lab_text b_expression;
    coverage_result b_coverage;  // k, ν = n − 2 and U for b
    coverage_result a_coverage;  // and for a

    // Successive differences: when the x are equally spaced and there are
    // 2m of them (m = half_count ≥ 2): δ_i = y_{i+m} − y_i, their mean, its
    // Type A part (m − 1 degrees of freedom) and its Type B part from y's
    // limit of error Δ (each δ_i is two readings apart, each with u = Δ/√3:
    // √2·Δ/√3), the slope δ̄/(m·Δx) and its u. Where there are none,
    // half_count is 0 (and differences_why says why).
    bool differences = false;
    lab_text differences_why;  // why there are none (empty when there are)
    int half_count = 0;
    double deltas[fit_most_points / 2];
    double spacing = 0.0;  // Δx
    double delta_mean = 0.0;
    double u_delta_type_a = 0.0;
    double u_delta_type_b = 0.0;
    double u_delta = 0.0;
    double differences_slope = 0.0;
    double u_differences_slope = 0.0;
    lab_text spacing_text;
    lab_text delta_mean_text;      // six significant digits
    lab_text u_delta_type_a_text;  // four significant digits
    lab_text u_delta_type_b_text;
    lab_text u_delta_text;
    lab_text differences_slope_text;
    lab_text u_differences_slope_text;
    lab_text differences_expression;  // "b = (… ± …)"
    coverage_result differences_coverage;
    limit_reading y_limit_reading = limit_reading::none;
};

// The pairs in text, one to a line: x and y apart by white space or one
// comma, each by the program's own number rules, empty lines passed over;
// y_limit: y's limit of error as typed (for successive differences);
// round_up: the uncertainties rounded up rather than half to even; kind:
// the coverage factor (ν = n − 2 for the line; ν_eff for the differences).
// The result goes into fit (which is large: keep it apart from the stack).
void fit_line(std::string_view text, std::string_view y_limit, bool round_up, coverage kind, line_fit& fit);

// The first line of text (without its '\n'), taken off text.
std::string_view next_line(std::string_view& text);

// One line of numbers as the fits take them: each by the program's own
// number rules, apart by white space or one comma (with white space about
// it), nothing but white space after the last: how many (at most most,
// into values), or -1 where the line is not such a list or has more.
int read_numbers(std::string_view line, double* values, int most);

// A line quoted in a fault, “…”: at most 60 bytes of it, cut between
// characters (then “……”), the invisible characters it holds named.
void add_line_excerpt(lab_text& text, std::string_view line);

// A correlation r to four decimals, or more where four would round it to
// ±1 and it is not.
void add_correlation(lab_text& text, double r);
