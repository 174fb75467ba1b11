#include "number_convert.h"

#include <charconv>
#include <limits>
#include <system_error>

double convert_digits(const parsed_number& n) {
    if (n.digits == 0) {
        return 0.0;
    }
    // S, then its power of ten: "Se<exp10>". Beyond the digits kept, a 1 one
    // place further stands for the rest: between the kept digits and the
    // next number at their last place it rounds alike, as no halfway point
    // between two doubles has as many significant digits.
    char text[kept_digits + 1 + 24];
    char* end = text;
    std::int64_t exp10 = n.exp10;
    if (n.digits <= integer_digits) {
        end = std::to_chars(text, text + sizeof text, n.mantissa).ptr;
    } else {
        end = std::copy(n.first, n.last, text);
        if (n.more_digits) {
            *end++ = '1';
            exp10 = saturated(exp10 - 1);
        }
    }
    const auto length = static_cast<std::int64_t>(end - text);
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, exp10).ptr;
    double value = 0.0;
    if (std::from_chars(text, end, value, std::chars_format::scientific).ec == std::errc::result_out_of_range) {
        // Beyond the double range: an infinity, or below half the smallest
        // subnormal a zero; which of the two follows from the power of ten
        // of the first digit.
        value = exp10 + length - 1 >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}
