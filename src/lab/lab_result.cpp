#include "lab_result.h"

#include <cmath>

#include "decimal.h"
#include "number_read.h"
#include "text_out.h"

limit_reading read_limit(std::string_view text, double& limit) {
    text_in in = in_from_memory(text.data(), text.size());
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
        r.u_c_overflows = true;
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
        r.u_c_zero = true;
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
