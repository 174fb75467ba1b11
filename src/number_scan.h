// Reading a number, first step: the scan. It takes the longest prefix of the
// bytes that has the form of a number and describes it as a parsed_number;
// number_convert.h then makes the double. Both are inline: they run once for
// each of millions of values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The length a scan gives when the bytes stop before it can decide and more
// may come.
inline constexpr std::size_t scan_more = static_cast<std::size_t>(-1);

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct parsed_number {
    std::size_t length;      // characters of the number, its sign included; 0: none; or scan_more
    bool negative;           // a minus sign in front
    std::uint64_t mantissa;  // the digits as one integer (it has wrapped when there are more than 19)
    std::int64_t exp10;      // the number is mantissa times ten to this power
    std::size_t digits;      // digits in the mantissa, leading zeros included
};

// The count: an optional sign, then decimal digits. The length of that
// prefix of [p, e) (0: none), or scan_more when it cannot be decided yet
// (!final).
inline std::size_t scan_count(const char* p, const char* e, bool final) {
    const char* i = p;
    if (i < e && (*i == '+' || *i == '-')) {
        ++i;
    }
    while (i < e && is_digit(*i)) {
        ++i;
    }
    if (i == e && !final) {
        return scan_more;
    }
    const bool has_digit = i > p && is_digit(i[-1]);
    return has_digit ? static_cast<std::size_t>(i - p) : 0;
}

// Adds the run of decimal digits at i to mantissa and moves i past it. Beyond
// 19 digits mantissa wraps. The run ends at the NUL behind the bytes at the
// latest.
inline void gather_digits(const char*& i, std::uint64_t& mantissa) {
    while (is_digit(*i)) {
        mantissa = mantissa * 10 + static_cast<unsigned char>(*i - '0');
        ++i;
    }
}

// A value: the longest prefix of [p, e) of the form
// [+-] digits [. digits] [(e|E) [+-] digits] with at least one mantissa digit.
// *e is a NUL, so that no loop checks where the bytes end. final: no more
// bytes will come; otherwise a number that reaches e gives scan_more.
inline parsed_number scan_value(const char* p, const char* e, bool final) {
    parsed_number n{};
    const char* i = p;
    n.negative = *i == '-';
    if (*i == '+' || *i == '-') {
        ++i;
    }
    const char* number = i;
    gather_digits(i, n.mantissa);
    n.digits = static_cast<std::size_t>(i - number);
    if (*i == '.') {
        ++i;
        const char* fraction = i;
        gather_digits(i, n.mantissa);
        n.exp10 = fraction - i;
        n.digits += static_cast<std::size_t>(i - fraction);
    }
    if (i == e && !final) {
        n.length = scan_more;
        return n;
    }
    if (n.digits == 0) {
        return n;  // a lone sign or point, or no number at all
    }
    if (*i == 'e' || *i == 'E') {
        const char* mantissa_end = i;
        ++i;
        const bool exp_negative = *i == '-';
        if (*i == '+' || *i == '-') {
            ++i;
        }
        const char* exp_digits = i;
        std::int64_t exp = 0;  // saturated far beyond the double range
        while (is_digit(*i)) {
            exp = std::min<std::int64_t>(exp * 10 + (*i++ - '0'), 1'000'000'000'000);
        }
        if (i == e && !final) {
            n.length = scan_more;
            return n;
        }
        if (i == exp_digits) {
            i = mantissa_end;  // "1e" or "1e+": the number is "1"
        } else {
            n.exp10 += exp_negative ? -exp : exp;
        }
    }
    n.length = static_cast<std::size_t>(i - p);
    return n;
}
