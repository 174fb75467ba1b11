#include "decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "text_out.h"

bool is_zero(const decimal& d) { return d.count == 1 && d.digits[0] == '0'; }

int lead_place(const decimal& d) { return d.exponent + d.count - 1; }

decimal shortest(double v) {
    char text[40];
    const char* const end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific).ptr;
    decimal d;
    const char* p = text;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    int fraction = 0;
    bool after_point = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            after_point = true;
        } else {
            d.digits[d.count++] = *p;
            fraction += after_point ? 1 : 0;
        }
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    d.exponent = exponent - fraction;
    while (d.count > 1 && d.digits[d.count - 1] == '0') {  // (zero's own, "0e+00")
        --d.count;
        ++d.exponent;
    }
    return d;
}

decimal round_at(const decimal& d, int place, rounding how) {
    decimal r;
    r.negative = d.negative;
    r.exponent = place;
    if (d.exponent >= place) {
        const int zeros = is_zero(d) ? 0 : std::min(d.exponent - place, static_cast<int>(sizeof r.digits) - d.count);
        std::memcpy(r.digits, d.digits, static_cast<std::size_t>(d.count));
        std::memset(r.digits + d.count, '0', static_cast<std::size_t>(zeros));
        r.count = d.count + zeros;
        return r;
    }
    // d's first `kept` digits stay (none when kept is 0 or less); the first
    // one dropped is d's next, or a zero in front of d's first.
    const int kept = d.count - (place - d.exponent);
    const char first = kept >= 0 ? d.digits[kept] : '0';
    bool rest_zero = true;  // the digits dropped after the first
    for (int i = std::max(kept + 1, 0); i < d.count; ++i) {
        rest_zero = rest_zero && d.digits[i] == '0';
    }
    const char last_kept = kept > 0 ? d.digits[kept - 1] : '0';
    bool up = false;
    if (how == rounding::up) {
        up = first != '0' || !rest_zero;
    } else if (first != '5') {
        up = first > '5';
    } else {
        up = !rest_zero || (last_kept - '0') % 2 == 1;  // a tie goes to the even digit
    }
    // The kept digits, one more in front for a carry.
    char digits[sizeof r.digits + 1];
    int count = 0;
    digits[count++] = '0';
    for (int i = 0; i < kept; ++i) {
        digits[count++] = d.digits[i];
    }
    if (up) {
        int i = count;
        while (digits[i - 1] == '9') {
            digits[--i] = '0';
        }
        ++digits[i - 1];
    }
    int start = 0;
    while (start < count - 1 && digits[start] == '0') {
        ++start;
    }
    r.count = count - start;
    std::memcpy(r.digits, digits + start, static_cast<std::size_t>(r.count));
    return r;
}

decimal round_significant(const decimal& d, int n, rounding how) {
    decimal r = round_at(d, lead_place(d) - n + 1, how);
    if (r.count > n) {
        --r.count;
        ++r.exponent;
    }
    return r;
}

void add_plain(lab_text& text, const decimal& d, int scale) {
    if (d.negative && !is_zero(d)) {
        text.add("-");
    }
    const int shift = d.exponent - scale;
    const std::string_view digits(d.digits, static_cast<std::size_t>(d.count));
    if (shift >= 0) {
        text.add(digits);
        for (int i = 0; i < shift && !is_zero(d); ++i) {
            text.add("0");
        }
        return;
    }
    const int decimals = -shift;
    const int integer = d.count - decimals;  // digits before the point (none or less: a zero and zeros after it)
    if (integer <= 0) {
        text.add("0.");
        for (int i = 0; i < -integer; ++i) {
            text.add("0");
        }
        text.add(digits);
    } else {
        const auto split = static_cast<std::size_t>(integer);
        text.add({d.digits, split});
        text.add(".");
        text.add({d.digits + split, digits.size() - split});
    }
}

decimal whole_times_ten_to(std::int64_t m, int power) {
    decimal d;
    d.negative = m < 0;
    // (The magnitude of the smallest int64 too, as unsigned.)
    const std::uint64_t magnitude = d.negative ? 0 - static_cast<std::uint64_t>(m) : static_cast<std::uint64_t>(m);
    d.count = static_cast<int>(std::to_chars(d.digits, d.digits + sizeof d.digits, magnitude).ptr - d.digits);
    d.exponent = power;
    return d;
}

void add_number(lab_text& text, long long n) {
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    text.add({digits, static_cast<std::size_t>(end - digits)});
}

void add_times_ten_to(lab_text& text, int n) {
    static constexpr std::string_view superscript[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    char digits[12];
    const char* const end = std::to_chars(digits, digits + sizeof digits, n < 0 ? -n : n).ptr;
    text.add(" × 10");
    if (n < 0) {
        text.add("⁻");
    }
    for (const char* c = digits; c < end; ++c) {
        text.add(superscript[*c - '0']);
    }
}

void add_exponent_form(lab_text& text, const decimal& d) {
    if (is_zero(d)) {
        text.add("0");
        return;
    }
    int count = d.count;
    while (count > 1 && d.digits[count - 1] == '0') {
        --count;
    }
    if (d.negative) {
        text.add("-");
    }
    text.add({d.digits, 1});
    if (count > 1) {
        text.add(".");
        text.add({d.digits + 1, static_cast<std::size_t>(count - 1)});
    }
    const int exponent = lead_place(d);
    text.add(exponent < 0 ? "e-" : "e+");
    add_number(text, exponent < 0 ? -exponent : exponent);
}

namespace {

// The digits of d as a whole number (d has at most 19 of them).
std::uint64_t whole_of(const decimal& d) {
    std::uint64_t m = 0;
    std::from_chars(d.digits, d.digits + d.count, m);
    return m;
}

// a / b (neither zero, each of at most 17 digits, as shortest gives them),
// by long division: its digits exact to at least `significant` + 1 of them,
// then a 1 when the remainder is not zero, so that rounding to
// `significant` digits rounds the exact quotient; trailing zeros dropped.
decimal quotient_of(const decimal& a, const decimal& b, int significant) {
    const std::uint64_t divisor = whole_of(b);  // (below 10^17: ten remainders fit)
    std::uint64_t remainder = whole_of(a);
    decimal q;
    q.negative = a.negative != b.negative;
    q.exponent = a.exponent - b.exponent;
    const std::uint64_t whole = remainder / divisor;
    remainder %= divisor;
    if (whole != 0) {
        q.count = static_cast<int>(std::to_chars(q.digits, q.digits + sizeof q.digits, whole).ptr - q.digits);
    }
    while (q.count <= significant && q.count < static_cast<int>(sizeof q.digits) - 1) {
        remainder *= 10;
        const auto digit = static_cast<char>(remainder / divisor);
        remainder %= divisor;
        --q.exponent;
        if (q.count > 0 || digit != 0) {
            q.digits[q.count++] = static_cast<char>('0' + digit);
        }
    }
    if (remainder != 0) {
        q.digits[q.count++] = '1';
        --q.exponent;
    }
    while (q.count > 1 && q.digits[q.count - 1] == '0') {
        --q.count;
        ++q.exponent;
    }
    return q;
}

}  // namespace

// d to at most `significant` digits, as add_significant writes v's.
void add_significant_decimal(lab_text& text, const decimal& d, int significant) {
    if (is_zero(d)) {
        text.add("0");
        return;
    }
    const decimal r = d.count <= significant ? d : round_significant(d, significant, rounding::half_even);
    const int lead = lead_place(r);
    if (lead >= -6 && lead <= 5) {
        add_plain(text, r, 0);
    } else {
        add_plain(text, r, lead);
        add_times_ten_to(text, lead);
    }
}

void add_significant(lab_text& text, double v, int significant) {
    add_significant_decimal(text, shortest(v), significant);
}

void add_percent(lab_text& text, double part, double whole, int significant) {
    const double fraction = part / std::fabs(whole);
    const double percent = fraction * 100.0;
    if (part == 0.0 ||
        (std::isnormal(part) && std::isnormal(whole) && std::isnormal(fraction) && std::isfinite(percent))) {
        add_significant(text, percent, significant);
        return;
    }
    decimal q = quotient_of(shortest(part), shortest(std::fabs(whole)), significant);
    q.exponent += 2;
    add_significant_decimal(text, q, significant);
}

void add_as_printed(lab_text& text, double v) {
    char printed[printed_most];
    text.add({printed, print_double(printed, v)});
}
