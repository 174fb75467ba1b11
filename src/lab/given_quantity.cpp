#include "given_quantity.h"

#include <cmath>
#include <limits>
#include <utility>

#include "formula_group.h"
#include "reading.h"

void fitted_pair(const line_fit& fit, std::string_view a_symbol, std::string_view b_symbol, given_quantity* out) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double n = fit.n;
    out[0] = {a_symbol, fit.a, fit.u_a, fit.u_a, n, fit.freedom, b_symbol, fit.cov_ab, "", fit.x_mean, fit.u_y_mean};
    out[1] = {b_symbol, fit.b, fit.u_b, fit.u_b, n, fit.freedom, a_symbol, fit.cov_ab, "", nan, nan};
}

int quantities_of(const given_quantity* given, int count, quantity* out) {
    count = count < most_quantities ? count : most_quantities;
    for (int k = 0; k < count; ++k) {
        const given_quantity& g = given[k];
        const bool own_freedom = !std::isnan(g.freedom);
        const int readings = static_cast<int>(g.count);
        quantity& q = out[k];
        q = quantity{};
        q.symbol = g.symbol;
        q.mean = g.mean;
        q.u = g.u;
        q.freedom = own_freedom ? g.freedom : freedom_of_measured(g.u, g.u_type_a, readings);
        q.covariance = g.covariance;
        q.precision = own_freedom ? plain_precision : precision_of_measured(g.mean, g.u_type_a, readings);
        q.fit_x_mean = g.fit_x_mean;
        q.fit_u_y_mean = g.fit_u_y_mean;
        q.unit = g.unit;
        if (!g.fit_group.empty()) {
            for (int j = 0; j <= k && q.group < 0; ++j) {
                q.group = given[j].fit_group == g.fit_group ? j : -1;
            }
            q.group_index = static_cast<int>(g.fit_index);
            q.group_covariances = g.fit_covariances;
        }
    }
    for (int k = 0; k < count; ++k) {
        // (A group's member has its group instead.)
        for (int j = 0; j < count && !given[k].partner.empty() && given[k].fit_group.empty(); ++j) {
            if (j != k && given[j].symbol == given[k].partner) {
                out[k].partner = j;
            }
        }
    }
    return count;
}

namespace {

// Whether v is a whole number from least to below most.
bool whole_within(double v, double least, double most) { return v >= least && v < most && std::floor(v) == v; }

// The symbols of members (count of them), "b0、b1、b2".
void add_symbols(lab_text& text, const given_quantity* given, const int* members, int count) {
    for (int k = 0; k < count; ++k) {
        text.add(k > 0 ? "、" : "");
        text.add(given[members[k]].symbol);
    }
}

// What is wrong with the group of members (count of them, in the order
// given), in a sentence; empty: nothing.
lab_text fault_of_group(const given_quantity* given, int* members, int count) {
    lab_text fault;
    const given_quantity& first = given[members[0]];
    const int p = first.fit_covariance_count;
    // (Named in the group's order where it has one.)
    for (int k = 1; k < count; ++k) {
        for (int j = k; j > 0 && given[members[j - 1]].fit_index > given[members[j]].fit_index; --j) {
            std::swap(members[j - 1], members[j]);
        }
    }
    bool one_fit = p >= 1 && p <= most_group_members &&
                   (whole_within(first.freedom, 1.0, 1.0 / 0.0) || first.freedom == 1.0 / 0.0);
    for (int k = 0; k < count; ++k) {
        const given_quantity& g = given[members[k]];
        one_fit = one_fit && g.fit_covariance_count == p && g.count == first.count && g.freedom == first.freedom;
    }
    if (!one_fit) {
        add_symbols(fault, given, members, count);
        fault.add(" 标为同一次拟合的参数，但它们的参数个数、数据点数或自由度不一致或不合理：无法使用。");
        return fault;
    }
    for (int k = 0; k < count; ++k) {
        if (!whole_within(given[members[k]].fit_index, 0.0, p)) {
            add_symbols(fault, given, members + k, 1);
            fault.add(" 在其拟合的协方差矩阵中的位置不是 0 到 ");
            add_number(fault, p - 1);
            fault.add(" 的整数：无法使用。");
            return fault;
        }
        if (k > 0 && given[members[k - 1]].fit_index == given[members[k]].fit_index) {
            add_symbols(fault, given, members + k - 1, 2);
            fault.add(" 在同一次拟合的协方差矩阵中占同一个位置：无法使用。");
            return fault;
        }
    }
    // The matrix of those given, in the group's order.
    double v[most_group_members * most_group_members];
    double scale[most_group_members];
    for (int a = 0; a < count; ++a) {
        for (int b = 0; b < count; ++b) {
            v[a * count + b] = given[members[a]].fit_covariances[static_cast<int>(given[members[b]].fit_index)];
            if (!std::isfinite(v[a * count + b])) {
                add_symbols(fault, given, members, count);
                fault.add(" 的协方差矩阵含有不是有限数的元素：无法使用。");
                return fault;
            }
        }
        scale[a] = std::sqrt(v[a * count + a]);
    }
    for (int a = 0; a < count; ++a) {
        for (int b = 0; b < a; ++b) {
            const double apart = std::fabs(v[a * count + b] - v[b * count + a]);
            if (scale[a] > 0.0 && scale[b] > 0.0 ? apart / scale[a] / scale[b] > group_tolerance : apart > 0.0) {
                add_symbols(fault, given, members, count);
                fault.add(" 的协方差矩阵不对称（");
                fault.add(given[members[b]].symbol);
                fault.add(" 与 ");
                fault.add(given[members[a]].symbol);
                fault.add(" 的协方差两处不同）：无法使用。");
                return fault;
            }
        }
    }
    static group_factor factor;
    if (!factor_group(v, count, group_tolerance, factor)) {
        add_symbols(fault, given, members, count);
        fault.add(" 的协方差矩阵不是半正定的（有的线性组合方差为负），不是一次拟合能给出的：无法使用。");
        return fault;
    }
    for (int a = 0; a < count; ++a) {
        const double u = given[members[a]].u;
        if (!(std::fabs(u - scale[a]) <= group_tolerance * scale[a])) {
            add_symbols(fault, given, members + a, 1);
            fault.add(" 的 u 不是它在协方差矩阵中的方差的平方根：无法使用。");
            return fault;
        }
    }
    return fault;
}

}  // namespace

lab_text group_fault(const given_quantity* given, int count) {
    count = count < most_quantities ? count : most_quantities;
    bool seen[most_quantities] = {};
    for (int first = 0; first < count; ++first) {
        if (given[first].fit_group.empty() || seen[first]) {
            continue;
        }
        int members[most_quantities] = {};
        int m = 0;
        for (int k = first; k < count; ++k) {
            if (given[k].fit_group == given[first].fit_group) {
                seen[k] = true;
                members[m++] = k;
            }
        }
        if (m > most_group_members) {
            lab_text fault;
            add_symbols(fault, given, members, m);
            fault.add(" 标为同一次拟合的参数：一次拟合最多 12 个参数。");
            return fault;
        }
        lab_text fault = fault_of_group(given, members, m);
        if (fault.size > 0) {
            return fault;
        }
    }
    return {};
}

void draw_inputs_of(const given_quantity* given, const quantity* quantities, int count, draw_input* out) {
    double scale[most_quantities];
    double freedom[most_quantities];
    double limits[most_quantities];
    for (int k = 0; k < count; ++k) {
        const given_quantity& g = given[k];
        // A fitted line's slope or intercept kept alone: a t with the fit's
        // own ν (n − 2), scaled by its u (a fit's group so too, then
        // drawn jointly); readings: a t of n − 1 degrees, scaled by their
        // Type A part.
        const bool fitted_alone = !std::isnan(g.freedom) && quantities[k].partner < 0;
        scale[k] = fitted_alone ? g.u : g.u_type_a;
        freedom[k] = fitted_alone ? g.freedom : g.count - 1.0;
        double limit = 0.0;
        limits[k] = read_limit(g.limit, limit) == limit_reading::number ? limit : 0.0;
    }
    inputs_of(quantities, scale, freedom, limits, count, out);
}
