#include "lab_result.h"

#include <cmath>

#include "rounded_pair.h"
#include "unit.h"

lab_result lab_result_of(double mean, double u_type_a, const double* limit, bool round_up, coverage k, int count) {
    lab_result r;
    r.type_a_only = limit == nullptr;
    r.measured_once = std::isnan(u_type_a);
    r.u_type_b = limit == nullptr ? 0.0 : *limit / std::sqrt(3.0);
    if (!r.measured_once) {
        add_significant(r.u_type_a_text, u_type_a, 4);
    }
    if (limit != nullptr) {
        add_significant(r.limit_text, *limit, 17);  // (all of its shortest decimal's digits)
        add_significant(r.u_type_b_text, r.u_type_b, 4);
    }
    if (r.measured_once && limit == nullptr) {
        r.u_c = u_type_a;
        return r;  // no uncertainty without a limit of error
    }
    const double parts[] = {std::fabs(u_type_a), r.u_type_b};
    r.u_c = r.measured_once ? r.u_type_b : root_sum_of_squares(parts, 2);
    if (!std::isfinite(r.u_c)) {
        r.u_c_overflows = true;
        return r;
    }
    add_significant(r.u_c_text, r.u_c, 4);
    if (mean != 0.0) {
        r.relative = r.u_c / std::fabs(mean);
        add_percent(r.relative_text, r.u_c, mean, 2);
    }
    r.expression.add("x = ");
    if (r.u_c == 0.0) {
        // Nothing to round to: the mean as the program printed it.
        r.u_c_zero = true;
        add_as_printed(r.expression, mean);
        return r;
    }
    r.coverage =
        coverage_of(k, r.u_c, k == coverage::student ? stated_freedom_of_measured(mean, r.u_c, u_type_a, count) : 0.0);
    if (r.coverage.overflows) {
        r.expression.size = 0;
        return r;
    }
    add_rounded_pair(r.expression, mean, r.coverage.expanded, round_up);
    return r;
}

lab_limit read_lab_limit(std::string_view text) {
    lab_limit l;
    l.reading = read_limit(text, l.value);
    if (l.reading != limit_reading::not_a_number) {
        return l;
    }
    const angle_reading a = read_angle(text);
    if (a.fault.size != 0) {
        return l;
    }
    l.angle = true;
    l.value = a.degrees == 0.0 ? 0.0 : a.degrees;  // (-0 is 0)
    l.reading = a.degrees < 0.0 ? limit_reading::negative : limit_reading::number;
    add_significant(l.degrees_text, l.value, 4);
    return l;
}

lab_angle angle_result(const lab_result& r, double mean, std::string_view unit, bool round_up) {
    lab_angle a;
    const unit_reading u = read_unit(unit);
    const unit_reading degree = read_unit("°");
    a.unit_degree = u.fault.size == 0 && !u.celsius && u.dimension == degree.dimension && u.factor == degree.factor;
    if (a.unit_degree && r.expression.size != 0 && !r.u_c_zero) {
        const angle_text w = write_angle(mean, r.coverage.expanded, round_up);
        if (w.fault.size == 0) {
            a.text = w.text;
        }
    }
    return a;
}
