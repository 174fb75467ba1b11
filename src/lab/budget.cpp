#include <algorithm>
#include <cmath>
#include <limits>

#include "formula_code.h"
#include "formula_group.h"
#include "formula_units.h"
#include "rounded_pair.h"
#include "unit.h"

namespace {

// v to four significant digits, or, beyond the double range, said so.
template <std::size_t room>
void add_figure(fixed_text<room>& text, double v) {
    if (std::isfinite(v)) {
        lab_text digits;
        add_significant(digits, v, 4);
        text.add(digits.view());
    } else {
        text.add("超出了双精度的范围");
    }
}

// v to so many significant digits, into a figure's text.
void add_digits(figure_text& text, double v, int significant) {
    lab_text digits;
    add_significant(digits, v, significant);
    text.add(digits.view());
}

// The members of a fit's group among the rows (rows of them, each the
// quantity quantities[used[k]]) that the row first is one of, in the
// group's order: into members, how many.
int group_members(const quantity* quantities, const int* used, int rows, int first, int* members) {
    int count = 0;
    for (int k = first; k < rows; ++k) {
        if (quantities[used[k]].group == quantities[used[first]].group) {
            int at = count++;
            for (; at > 0 && quantities[used[members[at - 1]]].group_index > quantities[used[k]].group_index; --at) {
                members[at] = members[at - 1];
            }
            members[at] = k;
        }
    }
    return count;
}

// The symbols of members (count of them), "b0、b1、b2".
void add_symbols(lab_text& text, const quantity* quantities, const int* used, const int* members, int count) {
    for (int k = 0; k < count; ++k) {
        text.add(k > 0 ? "、" : "");
        text.add(quantities[used[members[k]]].symbol);
    }
}

// A group's part of u_C: ‖Lᵀ·Pᵀ·d‖ with d_i = c_i·D_i (its factor f, c
// its members' coefficients), which is √(cᵀ·v·c) and cannot go below zero,
// in double-double, each d scaled by the same power of two first (exactly);
// determined: whether v's doubles determine it, that is, whether what an
// ulp of each of their entries can make of cᵀ·v·c, 2^-52·Σ|c_i·c_j·v_ij|,
// is within 10⁻⁴ of it (u_C to its four digits).
double group_part(const group_factor& f, const double* c, const double* v, bool& determined) {
    dd d[most_group_members];
    double largest = 0.0;
    for (int i = 0; i < f.count; ++i) {
        d[i] = dd{c[i], 0.0} * f.scale[i];
        largest = std::max(largest, std::fabs(d[i].hi));
    }
    determined = true;
    if (largest == 0.0 || !std::isfinite(largest)) {
        return largest;
    }
    int power = 0;
    std::frexp(largest, &power);
    for (int i = 0; i < f.count; ++i) {
        d[i] = {std::ldexp(d[i].hi, -power), std::ldexp(d[i].lo, -power)};
    }
    dd sum;
    for (int k = 0; k < f.rank; ++k) {
        dd z;
        for (int i = k; i < f.count; ++i) {
            z = z + f.l[i][k] * d[f.order[i]];
        }
        sum = sum + z * z;
    }
    double terms = 0.0;
    for (int i = 0; i < f.count; ++i) {
        for (int j = 0; j < f.count && f.scale[i].hi > 0.0; ++j) {
            if (f.scale[j].hi > 0.0) {
                const double r = std::fabs(v[i * f.count + j]) / f.scale[i].hi / f.scale[j].hi;
                terms += std::fabs(d[i].hi) * std::fabs(d[j].hi) * r;
            }
        }
    }
    determined = 0x1p-52 * terms <= 1e-4 * sum.hi;
    return std::ldexp(dd_sqrt(sum).hi, power);
}

}  // namespace

bool factor_group(const double* v, int count, double tolerance, group_factor& f) {
    f = group_factor{};
    f.count = count;
    // The correlations, the lower triangle's mirrored: a[i][j] by member.
    dd a[most_group_members][most_group_members];
    for (int i = 0; i < count; ++i) {
        const double variance = v[i * count + i];
        if (!(variance >= 0.0) || !std::isfinite(variance)) {
            return false;
        }
        f.scale[i] = dd_sqrt({variance, 0.0});
        f.order[i] = i;
    }
    for (int i = 0; i < count; ++i) {
        a[i][i] = {f.scale[i].hi > 0.0 ? 1.0 : 0.0, 0.0};
        for (int j = 0; j < i; ++j) {
            const double covariance = v[i * count + j];
            if (!std::isfinite(covariance)) {
                return false;
            }
            if (f.scale[i].hi == 0.0 || f.scale[j].hi == 0.0) {
                if (covariance != 0.0) {
                    return false;
                }
                a[i][j] = a[j][i] = {};
                continue;
            }
            a[i][j] = a[j][i] = dd{covariance, 0.0} / (f.scale[i] * f.scale[j]);
        }
    }
    // Cholesky's method on a, the largest diagonal left as the pivot at each
    // step (its rows and columns by f.order), while that is above zero.
    int k = 0;
    for (; k < count; ++k) {
        int best = k;
        for (int i = k + 1; i < count; ++i) {
            if (a[f.order[i]][f.order[i]].hi > a[f.order[best]][f.order[best]].hi) {
                best = i;
            }
        }
        std::swap(f.order[k], f.order[best]);
        for (int j = 0; j < k; ++j) {
            std::swap(f.l[k][j], f.l[best][j]);  // (L's rows by place: the columns made so far)
        }
        const dd pivot = a[f.order[k]][f.order[k]];
        if (!(pivot.hi > 0.0)) {
            break;
        }
        f.l[k][k] = dd_sqrt(pivot);
        for (int i = k + 1; i < count; ++i) {
            f.l[i][k] = a[f.order[i]][f.order[k]] / f.l[k][k];
        }
        for (int i = k + 1; i < count; ++i) {
            for (int j = k + 1; j < count; ++j) {
                a[f.order[i]][f.order[j]] = a[f.order[i]][f.order[j]] - f.l[i][k] * f.l[j][k];
            }
        }
    }
    f.rank = k;
    // What is left: nothing beyond rounding.
    for (int i = k; i < count; ++i) {
        for (int j = k; j < count; ++j) {
            const double left = a[f.order[i]][f.order[j]].hi;
            if (i == j ? left < -tolerance : std::fabs(left) > tolerance) {
                return false;
            }
        }
    }
    return true;
}

namespace {

// indirect_of's result, its fault perhaps with a unit and notes beside it.
indirect_result indirect_with_units(std::string_view formula, const quantity* quantities, int count, bool round_up,
                                    coverage kind, std::string_view unit) {
    indirect_result r;
    count = count < most_quantities ? count : most_quantities;
    // (The code is as large as the longest formula needs: kept apart
    // from the stack.)
    static formula_code p;
    if (!parse_formula(formula, quantities, count, p, r.fault) ||
        !formula_units(p, formula, quantities, count, unit, r.unit, r.notes, r.fault)) {
        return r;
    }
    double means[most_quantities];
    for (int k = 0; k < count; ++k) {
        means[k] = quantities[k].mean;
    }
    const dual y = run_dual(p, means, -1, r.fault);
    if (r.fault.size > 0) {
        return r;
    }
    if (!std::isfinite(y.v)) {
        r.fault.add("在各量的平均值处，公式的值不是有限数（超出了双精度的范围）。");
        return r;
    }

    // Each quantity it uses: its coefficient, its contribution; u_C.
    int used[most_quantities];
    double c[most_quantities];
    double contributions[most_quantities];
    int rows = 0;
    for (int k = 0; k < count; ++k) {
        if (!p.uses[k]) {
            continue;
        }
        const dual dk = run_dual(p, means, k, r.fault);
        if (r.fault.size == 0 && !std::isfinite(dk.d)) {
            r.fault.add("在各量的平均值处，∂");
            r.fault.add(p.name.view());
            r.fault.add("/∂");
            r.fault.add(quantities[k].symbol);
            r.fault.add(" 不是有限数。");
        }
        if (r.fault.size > 0) {
            return r;
        }
        used[rows] = k;
        c[rows] = dk.d;
        contributions[rows] = std::fabs(dk.d) * quantities[k].u;
        ++rows;
    }
    // The pairs of correlated quantities it uses both of, and what u_C is
    // computed from: each one's contribution and the pairs' cross terms,
    // but for a fitted line's intercept and slope with the line's centre,
    // which enter through ȳ and b, uncorrelated (a = ȳ − b·x̄: ∂f/∂ȳ = c_a,
    // ∂f/∂b = c_b − x̄·c_a), where the three terms of a and b would cancel;
    // and for the members of a fit's group, which enter as one part,
    // √(cᵀ·V·c) through the factor of their covariance matrix V (below).
    for (int i = 0; i < rows; ++i) {
        int members = 0;
        for (int j = 0; j < rows && quantities[used[i]].group >= 0; ++j) {
            members += quantities[used[j]].group == quantities[used[i]].group ? 1 : 0;
        }
        if (members > most_group_members) {
            r.fault.add("同一次拟合的参数最多 12 个。");
            return r;
        }
    }
    static cross_term pairs[most_covariance_rows];
    static double pair_covariance[most_covariance_rows];
    static int intercepts[most_covariance_rows];  // each pair's intercept carrying its centre (a row), or −1
    static bool pair_grouped[most_covariance_rows];
    int pair_count = 0;
    double parts[2 * most_quantities];
    std::copy(contributions, contributions + rows, parts);
    int part_count = rows;
    cross_term crossings[most_quantities / 2];
    int crossing_count = 0;
    for (int i = 0; i < rows; ++i) {
        for (int j = i + 1; j < rows; ++j) {
            const quantity& qi = quantities[used[i]];
            const quantity& qj = quantities[used[j]];
            const bool grouped = qi.group >= 0 && qi.group == qj.group;
            // (Named by either of the two.)
            if (!grouped && qi.partner != used[j] && qj.partner != used[i]) {
                continue;
            }
            const double covariance = grouped                 ? qi.group_covariances[qj.group_index]
                                      : qi.partner == used[j] ? qi.covariance
                                                              : qj.covariance;
            cross_term& pair = pairs[pair_count];
            pair_covariance[pair_count] = covariance;
            intercepts[pair_count] = -1;
            pair_grouped[pair_count] = grouped;
            ++pair_count;
            pair = cross_term{};
            pair.first = i;
            pair.second = j;
            // 2·c_i·c_j·cov_ij = 2·sign(c_i·c_j)·ρ_ij·p_i·p_j, ρ within
            // ±1, as a covariance of the two can only give.
            pair.weight = ((c[i] < 0.0) == (c[j] < 0.0) ? 1.0 : -1.0) * correlation_of(covariance, qi.u, qj.u);
            if (grouped) {
                continue;
            }
            const int a = has_centre(qi) && qi.partner == used[j]   ? i
                          : has_centre(qj) && qj.partner == used[i] ? j
                                                                    : -1;
            intercepts[pair_count - 1] = a;
            if (a < 0) {
                crossings[crossing_count++] = pair;
                continue;
            }
            const int b = a == i ? j : i;
            const quantity& intercept = quantities[used[a]];
            parts[a] = std::fabs(c[a]) * intercept.fit_u_y_mean;
            parts[b] = std::fabs(c[b] - intercept.fit_x_mean * c[a]) * quantities[used[b]].u;
        }
    }
    // Each group of which it uses two members or more: their part, the
    // terms of every pair of them in one, ‖Lᵀ·d‖ by the Cholesky factor L
    // of their correlations in double-double (d_i = c_i·u_i), which
    // cannot go below zero, and adds no rounding of its own to what V's
    // doubles give, however large and of whatever sign the terms; where
    // the terms cancel beyond what those doubles can determine, no result.
    bool done[most_quantities] = {};
    for (int i = 0; i < rows; ++i) {
        if (quantities[used[i]].group < 0 || done[i]) {
            continue;
        }
        int members[most_group_members];
        const int m = group_members(quantities, used, rows, i, members);
        double v[most_group_members * most_group_members];
        double cm[most_group_members];
        for (int a = 0; a < m; ++a) {
            done[members[a]] = true;
            cm[a] = c[members[a]];
            for (int b = 0; b < m; ++b) {
                v[a * m + b] = quantities[used[members[a]]].group_covariances[quantities[used[members[b]]].group_index];
            }
        }
        if (m < 2) {
            continue;  // (one alone: its contribution as it is)
        }
        static group_factor factor;
        bool determined = false;
        if (!factor_group(v, m, group_tolerance, factor)) {
            add_symbols(r.fault, quantities, used, members, m);
            r.fault.add(" 的协方差矩阵不是半正定的（有的线性组合方差为负），不是一次拟合能给出的：无法使用。");
            return r;
        }
        const double part = group_part(factor, cm, v, determined);
        if (!determined) {
            add_symbols(r.fault, quantities, used, members, m);
            r.fault.add(
                " 的协方差项在这个公式里几乎全部相互抵消：以双精度保存的协方差矩阵定不出 u_C "
                "的四位有效数字。把 x 减去一个接近其平均值的数再拟合，可以避免这种抵消。");
            return r;
        }
        for (int a = 0; a < m; ++a) {
            parts[members[a]] = 0.0;
        }
        parts[part_count++] = part;
    }
    double shares[2 * most_quantities];
    const double u_c = root_sum_of_squares(parts, part_count, shares, crossings, crossing_count);
    if (!std::isfinite(u_c)) {
        r.fault.add("合成不确定度 u_C 超出了双精度的范围。");
        return r;
    }
    if (crossing_count < pair_count) {
        // The budget's own terms, each a signed part of u_C²: (c_i·u_i)² and
        // 2·c_i·c_j·cov_ij, as shares of u_C² (their sum is u_C², and some
        // may be far beyond it where the covariance takes most of them
        // back).
        for (int k = 0; k < rows; ++k) {
            const double ratio = u_c > 0.0 ? contributions[k] / u_c : 0.0;
            shares[k] = ratio * ratio;
        }
        for (int k = 0; k < pair_count; ++k) {
            cross_term& pair = pairs[k];
            const double p_first = contributions[pair.first];
            const double p_second = contributions[pair.second];
            pair.value = 2.0 * pair.weight * p_first * p_second;
            pair.share = u_c > 0.0 ? 2.0 * pair.weight * (p_first / u_c) * (p_second / u_c) : 0.0;
        }
    } else {
        std::copy(crossings, crossings + crossing_count, pairs);
    }

    // No fault: the whole answer.
    r.name.add(p.name.view());
    r.value = y.v;
    add_significant(r.value_text, y.v, 6);
    r.rows = rows;
    r.u_c = u_c;
    for (int k = 0; k < r.rows; ++k) {
        budget_row& row = r.row[k];
        row.quantity = used[k];
        row.c = c[k];
        row.contribution = contributions[k];
        add_significant(row.c_text, row.c, 4);
        add_significant(row.u_text, quantities[row.quantity].u, 4);
        lab_text c_unit;
        add_unit_quotient(c_unit, r.unit.view(), quantities[row.quantity].unit);
        row.c_unit.add(c_unit.view());
        if (!quantities[row.quantity].unit.empty()) {  // (an empty view may hold no bytes at all)
            row.u_unit.add(quantities[row.quantity].unit);
        }
        add_significant(row.contribution_text, row.contribution, 4);
        add_figure(row.square_text, row.contribution * row.contribution);
        if (r.u_c > 0.0) {
            row.share = shares[k];
            add_significant(row.share_text, row.share * 100.0, 3);
            r.covariance_cancels = r.covariance_cancels || row.share > 1.0;
        } else {
            row.share = std::numeric_limits<double>::quiet_NaN();
        }
    }
    r.covariance_rows = pair_count;
    for (int k = 0; k < pair_count; ++k) {
        const cross_term& pair = pairs[k];
        covariance_row& row = r.covariance[k];
        row.first = used[pair.first];
        row.second = used[pair.second];
        row.term = pair.value;
        row.share = pair.share;
        row.grouped = pair_grouped[k];
        // (c_i·c_j first: 2·c_i may leave the range where the product does
        // not; and a figure beyond it is said so.)
        add_figure(row.c_text, 2.0 * (c[pair.first] * c[pair.second]));
        add_digits(row.cov_text, pair_covariance[k], 4);
        add_figure(row.term_text, row.term);
        if (r.u_c > 0.0) {
            add_digits(row.share_text, row.share * 100.0, 3);
        }
        const int a = intercepts[k];
        if (a >= 0) {
            const int b = a == pair.first ? pair.second : pair.first;
            row.intercept = used[a];
            add_figure(row.y_part_text, parts[a] * parts[a]);
            add_figure(row.b_part_text, parts[b] * parts[b]);
        }
    }
    add_significant(r.u_c_text, r.u_c, 4);
    if (y.v != 0.0) {
        add_percent(r.relative_text, r.u_c, std::fabs(y.v), 2);
    }
    r.expression.add(r.name.view());
    r.expression.add(" = ");
    if (r.u_c == 0.0) {
        r.u_c_zero = true;
        r.expression.add(r.value_text.view());
        return r;
    }
    double freedom[most_quantities];
    double precision = 0.0;  // (the largest of the inputs', and the coefficients' own)
    for (int j = 0; j < r.rows; ++j) {
        freedom[j] = quantities[r.row[j].quantity].freedom;
        precision = std::max(precision, quantities[r.row[j].quantity].precision);
    }
    bool correlated = false;
    for (int k = 0; k < pair_count; ++k) {
        correlated = correlated || r.covariance[k].term != 0.0;
    }
    if (kind == coverage::student && correlated) {
        // (Welch–Satterthwaite's formula is for independent inputs.)
        r.freedom_undefined = true;
        r.expression.size = 0;
        return r;
    }
    r.coverage = coverage_of(
        kind, r.u_c,
        kind == coverage::student ? effective_freedom(shares, freedom, r.rows, precision + plain_precision) : 0.0);
    if (r.coverage.overflows) {
        r.expression.size = 0;
        return r;
    }
    add_rounded_pair(r.expression, y.v, r.coverage.expanded, round_up);
    return r;
}

}  // namespace

indirect_result indirect_of(std::string_view formula, const quantity* quantities, int count, bool round_up,
                            coverage kind, std::string_view unit) {
    indirect_result r = indirect_with_units(formula, quantities, count, round_up, kind, unit);
    if (r.fault.size > 0) {
        r.unit.size = 0;
        r.notes.size = 0;
    }
    return r;
}
