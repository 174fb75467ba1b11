// The result as a lab report writes it, from the program's mean and Type A
// uncertainty (the browser page's panel under the results): the
// instrument's uncertainty u_B = Δ/√3 from its limit of error Δ (a uniform
// distribution), the combined uncertainty u_C = √(u_A² + u_B²), the relative
// uncertainty u_r = u_C / |x̄|, and the result x = (x̄ ± u_C), rounded by a
// convention JJF 1059.1-2012 (5.3.8) permits (at most two significant
// digits): two when the rounded figure's first digit is 1 or 2 and one
// otherwise (rounded_pair.h), and the mean's last digit where the
// uncertainty's is; each rounding by GB/T
// 8170-2008, half to even, in one step (or, when asked, the uncertainty
// rounded up, which JJF 1059.1 allows for safety). The roundings work on
// the shortest decimal that reads back as the same double, which is what a
// calculator shows, in decimal arithmetic on its digits. Every number is
// computed in IEEE double and every text made here, the same in every
// build.
#pragma once

#include <string_view>

#include "decimal.h"
#include "reading.h"
#include "statistics.h"

struct lab_result {
    bool type_a_only = true;     // no limit of error: u_C is u_A
    bool measured_once = false;  // a single value: u_C is u_B, and there is none without a limit of error
    double u_type_b = 0.0;
    double u_c = 0.0;
    double relative = 0.0;       // u_r, as a fraction (its text holds where this leaves the double range)
    lab_text limit_text;         // Δ as read: its shortest decimal, written as u_type_b_text is
    lab_text u_type_a_text;      // at most four significant digits; empty for a single value
    lab_text u_type_b_text;      // at most four significant digits
    lab_text u_c_text;           // at most four significant digits
    lab_text relative_text;      // u_r in percent, two significant digits; empty when the mean is zero
    lab_text expression;         // "x = (1.2346 ± 0.0012) × 10³", the unit (then coverage.clause) left to the page
    coverage_result coverage;    // k, ν_eff and U = k·u_C, when u_C is above zero
    bool u_c_zero = false;       // u_C is zero at double precision: the expression is the mean as printed
    bool u_c_overflows = false;  // u_C is beyond the double range: no expression
};

// mean and u_type_a as the program computed them: the mean finite, u_type_a finite,
// or not-a-number for a single value (its Type A part is undefined); limit:
// Δ (finite, at least zero), or null when there is none; round_up: the
// uncertainty rounded up rather than half to even; k: the coverage factor,
// and, for k = t, count the number of values (ν_A = count − 1, ν_B
// infinite): the expression is then x = (x̄ ± U) with U rounded as u_C is.
lab_result lab_result_of(double mean, double u_type_a, const double* limit, bool round_up,
                         coverage k = coverage::standard, int count = 0);

// The limit of error as typed: a number by read_limit (reading.h), or
// else an angle in degrees, minutes and seconds (read_angle, unit.h: "1′"
// is 1/60°, "30″", "0°1′"), taken in degrees, the unit of the quantity
// it is the limit of.
struct lab_limit {
    limit_reading reading = limit_reading::none;
    double value = 0.0;     // where reading is number
    bool angle = false;     // typed as an angle: value in degrees
    lab_text degrees_text;  // an angle's value in degrees, four significant digits
};

lab_limit read_lab_limit(std::string_view text);

// A quantity in degrees (its unit the degree: ° or deg) written in degrees
// and minutes as well: "19°07.4′ ± 0.6′" (write_angle, unit.h), the mean
// and r's U (u_C where k is 1), rounded (or rounded up) as r's expression
// is; empty for any other unit and where r has no expression or u_C is
// zero.
struct lab_angle {
    bool unit_degree = false;
    lab_text text;
};

lab_angle angle_result(const lab_result& r, double mean, std::string_view unit, bool round_up);
