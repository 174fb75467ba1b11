#include "statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

// The module the page runs has no threads, and its C++ library no mutex:
// there, Boost's lightweight mutex (which Boost.Math's caches take) is one
// that does nothing.
#if defined(__wasi__)
#define BOOST_SMART_PTR_DETAIL_LIGHTWEIGHT_MUTEX_HPP_INCLUDED
namespace boost::detail {
class lightweight_mutex {
public:
    class scoped_lock {
    public:
        explicit scoped_lock(lightweight_mutex&) {}
    };
};
}  // namespace boost::detail
#endif

#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/gamma.hpp>

namespace {

// Every error a not-a-number or an infinity, never an exception; double
// arithmetic throughout (no wider type, which differs by platform).
using quiet =
    boost::math::policies::policy<boost::math::policies::domain_error<boost::math::policies::errno_on_error>,
                                  boost::math::policies::pole_error<boost::math::policies::errno_on_error>,
                                  boost::math::policies::overflow_error<boost::math::policies::errno_on_error>,
                                  boost::math::policies::evaluation_error<boost::math::policies::errno_on_error>,
                                  boost::math::policies::rounding_error<boost::math::policies::errno_on_error>,
                                  boost::math::policies::promote_float<false>,
                                  boost::math::policies::promote_double<false>>;

// v to `decimals` decimal places, half to even.
void add_decimals(lab_text& text, double v, int decimals) {
    add_plain(text, round_at(shortest(v), -decimals, rounding::half_even), 0);
}

}  // namespace

#if defined(BOOST_NO_EXCEPTIONS)
// (Built without exceptions, Boost asks for this; the policies above never
// call it.)
void boost::throw_exception(const std::exception&) { std::abort(); }
#endif

double student_t_upper(double tail, double freedom) {
    const boost::math::students_t_distribution<double, quiet> t(freedom);
    return boost::math::quantile(boost::math::complement(t, tail));
}

double chi_square_upper(double chi_square, double freedom) {
    return boost::math::gamma_q(freedom / 2.0, chi_square / 2.0, quiet());
}

double root_sum_of_squares(const double* parts, int count, double* shares, cross_term* terms, int term_count) {
    double largest = 0.0;
    for (int k = 0; k < count; ++k) {
        largest = std::max(largest, parts[k]);
    }
    if (largest == 0.0 || !std::isfinite(largest)) {
        for (int k = 0; k < term_count; ++k) {
            terms[k].value = 0.0;
            terms[k].share = 0.0;
        }
        return largest;
    }
    int power = 0;
    std::frexp(largest, &power);
    double sum = 0.0;
    for (int k = 0; k < count; ++k) {
        const double part = std::ldexp(parts[k], -power);
        sum = part * part + sum;
    }
    for (int k = 0; k < term_count; ++k) {
        cross_term& t = terms[k];
        t.value = 2.0 * t.weight * std::ldexp(parts[t.first], -power) * std::ldexp(parts[t.second], -power);
        sum = t.value + sum;
    }
    sum = std::max(sum, 0.0);  // (weights within ±1 keep it so but for rounding)
    for (int k = 0; shares != nullptr && k < count; ++k) {
        const double part = std::ldexp(parts[k], -power);
        shares[k] = sum > 0.0 ? part * part / sum : 0.0;
    }
    for (int k = 0; k < term_count; ++k) {
        cross_term& t = terms[k];
        t.share = sum > 0.0 ? t.value / sum : 0.0;
        t.value = std::ldexp(std::ldexp(t.value, power), power);
    }
    return std::ldexp(std::sqrt(sum), power);
}

double correlation_of(double covariance, double u_i, double u_j) {
    const double rho = u_i > 0.0 && u_j > 0.0 ? covariance / u_i / u_j : 0.0;
    return std::isnan(rho) ? 0.0 : std::clamp(rho, -1.0, 1.0);
}

double welch_satterthwaite(const double* shares, const double* freedom, int count) {
    // (In shares of u_C², which no power can take out of the double range.)
    double sum = 0.0;
    for (int k = 0; k < count; ++k) {
        if (std::isfinite(freedom[k]) && shares[k] > 0.0) {  // (no share adds nothing, whatever its ν)
            sum = shares[k] * shares[k] / freedom[k] + sum;
        }
    }
    return sum == 0.0 ? std::numeric_limits<double>::infinity() : 1.0 / sum;
}

double type_a_precision(double magnitude, double u_type_a, int count) {
    // Each reading is off by up to half an ulp of itself, at most
    // 2^-53·(magnitude + its deviation); its deviation d_k from the mean
    // takes that in full (the mean's own error cancels from Σd², whose
    // derivative in the mean is zero), so Σd² is off by at most 2·Σ|d_k|·δ
    // ≤ 2·δ·√(n·Σd²), and u_type_a by half that relatively: δ·√n/√Σd², √Σd² =
    // u_type_a·√(n(n − 1)); plus the sums' n roundings and the root's.
    constexpr double eps = 0x1p-52;
    const double n = count;
    const double spread = u_type_a * std::sqrt(n * (n - 1.0));
    return eps * ((std::fabs(magnitude) / spread + 1.0) * std::sqrt(n) + n / 2.0 + 4.0);
}

double truncated_freedom(double freedom, double precision) {
    // (A ν known to fewer than four digits is truncated as it is: a bound
    // that wide would take up values that lie below the whole number.)
    if (!(precision <= 1e-4)) {
        return std::floor(freedom);
    }
    const double whole = std::ceil(freedom);
    // (Bounds below 2^-52 are no bound: a double is never nearer its
    // exact value than its rounding.)
    const double bound = std::max(precision, 0x1p-52) * freedom;
    return whole - freedom <= bound ? whole : std::floor(freedom);
}

double effective_freedom(const double* shares, const double* freedom, int count, double precision) {
    // Each share u_i²/u_C² is off by at most four times the components'
    // relative error (twice for u_i², twice for u_C²), its square by
    // eight, and so is ν_eff = 1/Σ(share²/ν_i), with its own sum's rounding.
    const double nu_eff = welch_satterthwaite(shares, freedom, count);
    return truncated_freedom(nu_eff, 8.0 * precision + (2.0 * count + 8.0) * 0x1p-52);
}

namespace {

// A measured quantity's Type A share of u² (zero without a Type A part).
double type_a_share(double u, double u_type_a, int count) {
    const double ratio = count > 1 && std::isfinite(u_type_a) ? u_type_a / u : 0.0;
    return ratio * ratio;
}

}  // namespace

double freedom_of_measured(double u, double u_type_a, int count) {
    const double freedom = static_cast<double>(count) - 1.0;
    const double share = type_a_share(u, u_type_a, count);
    return welch_satterthwaite(&share, &freedom, 1);
}

double precision_of_measured(double mean, double u_type_a, int count) {
    const bool type_a = count > 1 && std::isfinite(u_type_a) && u_type_a > 0.0;
    return std::max(plain_precision, type_a ? type_a_precision(mean, u_type_a, count) : 0.0);
}

double stated_freedom_of_measured(double mean, double u, double u_type_a, int count) {
    const double freedom = static_cast<double>(count) - 1.0;
    const double share = type_a_share(u, u_type_a, count);
    return effective_freedom(&share, &freedom, 1, precision_of_measured(mean, u_type_a, count));
}

coverage_result coverage_of(coverage kind, double u_c, double freedom) {
    coverage_result r;
    r.freedom = freedom;
    r.k = kind == coverage::standard ? 1.0 : kind == coverage::two ? 2.0 : student_t_upper(0.025, freedom);
    r.expanded = r.k * u_c;
    r.overflows = !std::isfinite(r.expanded);
    if (r.overflows) {
        return r;
    }
    add_significant(r.k_text, r.k, 4);
    add_significant(r.expanded_text, r.expanded, 4);
    if (kind == coverage::student) {
        if (std::isinf(freedom)) {
            r.freedom_text.add("∞");
        } else {
            add_significant(r.freedom_text, freedom, 17);
        }
    }
    if (kind != coverage::standard) {
        r.clause.add("，k = ");
        r.clause.add(r.k_text.view());
    }
    return r;
}

double grubbs_critical(std::int32_t n) {
    const double count = n;
    const double t = student_t_upper(0.05 / count, count - 2.0);
    return (count - 1.0) / std::sqrt(count) * std::sqrt(t * t / (count - 2.0 + t * t));
}

grubbs_result grubbs_of(const double* values, std::int32_t n, double mean) {
    grubbs_result r;
    if (n < 3) {
        return r;
    }
    r.applies = true;
    // s by Bessel's formula, from the program's mean, in entry order; the
    // value farthest from the mean (the first, if two are).
    double q = 0.0;
    double farthest = -1.0;
    for (std::int32_t k = 0; k < n; ++k) {
        const double d = values[k] - mean;
        q = d * d + q;
        if (std::fabs(d) > farthest) {
            farthest = std::fabs(d);
            r.index = k + 1;
        }
    }
    double s = std::sqrt(q / (static_cast<double>(n) - 1.0));
    if (!std::isfinite(s)) {
        // The deviations or their squares beyond the double range (values
        // near ±1.8e308): the same ratio from the deviations halved, their
        // squares scaled by a power of two first.
        farthest = 0.0;
        for (std::int32_t k = 0; k < n; ++k) {
            farthest = std::max(farthest, std::fabs(values[k] / 2.0 - mean / 2.0));
        }
        int power = 0;
        std::frexp(farthest, &power);
        q = 0.0;
        for (std::int32_t k = 0; k < n; ++k) {
            const double d = std::ldexp(values[k] / 2.0 - mean / 2.0, -power);
            q = d * d + q;
        }
        s = std::ldexp(std::sqrt(q / (static_cast<double>(n) - 1.0)), power);
    }
    r.g = s > 0.0 ? farthest / s : 0.0;  // (equal values: none stands out)
    r.g_crit = grubbs_critical(n);
    r.outlier = r.g > r.g_crit;
    for (int decimals = 3; decimals <= 17; ++decimals) {
        r.g_text.size = 0;
        r.g_crit_text.size = 0;
        add_decimals(r.g_text, r.g, decimals);
        add_decimals(r.g_crit_text, r.g_crit, decimals);
        if (r.g_text.view() != r.g_crit_text.view() || r.g == r.g_crit) {
            break;
        }
    }
    add_as_printed(r.value_text, values[r.index - 1]);
    return r;
}
