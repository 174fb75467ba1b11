#include "number_convert.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <charconv>

double convert_digits(const parsed_number& n, const char* text, const char* text_end) {
    if (n.digits == 0) {
        return 0.0;
    }
    double value = 0.0;
    if (text != nullptr) {
        // The number's own bytes, where they lie (its sign aside): fast_float
        // takes a range of characters, and rounds correctly however many
        // digits it has; beyond the double range it gives an infinity, below
        // half the smallest subnormal a zero.
        if (*text == '+' || *text == '-') {
            ++text;
        }
        fast_float::from_chars(text, text_end, value);
        return value;
    }
    // A number that ran on past the bytes at hand: S from the digits kept,
    // written out once more for fast_float, as "Se<exp10>". Beyond the
    // digits kept, a 1 one place further stands for the rest: between the
    // kept digits and the next number at their last place it rounds alike,
    // as no halfway point between two doubles has as many significant
    // digits.
    char digits[kept_digits + 1 + 24];
    char* const limit = digits + sizeof digits;
    char* end = digits;
    std::int64_t exp10 = n.exp10;
    if (n.digits <= integer_digits) {
        end = std::to_chars(digits, limit, n.mantissa).ptr;
    } else {
        // (At most kept_digits of them, as the scan keeps.)
        end = std::copy_n(n.first, std::min(static_cast<std::size_t>(n.last - n.first), kept_digits), digits);
        if (n.more_digits) {
            *end++ = '1';
            exp10 = saturated(exp10 - 1);
        }
    }
    if (end < limit) {  // (always: there is room for "e" and the exponent)
        *end++ = 'e';
    }
    end = std::to_chars(end, limit, exp10).ptr;
    fast_float::from_chars(digits, end, value, fast_float::chars_format::scientific);
    return value;
}
