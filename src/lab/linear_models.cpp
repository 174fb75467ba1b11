#include "linear_models.h"

#include <algorithm>
#include <cmath>

#include "double_double.h"
#include "formula.h"
#include "formula_code.h"
#include "statistics.h"

namespace {

constexpr double epsilon = 0x1p-52;

void add_point(lab_text& text, int i) {
    text.add("第 ");
    add_number(text, i + 1);
    text.add(" 个点");
}

// The checks every fit makes of its points: true, or false with the fault.
bool points_read(const double* x, const double* y, const double* u_y, int n, lab_text& fault) {
    if (n > linear_most_points) {
        fault.add("数据超过 ");
        add_number(fault, linear_most_points);
        fault.add(" 个点：请分成几组。");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            add_point(fault, i);
            fault.add("的数超出了双精度的范围。");
            return false;
        }
        if (u_y != nullptr && !(u_y[i] > 0.0 && std::isfinite(u_y[i]))) {
            add_point(fault, i);
            fault.add("的 u(y) 不是正数：加权拟合的权 1/u(y)² 要大于零。");
            return false;
        }
    }
    return true;
}

dd times(dd a, double b) { return a * dd{b, 0.0}; }

}  // namespace

double norm_of(const double* v, int n) {
    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
        largest = std::max(largest, std::fabs(v[i]));
    }
    if (largest == 0.0 || !std::isfinite(largest)) {
        return largest;
    }
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = v[i] / largest;
        sum += t * t;
    }
    return largest * std::sqrt(sum);
}

void householder_qr(double* a, int m, int p, double* diagonal, double* scale) {
    for (int k = 0; k < p; ++k) {
        double* v = a + k * m + k;
        const int length = m - k;
        const double norm = norm_of(v, length);
        if (norm == 0.0) {
            diagonal[k] = 0.0;
            scale[k] = 0.0;
            continue;
        }
        const double alpha = v[0] > 0.0 ? -norm : norm;
        // v = column − alpha·e_1, vᵀv = 2·norm·(norm + |column_1|).
        v[0] -= alpha;
        scale[k] = 1.0 / (norm * (norm + std::fabs(v[0] + alpha)));
        diagonal[k] = alpha;
        for (int j = k + 1; j < p; ++j) {
            double* c = a + j * m + k;
            double s = 0.0;
            for (int i = 0; i < length; ++i) {
                s += v[i] * c[i];
            }
            s *= scale[k];
            for (int i = 0; i < length; ++i) {
                c[i] -= s * v[i];
            }
        }
    }
}

namespace {

// Reflection k of Q applied to b, in place.
void reflect(const double* a, int m, int k, const double* scale, double* b) {
    if (scale[k] == 0.0) {
        return;
    }
    const double* v = a + k * m + k;
    double s = 0.0;
    for (int i = 0; i < m - k; ++i) {
        s += v[i] * b[k + i];
    }
    s *= scale[k];
    for (int i = 0; i < m - k; ++i) {
        b[k + i] -= s * v[i];
    }
}

}  // namespace

void apply_qt(const double* a, int m, int p, const double* scale, double* b) {
    for (int k = 0; k < p; ++k) {
        reflect(a, m, k, scale, b);
    }
}

void apply_q(const double* a, int m, int p, const double* scale, double* b) {
    for (int k = p - 1; k >= 0; --k) {
        reflect(a, m, k, scale, b);
    }
}

bool full_rank(const double* diagonal, int p) {
    double largest = 0.0;
    for (int k = 0; k < p; ++k) {
        largest = std::max(largest, std::fabs(diagonal[k]));
    }
    for (int k = 0; k < p; ++k) {
        if (!(std::fabs(diagonal[k]) > p * epsilon * largest)) {
            return false;
        }
    }
    return true;
}

void solve_r(const double* a, int m, int p, const double* diagonal, double* b) {
    for (int k = p - 1; k >= 0; --k) {
        double s = b[k];
        for (int j = k + 1; j < p; ++j) {
            s -= a[j * m + k] * b[j];
        }
        b[k] = diagonal[k] == 0.0 ? 0.0 : s / diagonal[k];
    }
}

void solve_r_transposed(const double* a, int m, int p, const double* diagonal, double* b) {
    for (int k = 0; k < p; ++k) {
        double s = b[k];
        for (int j = 0; j < k; ++j) {
            s -= a[k * m + j] * b[j];
        }
        b[k] = diagonal[k] == 0.0 ? 0.0 : s / diagonal[k];
    }
}

void inverse_of_rtr(const double* a, int m, int p, const double* diagonal, double* inverse) {
    // R⁻¹ column by column (upper triangular), then R⁻¹·R⁻ᵀ.
    constexpr int room = qr_most_columns;
    double r_inverse[room * room] = {};
    for (int j = 0; j < p && j < room; ++j) {
        double column[room] = {};
        column[j] = 1.0;
        solve_r(a, m, j + 1, diagonal, column);
        for (int i = 0; i <= j; ++i) {
            r_inverse[i * room + j] = column[i];
        }
    }
    for (int i = 0; i < p; ++i) {
        for (int j = 0; j < p; ++j) {
            double s = 0.0;
            for (int k = std::max(i, j); k < p; ++k) {
                s += r_inverse[i * room + k] * r_inverse[j * room + k];
            }
            inverse[i * p + j] = s;
        }
    }
}

chi_square_test chi_square_of(double chi_square, int freedom) {
    chi_square_test t;
    t.chi_square = chi_square;
    t.per_freedom = chi_square / freedom;
    t.probability = chi_square_upper(chi_square, freedom);
    if (t.probability < 0.025) {
        t.verdict = chi_square_verdict::u_too_small;
        t.verdict_text.add("χ² 偏大（超过它的概率不到 2.5 %）：所给的 u(y) 看来偏小，或者模型不合适。");
    } else if (t.probability > 0.975) {
        t.verdict = chi_square_verdict::u_too_large;
        t.verdict_text.add("χ² 偏小（不超过它的概率不到 2.5 %）：所给的 u(y) 看来偏大。");
    } else {
        t.verdict_text.add("χ² 与自由度相符：所给的 u(y) 与数据的离散程度一致。");
    }
    return t;
}

void fit_polynomial(const double* x, const double* y, const double* u_y, int n, int degree, bool through_origin,
                    polynomial_fit& fit) {
    fit = {};
    fit.n = n;
    fit.degree = degree;
    fit.lowest = through_origin ? 1 : 0;
    fit.p = degree - fit.lowest + 1;
    fit.weighted = u_y != nullptr;
    const int p = fit.p;
    if (degree < 1 || degree > polynomial_most_degree) {
        fit.fault.add("多项式的次数要在 1 到 ");
        add_number(fit.fault, polynomial_most_degree);
        fit.fault.add(" 之间。");
        return;
    }
    if (!points_read(x, y, u_y, n, fit.fault)) {
        return;
    }
    if (n <= p) {
        fit.fault.add("拟合 ");
        add_number(fit.fault, p);
        fit.fault.add(" 个参数要有至少 ");
        add_number(fit.fault, p + 1);
        fit.fault.add(" 个点（点数等于参数个数时曲线正好穿过每个点，无法估计不确定度）。");
        return;
    }

    // The fit is made in t = (x − c)/h, c the middle of the x (zero through
    // the origin, where the powers must stay those of x) and h a power of
    // two near their half range (exact), where the powers of t are far
    // from parallel; its coefficients are then taken to x's powers in
    // double-double. (In x itself, x near 1000 with a spread of 10 gives
    // a design matrix of condition 10^20 at degree 4.)
    double low = x[0];
    double high = x[0];
    for (int i = 1; i < n; ++i) {
        low = std::min(low, x[i]);
        high = std::max(high, x[i]);
    }
    const double c = fit.lowest == 1 ? 0.0 : low / 2.0 + high / 2.0;
    const double half = fit.lowest == 1 ? std::max(std::fabs(low), std::fabs(high)) : high / 2.0 - low / 2.0;
    const double h = half > 0.0 && std::isfinite(half) ? std::exp2(std::round(std::log2(half))) : 1.0;
    static double t[linear_most_points];
    for (int i = 0; i < n; ++i) {
        t[i] = (x[i] - c) / h;
    }

    // The design matrix, each row scaled by its weight 1/u_i, and y so.
    static double a[linear_most_points * (polynomial_most_degree + 1)];
    static double design[linear_most_points * (polynomial_most_degree + 1)];
    static double rhs[linear_most_points];
    double diagonal[polynomial_most_degree + 1];
    double scale[polynomial_most_degree + 1];
    for (int i = 0; i < n; ++i) {
        const double w = u_y == nullptr ? 1.0 : 1.0 / u_y[i];
        double power = fit.lowest == 0 ? 1.0 : t[i];
        for (int j = 0; j < p; ++j) {
            a[j * n + i] = w * power;
            power *= t[i];
        }
        rhs[i] = w * y[i];
    }
    std::copy(a, a + n * p, design);
    householder_qr(a, n, p, diagonal, scale);
    if (!full_rank(diagonal, p)) {
        fit.fault.add("x 的不同取值太少，定不出 ");
        add_number(fit.fault, p);
        fit.fault.add(" 个参数。");
        return;
    }

    // The solution by Q and R, then Björck's refinement on the augmented
    // system [I A; Aᵀ 0]·[r; b] = [w·y; 0]: its residuals f = w·y − r − A·b
    // and g = −Aᵀ·r in double-double, each correction by the same Q and R
    // (h = R⁻ᵀ·g, d = Qᵀ·f; δb = R⁻¹·(d₁ − h), δr = Q·[h; d₂]). Refining b
    // alone leaves cond(A)² of the rounding where the residuals are large
    // (NIST's Wampler5: 6 digits; this way, 14).
    double b[polynomial_most_degree + 1] = {};
    static double r[linear_most_points];
    static double v[linear_most_points];
    std::copy(rhs, rhs + n, v);
    apply_qt(a, n, p, scale, v);
    solve_r(a, n, p, diagonal, v);
    std::copy(v, v + p, b);
    for (int i = 0; i < n; ++i) {
        dd e{rhs[i], 0.0};
        for (int j = 0; j < p; ++j) {
            e = e - two_product(design[j * n + i], b[j]);
        }
        r[i] = e.hi;
    }
    for (int round = 0; round < 3; ++round) {
        double hh[polynomial_most_degree + 1];
        for (int j = 0; j < p; ++j) {
            dd g;
            for (int i = 0; i < n; ++i) {
                g = g - two_product(design[j * n + i], r[i]);
            }
            hh[j] = g.hi;
        }
        for (int i = 0; i < n; ++i) {
            dd f = dd{rhs[i], 0.0} - dd{r[i], 0.0};
            for (int j = 0; j < p; ++j) {
                f = f - two_product(design[j * n + i], b[j]);
            }
            v[i] = f.hi;
        }
        solve_r_transposed(a, n, p, diagonal, hh);
        apply_qt(a, n, p, scale, v);
        for (int j = 0; j < p; ++j) {
            const double d1 = v[j];
            v[j] = hh[j];
            hh[j] = d1 - hh[j];
        }
        solve_r(a, n, p, diagonal, hh);
        apply_q(a, n, p, scale, v);
        for (int j = 0; j < p; ++j) {
            b[j] += hh[j];
        }
        for (int i = 0; i < n; ++i) {
            r[i] += v[i];
        }
    }
    // The residuals, in double-double by Horner's rule in t, and their sum
    // of squares.
    dd sum;
    for (int i = 0; i < n; ++i) {
        dd f;
        for (int j = p - 1; j >= 0; --j) {
            f = times(f, t[i]) + dd{b[j], 0.0};
        }
        if (fit.lowest == 1) {
            f = times(f, t[i]);
        }
        dd e = dd{y[i], 0.0} - f;
        fit.residual[i] = e.hi;
        if (u_y != nullptr) {
            e = e / dd{u_y[i], 0.0};
        }
        sum = sum + e * e;
    }
    fit.freedom = n - p;
    fit.centre = c;
    fit.scale = h;
    std::copy(b, b + p, fit.b_t);
    fit.sum_of_squares = sum.hi;
    const dd variance = sum / dd{static_cast<double>(fit.freedom), 0.0};
    fit.s = dd_sqrt(variance).hi;
    double inverse[(polynomial_most_degree + 1) * (polynomial_most_degree + 1)];
    inverse_of_rtr(a, n, p, diagonal, inverse);
    const double factor = u_y == nullptr ? fit.s * fit.s : 1.0;

    // From t's powers to x's: t^m = Σ_k C(m, k)·(−c)^(m−k)·x^k / h^m, so
    // b_k = Σ_m T_km·a_m and cov(b) = T·cov(a)·Tᵀ, in double-double.
    dd to_x[polynomial_most_degree + 1][polynomial_most_degree + 1];
    for (int j = 0; j < p; ++j) {
        const int m = j + fit.lowest;
        dd binomial{1.0, 0.0};
        for (int k = m; k >= 0; --k) {
            // C(m, k)·(−c)^(m−k) / h^m, built from k = m down.
            dd term = binomial;
            for (int q = 0; q < m - k; ++q) {
                term = times(term, -c);
            }
            for (int q = 0; q < m; ++q) {
                term = term / dd{h, 0.0};
            }
            to_x[k][j] = term;
            binomial = binomial * dd{static_cast<double>(k), 0.0} / dd{static_cast<double>(m - k + 1), 0.0};
        }
    }
    bool finite = std::isfinite(fit.sum_of_squares);
    for (int k = 0; k <= degree; ++k) {
        dd bk;
        for (int j = 0; j < p; ++j) {
            bk = bk + to_x[k][j] * dd{b[j], 0.0};
        }
        fit.b[k] = bk.hi;
        finite = finite && std::isfinite(bk.hi);
        for (int l = 0; l <= degree; ++l) {
            dd cov;
            for (int j = 0; j < p; ++j) {
                dd row;
                for (int q = 0; q < p; ++q) {
                    row = row + to_x[l][q] * dd{inverse[j * p + q], 0.0};
                }
                cov = cov + to_x[k][j] * row;
            }
            fit.covariance[k][l] = factor * cov.hi;
        }
        fit.u[k] = std::sqrt(fit.covariance[k][k]);
        finite = finite && std::isfinite(fit.u[k]);
    }
    if (!finite) {
        fit = {};
        fit.fault.add("数据的数值太大或太小，结果超出了双精度的范围。");
        return;
    }
    if (u_y != nullptr) {
        fit.chi_square = chi_square_of(fit.sum_of_squares, fit.freedom);
    }
}

void fit_york(const double* x, const double* y, const double* u_x, const double* u_y, int n, york_fit& fit) {
    fit = {};
    fit.n = n;
    if (!points_read(x, y, u_y, n, fit.fault)) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (!(u_x[i] >= 0.0 && std::isfinite(u_x[i]))) {
            add_point(fit.fault, i);
            fit.fault.add("的 u(x) 不是零或正数。");
            return;
        }
    }
    if (n < 3) {
        fit.fault.add("约克法拟合直线要有至少三个点。");
        return;
    }
    // The unweighted line's slope to start from, by centred sums.
    dd sx, sy;
    for (int i = 0; i < n; ++i) {
        sx = sx + dd{x[i], 0.0};
        sy = sy + dd{y[i], 0.0};
    }
    const dd nn{static_cast<double>(n), 0.0};
    const dd mx = sx / nn;
    const dd my = sy / nn;
    dd sxx, sxy;
    for (int i = 0; i < n; ++i) {
        const dd u = dd{x[i], 0.0} - mx;
        const dd v = dd{y[i], 0.0} - my;
        sxx = sxx + u * u;
        sxy = sxy + u * v;
    }
    if (sxx.hi == 0.0) {
        fit.fault.add("所有的 x 都相等：不能拟合直线。");
        return;
    }
    double b = (sxy / sxx).hi;

    // One pass of York's iteration at slope b: W_i, X̄, Ȳ, β_i, the next
    // slope, and u(b) from the adjusted x_i = X̄ + β_i.
    static double w[linear_most_points];
    static double beta[linear_most_points];
    static double uu[linear_most_points];
    static double vv[linear_most_points];
    double next = 0.0, u_b = 0.0, sum_w = 0.0, x_adjusted_bar = 0.0;
    const auto pass = [&](double slope) {
        dd sw, swx, swy;
        for (int i = 0; i < n; ++i) {
            w[i] = 1.0 / (u_y[i] * u_y[i] + slope * slope * (u_x[i] * u_x[i]));
            sw = sw + dd{w[i], 0.0};
            swx = swx + two_product(w[i], x[i]);
            swy = swy + two_product(w[i], y[i]);
        }
        const dd x_bar = swx / sw;
        const dd y_bar = swy / sw;
        fit.x_bar = x_bar.hi;
        fit.y_bar = y_bar.hi;
        sum_w = sw.hi;
        dd top, bottom, swa;
        for (int i = 0; i < n; ++i) {
            uu[i] = (dd{x[i], 0.0} - x_bar).hi;
            vv[i] = (dd{y[i], 0.0} - y_bar).hi;
            beta[i] = w[i] * (uu[i] * (u_y[i] * u_y[i]) + slope * vv[i] * (u_x[i] * u_x[i]));
            top = top + times(two_product(w[i], beta[i]), vv[i]);
            bottom = bottom + times(two_product(w[i], beta[i]), uu[i]);
            swa = swa + two_product(w[i], beta[i]);
        }
        next = (top / bottom).hi;
        // The adjusted points x_i = X̄ + β_i: their mean x̄ = X̄ + β̄, and
        // their deviations from it u_i = β_i − β̄.
        const dd beta_bar = swa / sw;
        x_adjusted_bar = (x_bar + beta_bar).hi;
        dd swu;
        for (int i = 0; i < n; ++i) {
            const double u = (dd{beta[i], 0.0} - beta_bar).hi;
            swu = swu + times(dd{w[i], 0.0}, u * u);
        }
        u_b = 1.0 / std::sqrt(swu.hi);
    };
    bool settled = false;
    for (int it = 1; it <= york_most_iterations; ++it) {
        pass(b);
        fit.iterations = it;
        if (!std::isfinite(next)) {
            break;
        }
        const bool still = std::fabs(next - b) <= 1e-15 * (std::fabs(next) + u_b);
        b = next;
        if (still) {
            settled = true;
            break;
        }
    }
    if (!settled) {
        fit.fault.add(std::isfinite(next) ? "约克法迭代 200 次后斜率仍未稳定：无法给出结果。"
                                          : "约克法的迭代超出了双精度的范围：无法给出结果。");
        return;
    }
    // The line at the slope found: its weights, means and u.
    pass(b);
    fit.b = b;
    fit.a = (dd{fit.y_bar, 0.0} - two_product(b, fit.x_bar)).hi;
    fit.u_b = u_b;
    fit.u_a = std::sqrt(1.0 / sum_w + x_adjusted_bar * x_adjusted_bar * (u_b * u_b));
    fit.cov_ab = -x_adjusted_bar * (u_b * u_b);
    dd s;
    for (int i = 0; i < n; ++i) {
        const dd r = dd{y[i], 0.0} - two_product(b, x[i]) - dd{fit.a, 0.0};
        s = s + times(r * r, w[i]);
    }
    fit.freedom = n - 2;
    if (!std::isfinite(s.hi) || !std::isfinite(fit.u_a) || !std::isfinite(fit.a)) {
        fit = {};
        fit.fault.add("数据的数值太大或太小，结果超出了双精度的范围。");
        return;
    }
    fit.chi_square = chi_square_of(s.hi, fit.freedom);
}
