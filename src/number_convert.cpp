#include "number_convert.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace {

// The significant digits of a number, at most kept_digits of them and then
// a 1 standing for any further digits that are not all zero, and the power
// of ten that they are multiplied by.
struct significant_digits {
    char text[kept_digits + 1];
    std::size_t length = 0;
    std::int64_t exp10 = 0;
};

significant_digits significant_digits_of(const char* first, const char* last, std::int64_t exp10, bool more) {
    significant_digits s;
    std::int64_t dropped = 0;
    for (const char* c = first; c < last; ++c) {
        if (*c == '.' || (s.length == 0 && *c == '0')) {
            continue;  // the point, or a leading zero
        }
        if (s.length < kept_digits) {
            s.text[s.length++] = *c;
        } else {
            ++dropped;
            more = more || *c != '0';
        }
    }
    s.exp10 = saturated(exp10 + dropped);
    if (more && s.length > 0) {
        // Between the kept digits and the next number at their last place:
        // a 1 one place further rounds alike, as no halfway point between
        // two doubles has as many significant digits.
        s.text[s.length++] = '1';
        s.exp10 = saturated(s.exp10 - 1);
    }
    return s;
}

}  // namespace

double convert_digits(const char* first, const char* last, std::int64_t exp10, bool more_digits) {
    const significant_digits s = significant_digits_of(first, last, exp10, more_digits);
    if (s.length == 0) {
        return 0.0;
    }
    char text[sizeof s.text + 24];
    std::copy(s.text, s.text + s.length, text);
    char* end = text + s.length;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, s.exp10).ptr;
    double value = 0.0;
    if (std::from_chars(text, end, value, std::chars_format::scientific).ec == std::errc::result_out_of_range) {
        // Beyond the double range: an infinity, or below half the smallest
        // subnormal a zero; which of the two follows from the power of ten
        // of the first digit.
        const auto first_digit_exp10 = s.exp10 + static_cast<std::int64_t>(s.length) - 1;
        value = first_digit_exp10 >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}
