// Reading a number, first step: the scan. It takes the longest prefix of the
// bytes that has the form of a number and describes it as a parsed_number,
// which is all that the second step, the conversion to double
// (number_convert.h), reads. Both are inline: they run once for each of
// millions of values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The length a scan gives when the bytes stop before it can decide and more
// may come.
inline constexpr std::size_t scan_more = static_cast<std::size_t>(-1);

// The most significant digits a number needs to be rounded right: a
// double's halfway points have at most 769 (fast_float's bound), and digits
// beyond those matter only in whether any of them is not zero.
inline constexpr std::size_t kept_digits = 800;

// Decimal exponents are counted up to this, far beyond the double range,
// and no further, however long the number or its exponent.
inline constexpr std::int64_t exponent_bound = 1'000'000'000'000'000;

inline std::int64_t saturated(std::int64_t e) { return std::clamp(e, -exponent_bound, exponent_bound); }

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number as its digits and a power of ten: the digit string S, the
// characters [first, last) without the point among them (leading zeros
// included), and the number is S times ten to exp10, or, when more_digits is
// set, a little more than that: S followed by further digits, not all zero.
struct parsed_number {
    std::size_t length;      // characters of the number, its sign included; 0: none; or scan_more
    bool negative;           // a minus sign in front
    bool more_digits;        // non-zero digits follow S that are not in it
    std::uint64_t mantissa;  // S as an integer, when digits <= 19 (otherwise it has wrapped)
    std::size_t digits;      // S's significant digits: leading zeros do not count
    std::int64_t exp10;      // saturated at exponent_bound
    const char* first;       // S's characters: digits, and a point maybe
    const char* last;
};

// What a scan gives when it cannot decide yet.
inline parsed_number more_to_come() {
    parsed_number n{};
    n.length = scan_more;
    return n;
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

// Moves i past a run of zeros.
inline void skip_zeros(const char*& i) {
    while (*i == '0') {
        ++i;
    }
}

// A value: the longest prefix of [p, e) of the form
// [+-] digits [. digits] [(e|E) [+-] digits] with at least one mantissa digit.
// *e is a NUL, so that no loop checks where the bytes end. final: no more
// bytes will come; otherwise a number that reaches e gives scan_more.
inline parsed_number scan_value(const char* p, const char* e, bool final) {
    // Locals, not the struct's fields, while the loops run: they stay in
    // registers.
    const char* i = p;
    const bool negative = *i == '-';
    if (*i == '+' || *i == '-') {
        ++i;
    }
    const char* const first = i;
    skip_zeros(i);  // leading zeros count for nothing
    const char* significant = i;
    std::uint64_t mantissa = 0;
    gather_digits(i, mantissa);
    auto digits = static_cast<std::size_t>(i - significant);
    std::int64_t exp10 = 0;
    if (*i == '.') {
        const char* const fraction = ++i;
        if (digits == 0) {
            skip_zeros(i);
        }
        significant = i;
        gather_digits(i, mantissa);
        digits += static_cast<std::size_t>(i - significant);
        exp10 = fraction - i;  // less the fraction's digits
    }
    const char* const last = i;
    if (i == e && !final) {
        return more_to_come();
    }
    if (i == first || (i == first + 1 && *first == '.')) {
        return parsed_number{};  // a lone sign or point, or no number at all
    }
    if (*i == 'e' || *i == 'E') {
        ++i;
        const bool exp_negative = *i == '-';
        if (*i == '+' || *i == '-') {
            ++i;
        }
        const char* exp_digits = i;
        std::int64_t exp = 0;
        while (is_digit(*i)) {
            exp = std::min<std::int64_t>(exp * 10 + (*i++ - '0'), exponent_bound);
        }
        if (i == e && !final) {
            return more_to_come();
        }
        if (i == exp_digits) {
            i = last;  // "1e" or "1e+": the number is "1"
        } else {
            exp10 = saturated(exp10 + (exp_negative ? -exp : exp));
        }
    }
    return parsed_number{.length = static_cast<std::size_t>(i - p),
                         .negative = negative,
                         .more_digits = false,
                         .mantissa = mantissa,
                         .digits = digits,
                         .exp10 = exp10,
                         .first = first,
                         .last = last};
}
