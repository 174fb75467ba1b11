// Reading a number, second step: the conversion of a scanned number to the
// nearest double, from the parsed_number alone.
#pragma once

#include "number_scan.h"

// The magnitude of a number that the exact fast path cannot take: S
// (at most kept_digits of its digits, then a 1 when more follow that are not
// all zero) converted by fast_float; beyond the double range an infinity or
// a zero.
double convert_digits(const parsed_number& n);

// The number, correctly rounded to double.
inline double to_double(const parsed_number& n) {
    // Powers of ten that are exact in double.
    static constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double value;
    if (n.digits <= integer_digits && n.mantissa <= (std::uint64_t{1} << 53) && n.exp10 >= -22 && n.exp10 <= 22) {
        // Two exact doubles and one correctly rounded operation (Clinger's
        // fast path).
        const auto m = static_cast<double>(n.mantissa);
        value = n.exp10 < 0 ? m / exact_powers_of_ten[-n.exp10] : m * exact_powers_of_ten[n.exp10];
    } else {
        value = convert_digits(n);
    }
    return n.negative ? -value : value;
}
