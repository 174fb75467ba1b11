#include "number_convert.h"

#include <fast_float/fast_float.h>

#include <charconv>

double convert_digits(const parsed_number& n) {
    if (n.digits == 0) {
        return 0.0;
    }
    // fast_float's API takes text only: it has no call that takes S's digits
    // and a power of ten (its decimal-to-binary step is internal), so S is
    // written out once more for it, as "Se<exp10>". Beyond the digits kept, a 1 one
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
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, exp10).ptr;
    // fast_float, the same code in every build, rounds correctly however
    // many digits; beyond the double range it gives an infinity, below half
    // the smallest subnormal a zero.
    double value = 0.0;
    fast_float::from_chars(text, end, value, fast_float::chars_format::scientific);
    return value;
}
