#include "line_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>

#include "formula.h"
#include "rounded_pair.h"

namespace {

// A double-double: hi + lo, |lo| at most half an ulp of hi. Its operations
// are the error-free transformations (Knuth's two-sum, Dekker's product
// with Veltkamp's split), which need IEEE double rounded to nearest and no
// fused multiply-add, as every build of the program has.
struct dd {
    double hi = 0.0;
    double lo = 0.0;
};

dd two_sum(double a, double b) {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

dd quick_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

void split(double a, double& hi, double& lo) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

dd two_product(double a, double b) {
    const double p = a * b;
    double a_hi, a_lo, b_hi, b_lo;
    split(a, a_hi, a_lo);
    split(b, b_hi, b_lo);
    return {p, ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo};
}

dd operator+(dd x, dd y) {
    dd s = two_sum(x.hi, y.hi);
    const dd t = two_sum(x.lo, y.lo);
    s.lo += t.hi;
    s = quick_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return quick_two_sum(s.hi, s.lo);
}

dd operator-(dd x) { return {-x.hi, -x.lo}; }
dd operator-(dd x, dd y) { return x + -y; }

dd operator*(dd x, dd y) {
    dd p = two_product(x.hi, y.hi);
    p.lo += x.hi * y.lo + x.lo * y.hi;
    return quick_two_sum(p.hi, p.lo);
}

dd operator/(dd x, dd y) {
    const double q1 = x.hi / y.hi;
    dd r = x - dd{q1} * y;
    const double q2 = r.hi / y.hi;
    r = r - dd{q2} * y;
    const double q3 = r.hi / y.hi;
    return quick_two_sum(q1, q2) + dd{q3};
}

dd sqrt_of(dd x) {
    if (x.hi <= 0.0) {
        return {};
    }
    const double s = std::sqrt(x.hi);
    // One Newton step from the double root doubles its digits.
    return dd{s} + (x - two_product(s, s)) / dd{2.0 * s};
}

// The exponent e of the largest magnitude among v (n of them, finite):
// 2^-e brings it into [1/2, 1) (none at all: 0).
int exponent_of_largest(const double* v, int n) {
    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
        largest = std::max(largest, std::fabs(v[i]));
    }
    int e = 0;
    std::frexp(largest, &e);
    return e;
}

// Whether v, a result's double, lies beyond the range: not finite, or,
// where the result is not zero (nonzero), below the normal doubles (fewer
// digits left than its text shows) or lost to zero.
bool beyond_range(double v, bool nonzero) {
    return !std::isfinite(v) || (nonzero && std::fabs(v) < std::numeric_limits<double>::min());
}

// v, scaled by 2^-e, scaled back: the double nearest it; beyond set where
// that lies beyond the range.
double scaled_back(dd v, int e, bool& beyond) {
    const double back = std::ldexp(v.hi, e);
    beyond = beyond || beyond_range(back, v.hi != 0.0);
    return back;
}

bool is_space_byte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// One line's pair: x and y, as read_numbers reads them.
bool read_pair(std::string_view line, double& x, double& y) {
    double v[2];
    if (read_numbers(line, v, 2) != 2) {
        return false;
    }
    x = v[0];
    y = v[1];
    return true;
}

// "name = (v ± U)": v and U = k·u rounded as a lab report writes them; the
// value as computed when u is zero.
void add_expression(lab_text& text, std::string_view name, double v, const coverage_result& c, double u,
                    bool round_up) {
    text.add(name);
    text.add(" = ");
    if (u == 0.0) {
        add_significant(text, v, 6);
        return;
    }
    add_rounded_pair(text, v, c.expanded, round_up);
}

void fit_differences(line_fit& f, std::string_view y_limit, bool round_up, coverage kind) {
    double limit = 0.0;
    f.y_limit_reading = read_limit(y_limit, limit);
    if (f.n < 4 || f.n % 2 != 0) {
        f.differences_why.add(f.n < 4 ? "逐差法要有至少 4 个点（偶数个）。" : "点数为奇数：逐差法要有偶数个点。");
        return;
    }
    f.spacing = (f.x[f.n - 1] - f.x[0]) / (f.n - 1);
    // (Equal to within 1e-9 of the spacing, or the few ulps of x that the
    // decimals typed lose when read: 0.01 apart near 10^6 is equal too.)
    for (int i = 0; i + 1 < f.n; ++i) {
        const double step = f.x[i + 1] - f.x[i];
        const double near = std::max(std::fabs(f.x[i]), std::fabs(f.x[i + 1]));
        if (!(std::fabs(step - f.spacing) <=
              1e-9 * std::fabs(f.spacing) + 8.0 * std::numeric_limits<double>::epsilon() * near)) {
            f.differences_why.add("x 不是等间距的：不用逐差法。");
            return;
        }
    }
    f.half_count = f.n / 2;
    for (int i = 0; i < f.half_count; ++i) {
        f.deltas[i] = f.y[i + f.half_count] - f.y[i];
    }
    // (The δ_i scaled by a power of two, exactly, as the line's sums are:
    // their sum and squares within the range; bit for bit the unscaled
    // results wherever those are.)
    const int e = exponent_of_largest(f.deltas, f.half_count);
    double sum = 0.0;
    for (int i = 0; i < f.half_count; ++i) {
        sum += std::ldexp(f.deltas[i], -e);
    }
    const double mean = sum / f.half_count;
    double squares = 0.0;
    for (int i = 0; i < f.half_count; ++i) {
        const double d = std::ldexp(f.deltas[i], -e) - mean;
        squares = d * d + squares;
    }
    f.delta_mean = std::ldexp(mean, e);
    f.u_delta_type_a =
        std::ldexp(std::sqrt(squares / (f.half_count - 1)) / std::sqrt(static_cast<double>(f.half_count)), e);
    const bool with_limit = f.y_limit_reading == limit_reading::number;
    f.u_delta_type_b = with_limit ? std::sqrt(2.0) * limit / std::sqrt(3.0) : 0.0;
    const double parts[] = {f.u_delta_type_a, f.u_delta_type_b};
    double shares[2];
    f.u_delta = root_sum_of_squares(parts, 2, shares);
    const double across = f.half_count * f.spacing;
    f.differences_slope = f.delta_mean / across;
    f.u_differences_slope = f.u_delta / std::fabs(across);
    // (δ_i beyond the range make δ̄ so.)
    if (beyond_range(f.spacing, true) || beyond_range(f.delta_mean, mean != 0.0) ||
        beyond_range(f.u_delta_type_a, squares > 0.0) || beyond_range(f.u_delta_type_b, with_limit && limit != 0.0) ||
        beyond_range(f.u_delta, f.u_delta_type_a != 0.0 || f.u_delta_type_b != 0.0) ||
        beyond_range(f.differences_slope, mean != 0.0) || beyond_range(f.u_differences_slope, f.u_delta != 0.0)) {
        f.differences_why.add("逐差的结果超出了双精度的范围。");
        f.half_count = 0;  // no differences to give
        return;
    }
    f.differences = true;
    add_significant(f.spacing_text, f.spacing, 6);
    add_significant(f.delta_mean_text, f.delta_mean, 6);
    add_significant(f.u_delta_type_a_text, f.u_delta_type_a, 4);
    if (with_limit) {
        add_significant(f.u_delta_type_b_text, f.u_delta_type_b, 4);
    }
    add_significant(f.u_delta_text, f.u_delta, 4);
    add_significant(f.differences_slope_text, f.differences_slope, 6);
    add_significant(f.u_differences_slope_text, f.u_differences_slope, 4);
    if (f.u_differences_slope > 0.0) {
        const double freedom[] = {f.half_count - 1.0, std::numeric_limits<double>::infinity()};
        // (Each δ_i carries the rounding of two readings of y, which its
        // deviation from δ̄ takes in full.)
        double largest = 0.0;
        for (int i = 0; i < f.n; ++i) {
            largest = std::max(largest, std::fabs(f.y[i]));
        }
        // (2·largest + |δ̄|, at most 3·largest: as 3·largest, within the
        // range as a bound is.)
        const double magnitude = std::min(3.0 * largest, std::numeric_limits<double>::max());
        const double precision =
            f.u_delta_type_a > 0.0 ? type_a_precision(magnitude, f.u_delta_type_a, f.half_count) : 0.0;
        f.differences_coverage = coverage_of(
            kind, f.u_differences_slope,
            kind == coverage::student ? effective_freedom(shares, freedom, 2, precision + plain_precision) : 0.0);
    }
    if (!f.differences_coverage.overflows) {
        add_expression(f.differences_expression, "b", f.differences_slope, f.differences_coverage,
                       f.u_differences_slope, round_up);
    }
}

}  // namespace

int read_numbers(std::string_view line, double* values, int most) {
    int count = 0;
    for (;;) {
        if (count == most) {
            return -1;
        }
        const std::size_t used = number_at(line, values[count]);
        if (used == 0) {
            return -1;
        }
        ++count;
        line.remove_prefix(used);
        std::size_t at = 0;
        while (at < line.size() && is_space_byte(line[at])) {
            ++at;
        }
        if (at == line.size()) {
            return count;
        }
        if (line[at] == ',') {
            ++at;
        } else if (at == 0) {
            return -1;  // (nothing between two numbers: 1-2 is not a pair)
        }
        line.remove_prefix(at);
    }
}

void add_line_excerpt(lab_text& text, std::string_view line) {
    // (At most 60 bytes of it, cut between characters.)
    std::size_t cut = line.size() > 60 ? 60 : line.size();
    while (cut > 0 && cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    text.add("“");
    text.add(line.substr(0, cut));
    text.add(cut < line.size() ? "……”" : "”");
    add_invisible(text, line.substr(0, cut));
}

void add_correlation(lab_text& text, double r) {
    for (int decimals = 4;; ++decimals) {
        const decimal rounded = round_at(shortest(r), -decimals, rounding::half_even);
        bool one = lead_place(rounded) == 0 && rounded.digits[0] == '1';
        for (int k = 1; k < rounded.count; ++k) {
            one = one && rounded.digits[k] == '0';
        }
        if (!one || std::fabs(r) == 1.0 || decimals == 17) {
            add_plain(text, rounded, 0);
            return;
        }
    }
}

std::string_view next_line(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

void fit_line(std::string_view text, std::string_view y_limit, bool round_up, coverage kind, line_fit& f) {
    // Every member back to its default, made afresh in place (a member added
    // later with the rest): nothing of an earlier call is left. (The points'
    // arrays are left as they are: each is written up to its count before
    // it is read.)
    static_assert(std::is_trivially_destructible_v<line_fit>);
    new (&f) line_fit;

    // The pairs, a line at a time.
    long long line_number = 0;
    while (!text.empty()) {
        const std::string_view line = next_line(text);
        ++line_number;
        bool blank = true;
        for (const char c : line) {
            blank = blank && is_space_byte(c);
        }
        if (blank) {
            continue;
        }
        double x = 0.0;
        double y = 0.0;
        if (!read_pair(line, x, y)) {
            f.fault.add("第 ");
            add_number(f.fault, line_number);
            f.fault.add(" 行不是两个数（x 和 y，用空格、制表符或逗号隔开）：");
            add_line_excerpt(f.fault, line);
            f.fault.add("。");
            return;
        }
        if (!std::isfinite(x) || !std::isfinite(y)) {
            f.fault.add("第 ");
            add_number(f.fault, line_number);
            f.fault.add(" 行的数超出了双精度的范围。");
            return;
        }
        if (f.n == fit_most_points) {
            f.fault.add("数据超过 ");
            add_number(f.fault, fit_most_points);
            f.fault.add(" 行：请分成几组。");
            return;
        }
        f.x[f.n] = x;
        f.y[f.n] = y;
        ++f.n;
    }
    if (f.n < 3) {
        f.fault.add("直线拟合要有至少三个点（两个点总在一条直线上，无法估计不确定度）。");
        return;
    }

    // x and y each scaled by a power of two, exactly, that brings the
    // largest of them into [1/2, 1): no deviation's square and no product
    // of the sums leaves the doubles' range, whatever the data's magnitude
    // (1e-170's square is below it, 1e155's above it). The arithmetic
    // commutes with such a scaling wherever nothing leaves the range, so
    // every result is, bit for bit, the one it would be unscaled; each is
    // scaled back exactly.
    const int ex = exponent_of_largest(f.x, f.n);
    const int ey = exponent_of_largest(f.y, f.n);
    static double xs[fit_most_points];
    static double ys[fit_most_points];
    for (int i = 0; i < f.n; ++i) {
        xs[i] = std::ldexp(f.x[i], -ex);
        ys[i] = std::ldexp(f.y[i], -ey);
    }

    // The means, then the sums of the deviations from them.
    dd sum_x, sum_y;
    for (int i = 0; i < f.n; ++i) {
        sum_x = sum_x + dd{xs[i]};
        sum_y = sum_y + dd{ys[i]};
    }
    const dd n{static_cast<double>(f.n)};
    const dd x_mean = sum_x / n;
    const dd y_mean = sum_y / n;
    dd sxx, sxy, syy;
    for (int i = 0; i < f.n; ++i) {
        const dd dx = dd{xs[i]} - x_mean;
        const dd dy = dd{ys[i]} - y_mean;
        sxx = sxx + dx * dx;
        sxy = sxy + dx * dy;
        syy = syy + dy * dy;
    }
    if (sxx.hi == 0.0) {
        f.fault.add("所有的 x 都相等：不能拟合直线。");
        return;
    }
    const dd b = sxy / sxx;
    const dd a = y_mean - b * x_mean;
    dd ssr;
    for (int i = 0; i < f.n; ++i) {
        const dd e = (dd{ys[i]} - y_mean) - b * (dd{xs[i]} - x_mean);
        f.residual[i] = std::ldexp(e.hi, ey);
        ssr = ssr + e * e;
    }
    const dd s = sqrt_of(ssr / dd{f.n - 2.0});
    const dd u_b = s / sqrt_of(sxx);
    const dd u_a = s * sqrt_of(dd{1.0} / n + x_mean * x_mean / sxx);
    // (The means lie among the data: in the range.)
    f.x_mean = std::ldexp(x_mean.hi, ex);
    f.y_mean = std::ldexp(y_mean.hi, ey);
    bool beyond = false;
    f.b = scaled_back(b, ey - ex, beyond);
    f.a = scaled_back(a, ey, beyond);
    f.s = scaled_back(s, ey, beyond);
    f.u_b = scaled_back(u_b, ey - ex, beyond);
    f.u_a = scaled_back(u_a, ey, beyond);
    f.cov_ab = scaled_back(-x_mean * u_b * u_b, 2 * ey - ex, beyond);
    f.u_y_mean = scaled_back(s / sqrt_of(n), ey, beyond);
    f.r = syy.hi == 0.0 ? std::numeric_limits<double>::quiet_NaN() : (sxy / sqrt_of(sxx * syy)).hi;
    f.freedom = f.n - 2.0;
    f.perfect = f.s == 0.0;
    if (beyond) {
        f.fault.add("数据的数值太大或太小，结果超出了双精度的范围。");
        return;
    }

    add_significant(f.b_text, f.b, 6);
    add_significant(f.a_text, f.a, 6);
    if (!std::isnan(f.r)) {
        add_correlation(f.r_text, f.r);
    }
    add_significant(f.s_text, f.s, 4);
    add_significant(f.u_b_text, f.u_b, 4);
    add_significant(f.u_a_text, f.u_a, 4);
    add_significant(f.cov_text, f.cov_ab, 4);
    if (!f.perfect) {
        f.b_coverage = coverage_of(kind, f.u_b, f.freedom);
        f.a_coverage = coverage_of(kind, f.u_a, f.freedom);
    }
    if (!f.b_coverage.overflows && !f.a_coverage.overflows) {
        add_expression(f.b_expression, "b", f.b, f.b_coverage, f.u_b, round_up);
        add_expression(f.a_expression, "a", f.a, f.a_coverage, f.u_a, round_up);
    }
    fit_differences(f, y_limit, round_up, kind);
}
