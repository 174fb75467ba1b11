#include <cmath>
#include <limits>

#include "expression.h"
#include "formula_program.h"

indirect_result indirect_of(std::string_view formula, const quantity* quantities, int count, bool round_up,
                            coverage kind) {
    indirect_result r;
    count = count < most_quantities ? count : most_quantities;
    // (The program is as large as the longest formula needs: kept apart
    // from the stack.)
    static program p;
    if (!parse_formula(formula, quantities, count, p, r.fault)) {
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
    double shares[most_quantities];
    const double u_c = root_sum_of_squares(contributions, rows, shares);
    if (!std::isfinite(u_c)) {
        r.fault.add("合成不确定度 u_C 超出了双精度的范围。");
        return r;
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
        add_significant(row.contribution_text, row.contribution, 4);
        if (r.u_c > 0.0) {
            row.share = shares[k];
            add_significant(row.share_text, row.share * 100.0, 3);
        } else {
            row.share = std::numeric_limits<double>::quiet_NaN();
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
    for (int j = 0; j < r.rows; ++j) {
        freedom[j] = quantities[r.row[j].quantity].freedom;
    }
    r.coverage = coverage_of(kind, r.u_c, kind == coverage::student ? effective_freedom(shares, freedom, r.rows) : 0.0);
    if (r.coverage.overflows) {
        r.expression.size = 0;
        return r;
    }
    add_rounded_pair(r.expression, y.v, r.coverage.expanded, round_up);
    return r;
}
