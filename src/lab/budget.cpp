#include <algorithm>
#include <cmath>
#include <limits>

#include "formula_code.h"
#include "formula_units.h"
#include "rounded_pair.h"
#include "unit.h"

namespace {

// v to four significant digits, or, beyond the double range, said so.
void add_figure(lab_text& text, double v) {
    if (std::isfinite(v)) {
        add_significant(text, v, 4);
    } else {
        text.add("超出了双精度的范围");
    }
}

}  // namespace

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
    // ∂f/∂b = c_b − x̄·c_a), where the three terms of a and b would cancel.
    cross_term pairs[most_quantities / 2];
    int pair_count = 0;
    double parts[most_quantities];
    std::copy(contributions, contributions + rows, parts);
    cross_term crossings[most_quantities / 2];
    int crossing_count = 0;
    int intercepts[most_quantities / 2];  // each pair's intercept carrying its centre (a row), or −1
    for (int i = 0; i < rows; ++i) {
        for (int j = i + 1; j < rows; ++j) {
            const quantity& qi = quantities[used[i]];
            const quantity& qj = quantities[used[j]];
            // (Named by either of the two.)
            if ((qi.partner == used[j] || qj.partner == used[i]) && pair_count < most_quantities / 2) {
                const double covariance = qi.partner == used[j] ? qi.covariance : qj.covariance;
                cross_term& pair = pairs[pair_count++];
                pair.first = i;
                pair.second = j;
                // 2·c_i·c_j·cov_ij = 2·sign(c_i·c_j)·ρ_ij·p_i·p_j, ρ within
                // ±1, as a covariance of the two can only give.
                pair.weight = ((c[i] < 0.0) == (c[j] < 0.0) ? 1.0 : -1.0) * correlation_of(covariance, qi.u, qj.u);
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
    }
    double shares[most_quantities];
    const double u_c = root_sum_of_squares(parts, rows, shares, crossings, crossing_count);
    if (!std::isfinite(u_c)) {
        r.fault.add("合成不确定度 u_C 超出了双精度的范围。");
        return r;
    }
    const bool centred = crossing_count < pair_count;
    if (centred) {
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
        // (c_i·c_j first: 2·c_i may leave the range where the product does
        // not; and a figure beyond it is said so.)
        add_figure(row.c_text, 2.0 * (c[pair.first] * c[pair.second]));
        const quantity& first = quantities[row.first];
        add_significant(row.cov_text,
                        first.partner == row.second ? first.covariance : quantities[row.second].covariance, 4);
        add_figure(row.term_text, row.term);
        if (r.u_c > 0.0) {
            add_significant(row.share_text, row.share * 100.0, 3);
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
