#include "curve_fit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "double_double.h"
#include "formula.h"
#include "formula_code.h"
#include "reading.h"

namespace {

constexpr double epsilon = 0x1p-52;
constexpr double reduction_tolerance = 1e-15;
constexpr double step_tolerance = 1e-15;
constexpr double minimum_tolerance = 1e-6;
constexpr double initial_factor = 1.0;

// Whether every step of the formula's code has a double-double form here.
bool wide_code(const formula_code& p) {
    for (int s = 0; s < p.count; ++s) {
        const step& x = p.steps[s];
        if (x.code == op::degrees) {
            return false;
        }
        if (x.code == op::call && x.f != function::sqrt && x.f != function::exp && x.f != function::ln &&
            x.f != function::lg && x.f != function::abs) {
            return false;
        }
    }
    return true;
}

dd integer_power(dd a, long n) {
    dd result{1.0, 0.0};
    dd base = a;
    for (unsigned long k = static_cast<unsigned long>(n < 0 ? -n : n); k > 0; k >>= 1) {
        if (k & 1) {
            result = result * base;
        }
        base = base * base;
    }
    return n < 0 ? dd{1.0, 0.0} / result : result;
}

dd power_of(dd a, dd n) {
    if (n.lo == 0.0 && n.hi == std::trunc(n.hi) && std::fabs(n.hi) <= 1024.0) {
        return integer_power(a, static_cast<long>(n.hi));
    }
    if (a.hi > 0.0) {
        return dd_exp(n * dd_log(a));
    }
    return {std::pow(a.hi, n.hi), 0.0};
}

// The code's value at the quantities' values in double-double (a
// code wide_code takes, which run_dual has run without a fault).
dd run_wide(const formula_code& p, const double* at) {
    static dd stack[formula_most_characters + 1];
    int depth = 0;
    for (int s = 0; s < p.count; ++s) {
        const step& x = p.steps[s];
        if (x.code == op::number) {
            stack[depth++] = {x.value, 0.0};
            continue;
        }
        if (x.code == op::quantity) {
            stack[depth++] = {at[x.index], 0.0};
            continue;
        }
        const bool unary = x.code == op::negate || x.code == op::call || x.code == op::power_of;
        const dd b = unary ? dd{} : stack[--depth];
        dd& a = stack[depth - 1];
        switch (x.code) {
            case op::add:
                a = a + b;
                break;
            case op::subtract:
                a = a - b;
                break;
            case op::multiply:
                a = a * b;
                break;
            case op::divide:
                a = a / b;
                break;
            case op::negate:
                a = -a;
                break;
            case op::power:
                a = power_of(a, b);
                break;
            case op::power_of:
                a = power_of(a, {x.value, 0.0});
                break;
            case op::call:
                if (x.f == function::sqrt) {
                    a = dd_sqrt(a);
                } else if (x.f == function::exp) {
                    a = dd_exp(a);
                } else if (x.f == function::ln) {
                    a = dd_log(a);
                } else if (x.f == function::lg) {
                    static const dd ln10 = dd_log({10.0, 0.0});
                    a = dd_log(a) / ln10;
                } else if (a.hi < 0.0) {
                    a = -a;
                }
                break;
            default:
                break;
        }
    }
    return stack[0];
}

void add_symbol(lab_text& text, std::string_view symbol) {
    text.add(symbol);
    add_invisible(text, symbol);
}

// The work of one fit, kept apart from the stack.
struct work {
    formula_code formula;
    bool wide = false;
    int n = 0;
    int p = 0;
    const double* x = nullptr;
    const double* y = nullptr;
    const double* u_y = nullptr;
    double at[most_quantities] = {};
    double jacobian[curve_most_points * curve_most_parameters];  // column-major, rows scaled by 1/u_i
    double qr[curve_most_points * curve_most_parameters];
    double e[curve_most_points];  // (y_i − f_i)/u_i
    double trial_e[curve_most_points];
    double magnitude[curve_most_points];  // what rounding in e_i scales with
    lab_text fault;
    int fault_point = -1;
};

work w;

void set_parameters(const double* b) {
    for (int k = 0; k < w.p; ++k) {
        w.at[1 + k] = b[k];
    }
}

// The weighted residuals at b, and their sum of squares: false, with the
// fault (and the point), where the formula has no value at some point or
// the sum is beyond the doubles.
bool residuals(const double* b, double* e, dd& sum) {
    set_parameters(b);
    sum = {};
    w.fault.size = 0;
    w.fault_point = -1;
    for (int i = 0; i < w.n; ++i) {
        w.at[0] = w.x[i];
        const dual d = run_dual(w.formula, w.at, -1, w.fault);
        if (w.fault.size > 0 || !std::isfinite(d.v)) {
            if (w.fault.size == 0) {
                w.fault.add("公式的值超出了双精度的范围。");
            }
            w.fault_point = i;
            return false;
        }
        const dd f = w.wide ? run_wide(w.formula, w.at) : dd{d.v, 0.0};
        dd r = dd{w.y[i], 0.0} - (std::isfinite(f.hi) ? f : dd{d.v, 0.0});
        if (w.u_y != nullptr) {
            r = r / dd{w.u_y[i], 0.0};
        }
        e[i] = r.hi;
        sum = sum + r * r;
    }
    if (!std::isfinite(sum.hi)) {
        w.fault.add("残差的平方和超出了双精度的范围。");
        return false;
    }
    return true;
}

// J at b: false, with the fault, where a derivative is beyond the doubles.
bool jacobian_at(const double* b) {
    set_parameters(b);
    for (int i = 0; i < w.n; ++i) {
        w.at[0] = w.x[i];
        const double scale = w.u_y == nullptr ? 1.0 : 1.0 / w.u_y[i];
        double h = std::fabs(w.e[i]) + (w.wide ? 0.0 : std::fabs(w.y[i]) * scale);
        for (int k = 0; k < w.p; ++k) {
            w.fault.size = 0;
            const dual d = run_dual(w.formula, w.at, 1 + k, w.fault);
            const double j = d.d * scale;
            if (w.fault.size > 0 || !std::isfinite(j)) {
                w.fault.size = 0;
                w.fault.add("公式对参数的导数超出了双精度的范围。");
                w.fault_point = i;
                return false;
            }
            w.jacobian[k * w.n + i] = j;
            h += std::fabs(j * b[k]);
        }
        w.magnitude[i] = h;
    }
    return true;
}

double scaled_norm(const double* d, const double* v, int p) {
    double t[curve_most_parameters];
    for (int k = 0; k < p; ++k) {
        t[k] = d[k] * v[k];
    }
    return norm_of(t, p);
}

// The gradient Jᵀe, and how far each component is from what rounding can
// make of it: its size against ‖J_k‖·‖e‖ (its cosine), and against
// 16ε·Σ|J_ik|·magnitude_i.
struct gradient_test {
    double cosine = 0.0;      // the largest |g_k|/(‖J_k‖·‖e‖)
    bool at_rounding = true;  // every |g_k| within rounding
    bool minimum = true;      // every |g_k| within minimum_tolerance·‖J_k‖·‖e‖ or rounding
};

gradient_test gradient_of(const double* column_norm, double e_norm) {
    gradient_test t;
    for (int k = 0; k < w.p; ++k) {
        const double* j = w.jacobian + k * w.n;
        double g = 0.0;
        double allowance = 0.0;
        for (int i = 0; i < w.n; ++i) {
            g += j[i] * w.e[i];
            allowance += std::fabs(j[i]) * w.magnitude[i];
        }
        allowance *= 16.0 * epsilon;
        g = std::fabs(g);
        if (column_norm[k] > 0.0 && e_norm > 0.0) {
            t.cosine = std::max(t.cosine, g / (column_norm[k] * e_norm));
        }
        t.at_rounding = t.at_rounding && g <= allowance;
        t.minimum = t.minimum && (g <= allowance || g <= minimum_tolerance * column_norm[k] * e_norm);
    }
    return t;
}

// Moré's λ: the step δ with ‖D·δ‖ within 10 % of delta (or the
// Gauss–Newton step, where that is shorter), from R and Qᵀe of J's QR.
void step_for(const double* diagonal, const double* qte, const double* d, double delta, double& lambda, double* step) {
    const int p = w.p;
    const int n = w.n;
    double r_diagonal[curve_most_parameters];
    std::copy(diagonal, diagonal + p, r_diagonal);
    const bool full = full_rank(r_diagonal, p);
    if (!full) {
        double largest = 0.0;
        for (int k = 0; k < p; ++k) {
            largest = std::max(largest, std::fabs(r_diagonal[k]));
        }
        for (int k = 0; k < p; ++k) {
            if (!(std::fabs(r_diagonal[k]) > p * epsilon * largest)) {
                r_diagonal[k] = 0.0;
            }
        }
    }
    std::copy(qte, qte + p, step);
    solve_r(w.qr, n, p, r_diagonal, step);
    double dx_norm = scaled_norm(d, step, p);
    double phi = dx_norm - delta;
    if (phi <= 0.1 * delta) {
        lambda = 0.0;
        return;
    }
    double t[curve_most_parameters];
    double lower = 0.0;
    if (full) {
        for (int k = 0; k < p; ++k) {
            t[k] = d[k] * (d[k] * step[k]) / dx_norm;
        }
        solve_r_transposed(w.qr, n, p, r_diagonal, t);
        const double q = norm_of(t, p);
        lower = phi / delta / (q * q);
    }
    for (int k = 0; k < p; ++k) {
        double g = 0.0;
        for (int j = 0; j <= k; ++j) {
            g += (j == k ? diagonal[k] : w.qr[k * n + j]) * qte[j];
        }
        t[k] = g / d[k];
    }
    const double g_norm = norm_of(t, p);
    double upper = g_norm / delta;
    if (upper == 0.0) {
        upper = DBL_MIN / std::min(delta, 0.1);
    }
    lambda = std::clamp(lambda, lower, upper);
    if (lambda == 0.0) {
        lambda = g_norm / dx_norm;
    }
    // [R; √λ·D] by QR, 2p rows.
    const int m = 2 * p;
    double a[2 * curve_most_parameters * curve_most_parameters];
    double a_diagonal[curve_most_parameters];
    double a_scale[curve_most_parameters];
    double rhs[2 * curve_most_parameters];
    for (int iteration = 1;; ++iteration) {
        if (lambda == 0.0) {
            lambda = std::max(DBL_MIN, 0.001 * upper);
        }
        const double root = std::sqrt(lambda);
        for (int j = 0; j < p; ++j) {
            for (int i = 0; i < m; ++i) {
                double v = 0.0;
                if (i < j) {
                    v = w.qr[j * n + i];
                } else if (i == j) {
                    v = diagonal[j];
                } else if (i == p + j) {
                    v = root * d[j];
                }
                a[j * m + i] = v;
            }
            rhs[j] = qte[j];
            rhs[p + j] = 0.0;
        }
        householder_qr(a, m, p, a_diagonal, a_scale);
        apply_qt(a, m, p, a_scale, rhs);
        solve_r(a, m, p, a_diagonal, rhs);
        std::copy(rhs, rhs + p, step);
        dx_norm = scaled_norm(d, step, p);
        const double previous = phi;
        phi = dx_norm - delta;
        if (std::fabs(phi) <= 0.1 * delta || (lower == 0.0 && phi <= previous && previous < 0.0) || iteration == 10) {
            return;
        }
        for (int k = 0; k < p; ++k) {
            t[k] = d[k] * (d[k] * step[k]) / dx_norm;
        }
        solve_r_transposed(a, m, p, a_diagonal, t);
        const double q = norm_of(t, p);
        const double correction = phi / delta / (q * q);
        if (phi > 0.0) {
            lower = std::max(lower, lambda);
        }
        if (phi < 0.0) {
            upper = std::min(upper, lambda);
        }
        lambda = std::max(lower, lambda + correction);
    }
}

// What went wrong at a point, the formula's own sentence after it: "在初值
// 处，第 3 个点（x = 2.5）上，公式第 9 个字符的“/”除以零。"
void add_point_fault(lab_text& fault, std::string_view where) {
    fault.add(where);
    if (w.fault_point >= 0) {
        fault.add("第 ");
        add_number(fault, w.fault_point + 1);
        fault.add(" 个点（x = ");
        add_significant_decimal(fault, shortest(w.x[w.fault_point]), 17);
        fault.add("）上，");
    }
    std::string_view said = w.fault.view();
    constexpr std::string_view at_means = "在各量的平均值处，";
    if (said.substr(0, at_means.size()) == at_means) {
        said.remove_prefix(at_means.size());
    }
    fault.add(said);
}

bool start_read(std::string_view text, double& value) {
    const std::size_t used = number_at(text, value);
    if (used == 0) {
        return false;
    }
    for (std::size_t i = used; i < text.size(); ++i) {
        if (text[i] != ' ' && text[i] != '\t') {
            return false;
        }
    }
    return true;
}

bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The checks before any iteration, and the formula parsed: true, or false
// with the fault.
bool inputs_read(std::string_view formula, std::string_view x_symbol, const curve_parameter* parameters, double* start,
                 curve_fit& fit) {
    lab_text& fault = fit.fault;
    const int p = fit.p;
    const int n = fit.n;
    if (p < 1 || p > curve_most_parameters) {
        fault.add("参数要有 1 到 ");
        add_number(fault, curve_most_parameters);
        fault.add(" 个。");
        return false;
    }
    if (n > curve_most_points) {
        fault.add("数据超过 ");
        add_number(fault, curve_most_points);
        fault.add(" 个点：请分成几组。");
        return false;
    }
    const lab_text x_why = check_symbol(x_symbol);
    if (x_why.size > 0) {
        fault.add("自变量的符号不能用：");
        fault.add(x_why.view());
        return false;
    }
    for (int k = 0; k < p; ++k) {
        const lab_text why = check_symbol(parameters[k].symbol);
        if (why.size > 0) {
            fault.add("参数的符号不能用：");
            fault.add(why.view());
            return false;
        }
        if (parameters[k].symbol == x_symbol) {
            fault.add("参数 ");
            add_symbol(fault, parameters[k].symbol);
            fault.add(" 与自变量同名。");
            return false;
        }
        for (int j = 0; j < k; ++j) {
            if (parameters[j].symbol == parameters[k].symbol) {
                fault.add("符号 ");
                add_symbol(fault, parameters[k].symbol);
                fault.add(" 给了两个参数。");
                return false;
            }
        }
    }
    quantity q[curve_most_parameters + 1];
    q[0].symbol = x_symbol;
    for (int k = 0; k < p; ++k) {
        q[1 + k].symbol = parameters[k].symbol;
    }
    if (!parse_formula(formula, q, p + 1, w.formula, fault)) {
        return false;
    }
    if (!w.formula.uses[0]) {
        fault.add("公式里没有自变量 ");
        add_symbol(fault, x_symbol);
        fault.add("：拟合要有一个随 ");
        add_symbol(fault, x_symbol);
        fault.add(" 变化的公式。");
        return false;
    }
    for (int k = 0; k < p; ++k) {
        if (!w.formula.uses[1 + k]) {
            fault.add("参数 ");
            add_symbol(fault, parameters[k].symbol);
            fault.add(" 没有出现在公式里：请删除它，或把它写进公式。");
            return false;
        }
    }
    for (int k = 0; k < p; ++k) {
        if (blank(parameters[k].start)) {
            fault.add("参数 ");
            add_symbol(fault, parameters[k].symbol);
            fault.add(" 没有初值：请给出它的初值。");
            return false;
        }
        double v = 0.0;
        if (!start_read(parameters[k].start, v)) {
            fault.add("参数 ");
            add_symbol(fault, parameters[k].symbol);
            fault.add(" 的初值");
            add_quoted(fault, parameters[k].start);
            fault.add("不是一个数。");
            return false;
        }
        if (!std::isfinite(v)) {
            fault.add("参数 ");
            add_symbol(fault, parameters[k].symbol);
            fault.add(" 的初值超出了双精度的范围。");
            return false;
        }
        start[k] = v;
    }
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(w.x[i]) || !std::isfinite(w.y[i])) {
            fault.add("第 ");
            add_number(fault, i + 1);
            fault.add(" 个点的数超出了双精度的范围。");
            return false;
        }
        if (w.u_y != nullptr && !(w.u_y[i] > 0.0 && std::isfinite(w.u_y[i]))) {
            fault.add("第 ");
            add_number(fault, i + 1);
            fault.add(" 个点的 u(y) 不是正数：加权拟合的权 1/u(y)² 要大于零。");
            return false;
        }
    }
    if (n <= p) {
        fault.add("拟合 ");
        add_number(fault, p);
        fault.add(" 个参数要有至少 ");
        add_number(fault, p + 1);
        fault.add(" 个点，现在只有 ");
        add_number(fault, n);
        fault.add(" 个。");
        return false;
    }
    return true;
}

}  // namespace

void fit_curve(std::string_view formula, std::string_view x_symbol, const curve_parameter* parameters, int p,
               const double* x, const double* y, const double* u_y, int n, curve_fit& fit) {
    fit = {};
    fit.n = n;
    fit.p = p;
    fit.weighted = u_y != nullptr;
    w.n = n;
    w.p = p;
    w.x = x;
    w.y = y;
    w.u_y = u_y;
    double b[curve_most_parameters] = {};
    if (!inputs_read(formula, x_symbol, parameters, b, fit)) {
        return;
    }
    w.wide = wide_code(w.formula);

    dd sum;
    if (!residuals(b, w.e, sum)) {
        add_point_fault(fit.fault, "在初值处，");
        return;
    }
    fit.evaluations = 1;
    double e_norm = std::sqrt(sum.hi);
    double d[curve_most_parameters];
    double column_norm[curve_most_parameters];
    double diagonal[curve_most_parameters];
    double scale[curve_most_parameters];
    double qte[curve_most_points];
    double step[curve_most_parameters];
    double trial[curve_most_parameters];
    double delta = 0.0;
    double x_norm = 0.0;
    double lambda = 0.0;
    bool stopped = false;
    bool current = false;  // the Jacobian is at b
    while (!stopped) {
        if (!jacobian_at(b)) {
            add_point_fault(fit.fault, fit.iterations == 0 ? "在初值处，" : "迭代中，");
            return;
        }
        current = true;
        ++fit.iterations;
        for (int k = 0; k < p; ++k) {
            column_norm[k] = norm_of(w.jacobian + k * n, n);
        }
        if (fit.iterations == 1) {
            for (int k = 0; k < p; ++k) {
                d[k] = column_norm[k] == 0.0 ? 1.0 : column_norm[k];
            }
            x_norm = scaled_norm(d, b, p);
            delta = x_norm == 0.0 ? initial_factor : initial_factor * x_norm;
        }
        if (e_norm == 0.0 || gradient_of(column_norm, e_norm).at_rounding) {
            fit.stop = curve_stop::gradient;
            break;
        }
        for (int k = 0; k < p; ++k) {
            d[k] = std::max(d[k], column_norm[k]);
        }
        std::copy(w.jacobian, w.jacobian + n * p, w.qr);
        householder_qr(w.qr, n, p, diagonal, scale);
        std::copy(w.e, w.e + n, qte);
        apply_qt(w.qr, n, p, scale, qte);
        for (;;) {
            step_for(diagonal, qte, d, delta, lambda, step);
            const double step_norm = scaled_norm(d, step, p);
            if (fit.iterations == 1) {
                delta = std::min(delta, step_norm);
            }
            for (int k = 0; k < p; ++k) {
                trial[k] = b[k] + step[k];
            }
            dd trial_sum;
            const bool defined = residuals(trial, w.trial_e, trial_sum);
            ++fit.evaluations;
            const double trial_norm = defined ? std::sqrt(trial_sum.hi) : 1.0 / 0.0;
            double actual = -1.0;
            if (defined && 0.1 * trial_norm < e_norm) {
                actual = ((sum - trial_sum) / sum).hi;
            }
            // The reduction the linear model predicts, and its derivative.
            double j_step[curve_most_points];
            for (int i = 0; i < n; ++i) {
                double s = 0.0;
                for (int k = 0; k < p; ++k) {
                    s += w.jacobian[k * n + i] * step[k];
                }
                j_step[i] = s;
            }
            const double t1 = norm_of(j_step, n) / e_norm;
            const double t2 = std::sqrt(lambda) * step_norm / e_norm;
            const double predicted = t1 * t1 + t2 * t2 / 0.5;
            const double slope = -(t1 * t1 + t2 * t2);
            const double ratio = predicted == 0.0 ? 0.0 : actual / predicted;
            if (ratio <= 0.25) {
                double t = actual >= 0.0 ? 0.5 : 0.5 * slope / (slope + 0.5 * actual);
                if (!defined || 0.1 * trial_norm >= e_norm || t < 0.1) {
                    t = 0.1;
                }
                delta = t * std::min(delta, step_norm / 0.1);
                lambda = lambda / t;
            } else if (lambda == 0.0 || ratio >= 0.75) {
                delta = step_norm / 0.5;
                lambda = 0.5 * lambda;
            }
            if (ratio >= 1e-4) {
                std::copy(trial, trial + p, b);
                std::copy(w.trial_e, w.trial_e + n, w.e);
                sum = trial_sum;
                e_norm = trial_norm;
                x_norm = scaled_norm(d, b, p);
                current = false;
            }
            if (std::fabs(actual) <= reduction_tolerance && predicted <= reduction_tolerance && 0.5 * ratio <= 1.0) {
                fit.stop = curve_stop::reduction;
                stopped = true;
            } else if (delta <= step_tolerance * x_norm) {
                fit.stop = curve_stop::step;
                stopped = true;
            } else if (fit.evaluations >= curve_most_evaluations) {
                fit.fault.add("迭代了 ");
                add_number(fit.fault, curve_most_evaluations);
                fit.fault.add(" 步仍未收敛：请换一组更接近的初值再试。");
                return;
            }
            if (!defined && (stopped || fit.evaluations >= curve_most_evaluations)) {
                fit.fault.size = 0;
                add_point_fault(fit.fault, "迭代中，");
                return;
            }
            if (stopped || ratio >= 1e-4) {
                break;
            }
        }
    }
    if (!current && !jacobian_at(b)) {
        add_point_fault(fit.fault, "在拟合的结果处，");
        return;
    }
    for (int k = 0; k < p; ++k) {
        column_norm[k] = norm_of(w.jacobian + k * n, n);
    }
    if (e_norm > 0.0 && !gradient_of(column_norm, e_norm).minimum) {
        fit.fault.add("迭代停在了不是极小值的地方（残差平方和的梯度不为零）：请换一组初值再试。");
        return;
    }
    std::copy(w.jacobian, w.jacobian + n * p, w.qr);
    householder_qr(w.qr, n, p, diagonal, scale);
    if (!full_rank(diagonal, p)) {
        fit.fault.add("在拟合的结果处，参数之间不独立（公式对各参数的导数线性相关）：定不出各参数的不确定度。");
        return;
    }
    double inverse[curve_most_parameters * curve_most_parameters];
    inverse_of_rtr(w.qr, n, p, diagonal, inverse);
    fit.freedom = n - p;
    fit.sum_of_squares = sum.hi;
    fit.s = dd_sqrt(sum / dd{static_cast<double>(fit.freedom), 0.0}).hi;
    const double factor = u_y == nullptr ? fit.s * fit.s : 1.0;
    bool finite = true;
    for (int k = 0; k < p; ++k) {
        fit.value[k] = b[k];
        for (int j = 0; j < p; ++j) {
            fit.covariance[k][j] = factor * inverse[k * p + j];
        }
        fit.u[k] = std::sqrt(factor * inverse[k * p + k]);
        finite = finite && std::isfinite(fit.u[k]);
    }
    for (int i = 0; i < n; ++i) {
        fit.residual[i] = u_y == nullptr ? w.e[i] : w.e[i] * u_y[i];
    }
    if (!finite) {
        const int evaluations = fit.evaluations;
        fit = {};
        fit.evaluations = evaluations;
        fit.fault.add("参数的不确定度超出了双精度的范围。");
        return;
    }
    if (u_y != nullptr) {
        fit.chi_square = chi_square_of(fit.sum_of_squares, fit.freedom);
    }
}
