#include "number_convert.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace {

// Saturating decimal exponent of the first significant digit of the number
// [p, e), which has no sign.
long long magnitude(const char* p, const char* e) {
    constexpr long long cap = 1'000'000'000'000LL;
    long long int_digits = 0;
    long long lead_zeros = 0;
    const char* i = p;
    while (i < e && *i == '0') {
        ++i;
    }
    while (i < e && is_digit(*i)) {
        int_digits = std::min(int_digits + 1, cap);
        ++i;
    }
    if (i < e && *i == '.') {
        ++i;
        while (int_digits == 0 && i < e && *i == '0') {
            lead_zeros = std::min(lead_zeros + 1, cap);
            ++i;
        }
        while (i < e && is_digit(*i)) {
            ++i;
        }
    }
    long long exp = 0;
    if (i < e) {  // e or E, a sign maybe, and digits
        ++i;
        const bool negative = *i == '-';
        if (*i == '+' || *i == '-') {
            ++i;
        }
        while (i < e) {
            exp = std::min(exp * 10 + (*i++ - '0'), cap);
        }
        exp = negative ? -exp : exp;
    }
    return int_digits > 0 ? exp + int_digits - 1 : exp - lead_zeros - 1;
}

}  // namespace

double convert_characters(const char* first, const char* end) {
    double value = 0.0;
    if (std::from_chars(first, end, value, std::chars_format::general).ec == std::errc::result_out_of_range) {
        // Beyond the double range: an infinity, or below half the smallest
        // subnormal a zero; which of the two follows from the magnitude.
        value = magnitude(first, end) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}
