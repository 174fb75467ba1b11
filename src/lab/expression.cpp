#include "expression.h"

void add_rounded_pair(lab_text& text, double value, double u, bool round_up) {
    // The uncertainty to one or two significant digits; the value to the
    // place of its last one.
    const decimal u_shortest = shortest(u);
    const decimal u_rounded = round_significant(u_shortest, u_shortest.digits[0] <= '2' ? 2 : 1,
                                                round_up ? rounding::up : rounding::half_even);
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
