// Reading a number, second step: the conversion of a scanned number to the
// nearest double, from the parsed_number and, when the number lies whole in
// the buffer, its bytes there.
#pragma once

#include "number_scan.h"

// The magnitude of a number that Clinger's fast path cannot take, correctly
// rounded: by fast_float's step from a 64-bit S and a power of ten (Eisel
// and Lemire's) when S has at most integer_digits digits and that step
// decides; otherwise by fast_float from the number's bytes [text,
// text_end) where they lie whole in the buffer, or, when text is null, from
// the digits kept of S (at most kept_digits of them, then a 1 when more
// follow that are not all zero). Beyond the double range an infinity or a
// zero.
double convert_digits(const parsed_number& n, const char* text, const char* text_end);

// The number, correctly rounded to double; [text, text_end) its bytes, when
// they lie whole in the buffer (text null otherwise).
inline double to_double(const parsed_number& n, const char* text = nullptr, const char* text_end = nullptr) {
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
    } else if (n.digits <= integer_digits && n.digits > 0) {
        // S in 64 bits: fast_float's own step from S and the power of ten
        // (Eisel and Lemire's), exact whenever it says so; rarely it cannot
        // tell, and the digits decide.
        const fast_float::adjusted_mantissa am =
            fast_float::compute_float<fast_float::binary_format<double>>(n.exp10, n.mantissa);
        if (am.power2 >= 0) [[likely]] {
            fast_float::to_float(n.negative, am, value);
            return value;
        }
        value = convert_digits(n, text, text_end);
    } else {
        value = convert_digits(n, text, text_end);
    }
    return n.negative ? -value : value;
}
