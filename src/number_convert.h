// Reading a number, second step: the conversion of a scanned number to the
// nearest double.
#pragma once

#include "number_scan.h"

// The number's characters [first, end) without its sign, converted by
// from_chars; beyond the double range an infinity or a zero.
double convert_characters(const char* first, const char* end);

// The number scanned at p, correctly rounded to double.
inline double to_double(const char* p, const parsed_number& n) {
    // Powers of ten that are exact in double.
    static constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double value;
    if (n.digits <= 19 && n.mantissa <= (std::uint64_t{1} << 53) && n.exp10 >= -22 && n.exp10 <= 22) {
        // Two exact doubles and one correctly rounded operation (Clinger's
        // fast path).
        const auto m = static_cast<double>(n.mantissa);
        value = n.exp10 < 0 ? m / exact_powers_of_ten[-n.exp10] : m * exact_powers_of_ten[n.exp10];
    } else {
        const bool signed_number = *p == '+' || *p == '-';
        value = convert_characters(p + (signed_number ? 1 : 0), p + n.length);
    }
    return n.negative ? -value : value;
}
