// Double-double arithmetic for the fits' sums and residuals: a double
// carried with the error of its rounding, hi + lo with |lo| at most half an
// ulp of hi, by the error-free transformations (Knuth's two-sum, Dekker's
// product with Veltkamp's split), which need IEEE double rounded to nearest
// and no fused multiply-add, as every build of the program has. Some 106
// bits: a residual y − f(x) that is 10^-13 of y keeps its own digits.
#pragma once

#include <cmath>

struct dd {
    double hi = 0.0;
    double lo = 0.0;
};

inline dd two_sum(double a, double b) {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

inline dd quick_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

inline void veltkamp_split(double a, double& hi, double& lo) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    hi = c - (c - a);
    lo = a - hi;
}

inline dd two_product(double a, double b) {
    const double p = a * b;
    if (!std::isfinite(p)) {
        return {p, 0.0};
    }
    double a_hi, a_lo, b_hi, b_lo;
    veltkamp_split(a, a_hi, a_lo);
    veltkamp_split(b, b_hi, b_lo);
    return {p, ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo};
}

inline dd operator+(dd x, dd y) {
    dd s = two_sum(x.hi, y.hi);
    if (!std::isfinite(s.hi)) {
        return {s.hi, 0.0};
    }
    const dd t = two_sum(x.lo, y.lo);
    s.lo += t.hi;
    s = quick_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return quick_two_sum(s.hi, s.lo);
}

inline dd operator-(dd x) { return {-x.hi, -x.lo}; }
inline dd operator-(dd x, dd y) { return x + -y; }

inline dd operator*(dd x, dd y) {
    dd p = two_product(x.hi, y.hi);
    if (!std::isfinite(p.hi)) {
        return p;
    }
    p.lo += x.hi * y.lo + x.lo * y.hi;
    return quick_two_sum(p.hi, p.lo);
}

inline dd operator/(dd x, dd y) {
    const double q1 = x.hi / y.hi;
    if (!std::isfinite(q1)) {
        return {q1, 0.0};
    }
    dd r = x - dd{q1, 0.0} * y;
    const double q2 = r.hi / y.hi;
    r = r - dd{q2, 0.0} * y;
    const double q3 = r.hi / y.hi;
    return quick_two_sum(q1, q2) + dd{q3, 0.0};
}

inline dd dd_sqrt(dd x) {
    if (x.hi <= 0.0) {
        return {std::sqrt(x.hi), 0.0};
    }
    const double s = std::sqrt(x.hi);
    const dd r = x - two_product(s, s);
    return quick_two_sum(s, r.hi / (2.0 * s));
}

// e^x: x reduced by a multiple k of ln 2 and by 2^10, a Taylor series to
// 10^-35 there, squared back ten times as e^r − 1 (2u + u², which keeps
// its digits), then times 2^k.
inline dd dd_exp(dd x) {
    if (x.hi > 709.79) {
        return {1.0 / 0.0, 0.0};
    }
    if (x.hi < -745.2) {
        return {};
    }
    constexpr dd ln2{6.931471805599452862e-01, 2.319046813846299558e-17};
    const double k = std::nearbyint(x.hi / ln2.hi);
    dd r = x - ln2 * dd{k, 0.0};
    r = {r.hi * 0x1p-10, r.lo * 0x1p-10};
    dd term = r;
    dd sum = r;
    for (int i = 2; i <= 11; ++i) {
        term = term * r / dd{static_cast<double>(i), 0.0};
        sum = sum + term;
    }
    for (int i = 0; i < 10; ++i) {
        sum = dd{2.0 * sum.hi, 2.0 * sum.lo} + sum * sum;
    }
    sum = sum + dd{1.0, 0.0};
    const int e = static_cast<int>(k);
    return {std::ldexp(sum.hi, e), std::ldexp(sum.lo, e)};
}

// ln x (x > 0): the double's logarithm and one Newton step on e^y = x.
inline dd dd_log(dd x) {
    if (x.hi <= 0.0 || !std::isfinite(x.hi)) {
        return {std::log(x.hi), 0.0};
    }
    const dd y{std::log(x.hi), 0.0};
    return y + x * dd_exp(-y) - dd{1.0, 0.0};
}
