#include "lab_result.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "decimal.h"
#include "number_read.h"
#include "text_out.h"

std::size_t number_at(std::string_view text, double& value) {
    text_in in = in_from_memory(text.data(), text.size());
    const std::size_t used = in.data != nullptr && read_value(in, value) == read_outcome::number ? in.pos : 0;
    release(in);
    return used;
}

namespace {

bool blank(const char* from, const char* to) {
    return std::all_of(from, to, [](char c) { return is_space(c); });
}

}  // namespace

limit_reading read_limit(std::string_view text, double& limit) {
    if (blank(text.data(), text.data() + text.size())) {
        return limit_reading::none;
    }
    double value = 0.0;
    const std::size_t used = number_at(text, value);
    if (used == 0 || !blank(text.data() + used, text.data() + text.size())) {
        return limit_reading::not_a_number;  // (also when there is no memory to read it)
    }
    limit = value == 0.0 ? 0.0 : value;  // (-0 is 0)
    return !std::isfinite(value)                 ? limit_reading::not_finite
           : std::signbit(value) && value != 0.0 ? limit_reading::negative
                                                 : limit_reading::number;
}

double root_sum_of_squares(const double* parts, int count, double* shares) {
    double largest = 0.0;
    for (int k = 0; k < count; ++k) {
        largest = std::max(largest, parts[k]);
    }
    if (largest == 0.0 || !std::isfinite(largest)) {
        return largest;
    }
    int power = 0;
    std::frexp(largest, &power);
    double sum = 0.0;
    for (int k = 0; k < count; ++k) {
        const double part = std::ldexp(parts[k], -power);
        sum = part * part + sum;
    }
    for (int k = 0; shares != nullptr && k < count; ++k) {
        const double part = std::ldexp(parts[k], -power);
        shares[k] = part * part / sum;
    }
    return std::ldexp(std::sqrt(sum), power);
}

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

void add_as_printed(lab_text& text, double v) {
    char printed[400];
    text_out out = out_through(printed, sizeof printed, -1, {});
    put_double(out, v);
    text.add({printed, out.len});
}

lab_result lab_result_of(double mean, double u_a, const double* limit, bool round_up, coverage k, int count) {
    lab_result r;
    r.type_a_only = limit == nullptr;
    r.measured_once = std::isnan(u_a);
    r.u_b = limit == nullptr ? 0.0 : *limit / std::sqrt(3.0);
    if (limit != nullptr) {
        add_plain(r.limit_text, shortest(*limit), 0);
        add_significant(r.u_b_text, r.u_b, 4);
    }
    if (r.measured_once && limit == nullptr) {
        r.u_c = u_a;
        return r;  // no uncertainty without a limit of error
    }
    const double parts[] = {std::fabs(u_a), r.u_b};
    r.u_c = r.measured_once ? r.u_b : root_sum_of_squares(parts, 2);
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
        add_as_printed(r.expression, mean);
        return r;
    }
    coverage_of(k, r.u_c, k == coverage::student ? freedom_of_measured(r.u_c, u_a, count) : 0.0, r.coverage);
    if (r.coverage.overflows) {
        r.expression.size = 0;
        return r;
    }
    add_rounded_pair(r.expression, mean, r.coverage.expanded, round_up);
    return r;
}
