#include "lab_result.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "number_read.h"
#include "text_out.h"

namespace {

// A decimal: its digits × 10^exponent, negative or not; the digits have no
// leading zeros but for the zero itself, "0". (Room for a mean kept to an
// uncertainty's place far below it.)
struct decimal {
    char digits[800];
    int count = 0;
    int exponent = 0;
    bool negative = false;
};

bool is_zero(const decimal& d) { return d.count == 1 && d.digits[0] == '0'; }

// The place of the leading digit: 0 for units, -1 for tenths.
int lead_place(const decimal& d) { return d.exponent + d.count - 1; }

// The shortest decimal that reads back as v (finite), as std::to_chars
// gives it: what a calculator shows.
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

enum class rounding { half_even, up };

// d rounded at place (its last digit then stands there), in one step.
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

// d (not zero) to n significant digits: rounded at the place of its nth
// digit; when that carries into a new leading digit (9.96 to 10.0), the
// last zero goes, so that n digits stand (10).
decimal round_significant(const decimal& d, int n, rounding how) {
    decimal r = round_at(d, lead_place(d) - n + 1, how);
    if (r.count > n) {
        --r.count;
        ++r.exponent;
    }
    return r;
}

// d (its last digit at its exponent) divided by 10^scale, in plain decimals:
// as many as its last digit needs.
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

// " × 10ⁿ" with the exponent in superscript digits.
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

// v (finite) to at most `significant` digits, half to even (its shortest
// decimal as it is when that has no more): in plain decimals when its
// leading digit's place is from 10^-6 to 10^5, else as d.ddd × 10ⁿ.
void add_significant(lab_text& text, double v, int significant) {
    const decimal d = shortest(v);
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

}  // namespace

limit_reading read_limit(const char* text, double& limit) {
    text_in in = in_from_memory(text, std::strlen(text));
    limit_reading reading = limit_reading::not_a_number;  // (also when there is no memory to read it)
    double value = 0.0;
    if (in.data != nullptr && !skip_space(in)) {
        reading = limit_reading::none;
    } else if (in.data != nullptr && read_value(in, value) == read_outcome::number && !skip_space(in)) {
        reading = !std::isfinite(value)                 ? limit_reading::not_finite
                  : std::signbit(value) && value != 0.0 ? limit_reading::negative
                                                        : limit_reading::number;
        limit = value == 0.0 ? 0.0 : value;  // (-0 is 0)
    }
    release(in);
    return reading;
}

lab_result lab_result_of(double mean, double u_a, const double* limit, bool round_up) {
    lab_result r;
    r.type_a_only = limit == nullptr;
    r.u_b = limit == nullptr ? 0.0 : *limit / std::sqrt(3.0);
    r.u_c = std::sqrt(u_a * u_a + r.u_b * r.u_b);
    if (limit != nullptr) {
        add_plain(r.limit_text, shortest(*limit), 0);
        add_significant(r.u_b_text, r.u_b, 4);
    }
    if (!std::isfinite(r.u_c)) {
        r.beyond = true;
        return r;
    }
    add_significant(r.u_c_text, r.u_c, 4);
    if (mean != 0.0) {
        r.relative = r.u_c / std::fabs(mean);
        add_significant(r.relative_text, r.relative * 100.0, 2);
    }
    r.expression.add("x = ");
    if (r.u_c == 0.0) {
        // Nothing to round to: the mean as the program printed it.
        r.zero = true;
        char printed[400];
        text_out out = out_through(printed, sizeof printed, -1, {});
        put_double(out, mean);
        r.expression.add({printed, out.len});
        return r;
    }
    // The uncertainty to one or two significant digits; the mean to the
    // place of its last one.
    const decimal u = shortest(r.u_c);
    const decimal u_rounded =
        round_significant(u, u.digits[0] <= '2' ? 2 : 1, round_up ? rounding::up : rounding::half_even);
    const decimal mean_rounded = round_at(shortest(mean), u_rounded.exponent, rounding::half_even);
    // A power of ten factored out when the mean (or, when it rounds to zero,
    // the uncertainty) is 1000 or more, or less than 0.001: its leading digit
    // at 10³ or above, or at 10⁻⁴ or below.
    const int lead = lead_place(is_zero(mean_rounded) ? u_rounded : mean_rounded);
    const int scale = lead >= 3 || lead <= -4 ? lead : 0;
    r.expression.add("(");
    add_plain(r.expression, mean_rounded, scale);
    r.expression.add(" ± ");
    add_plain(r.expression, u_rounded, scale);
    r.expression.add(")");
    if (scale != 0) {
        add_times_ten_to(r.expression, scale);
    }
    return r;
}
