#include "rounded_pair.h"

namespace {

bool first_digit_one_or_two(const decimal& d) { return d.digits[0] == '1' || d.digits[0] == '2'; }

}  // namespace

decimal rounded_uncertainty_of(const decimal& u, rounding how) {
    // The digits are decided on the rounded uncertainty, not on u: 0.0983
    // to one digit is 0.1, whose first digit is 1, so it is written 0.10
    // (rounded once more from u, at that place, not padded); 0.296 to two
    // digits is 0.30, whose first digit is 3, so it is 0.3.
    const decimal two = round_significant(u, 2, how);
    if (first_digit_one_or_two(two)) {
        return two;
    }
    const decimal one = round_significant(u, 1, how);
    return first_digit_one_or_two(one) ? round_at(u, lead_place(one) - 1, how) : one;
}

decimal rounded_uncertainty(double u, bool round_up) {
    return rounded_uncertainty_of(shortest(u), round_up ? rounding::up : rounding::half_even);
}

void add_rounded_pair(lab_text& text, double value, double u, bool round_up) {
    // The uncertainty to one or two significant digits; the value to the
    // place of its last one.
    const decimal u_rounded = rounded_uncertainty(u, round_up);
    const decimal value_rounded = round_at(shortest(value), u_rounded.exponent, rounding::half_even);
    // A power of ten factored out when the value (or, when it rounds to
    // zero, the uncertainty) is 1000 or more, or less than 0.001: its
    // leading digit at 10³ or above, or at 10⁻⁴ or below.
    const int lead = lead_place(is_zero(value_rounded) ? u_rounded : value_rounded);
    const int scale = lead >= 3 || lead <= -4 ? lead : 0;
    text.add("(");
    add_plain(text, value_rounded, scale);
    text.add(" ± ");
    add_plain(text, u_rounded, scale);
    text.add(")");
    if (scale != 0) {
        add_times_ten_to(text, scale);
    }
}
