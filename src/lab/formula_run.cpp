#include <cmath>
#include <numbers>

#include "formula_code.h"

namespace {

// f'(a) times a's derivative; nothing when a has none (so that an infinite
// f'(a) of a constant argument is no fault).
double chain(double f_prime, double d) { return d == 0.0 ? 0.0 : f_prime * d; }

// The rounding an angle carries: 2^-52 of it (one to two ulps), the unit
// roundoff of its own rounding and as much again for the steps that made
// it (θ° is θ·(π/180), two roundings; θ*pi/180 three). A zero of sin, cos
// or tan, or a pole of tan, within it is taken as where the angle is: 90°
// in radians is 6.1e-17 short of π/2, its cosine the 6.1e-17 (which a
// division would turn into 1.6e16), not the zero it is. (Measured: every
// k·90° to ±18000°, written θ°, θ*pi/180, θ/180*pi or 2*pi*θ/360, is taken
// so; an angle beyond its rounding keeps the C library's values, bit for
// bit.)
double rounding_of(double v) { return std::fabs(v) * 0x1p-52; }

// sin v, and cos v: zero where v lies within its rounding of one of their
// zeros (sin 180°, cos 90°), the zero itself; elsewhere the C library's.
double sin_of(double v) {
    const double s = std::sin(v);
    const double h = rounding_of(v);
    return std::fabs(s) < h && std::fabs(s) < h * std::fabs(std::cos(v)) ? 0.0 : s;
}

double cos_of(double v) {
    const double c = std::cos(v);
    const double h = rounding_of(v);
    return std::fabs(c) < h && std::fabs(c) < h * std::fabs(std::sin(v)) ? 0.0 : c;
}

// 273.15 as a double (273.1499999999999772626…) and what it lacks of the
// decimal: hi + lo is 273.15 to some 10^-30.
constexpr double celsius_hi = 273.15;
constexpr double celsius_lo = 2.2737367544323207e-14;

// v + kelvins × 273.15, the sum compensated (each step's rounding error
// and lo kept apart and added once): within an ulp of the exact sum.
double with_kelvins(double v, int kelvins) {
    const double sign = kelvins < 0 ? -1.0 : 1.0;
    double sum = v;
    double lost = 0.0;
    for (int k = 0; k < kelvins * static_cast<int>(sign); ++k) {
        const double add = sign * celsius_hi;
        const double s = sum + add;
        const double back = s - sum;
        lost += (sum - (s - back)) + (add - back) + sign * celsius_lo;
        sum = s;
    }
    return sum + lost;
}

// a with its offsets in kelvin taken into its value.
void settle(dual& a) {
    if (a.kelvins != 0) {
        a.v = with_kelvins(a.v, a.kelvins);
        a.kelvins = 0;
        a.absolute = true;
    }
}

// The short way round from a to b, in radians: in [−π, π].
double short_way(double a, double b) {
    constexpr double turn = 2.0 * std::numbers::pi;
    double d = std::fmod(b - a, turn);
    if (d > std::numbers::pi) {
        d -= turn;
    } else if (d < -std::numbers::pi) {
        d += turn;
    }
    return d;
}

void add_at_means(lab_text& fault, int at, std::string_view what) {
    fault.add("在各量的平均值处，");
    add_place(fault, at);
    fault.add(what);
}

}  // namespace

dual run_dual(const formula_code& p, const double* at, int seed, lab_text& fault) {
    static dual stack[formula_most_characters + 1];
    int depth = 0;
    bool uses_celsius = false;
    for (int s = 0; s < p.count; ++s) {
        const step& x = p.steps[s];
        if (x.code == op::number) {
            stack[depth++] = {x.value, 0.0, false};
            continue;
        }
        if (x.code == op::quantity) {
            // (In SI units: a value in °C keeps its 273.15 K apart.)
            const double scale = p.scale[x.index];
            stack[depth++] = {at[x.index] * scale, x.index == seed ? scale : 0.0, true, p.celsius[x.index] ? 1 : 0};
            uses_celsius = uses_celsius || p.celsius[x.index];
            continue;
        }
        // The operands: a, whose place takes the result, and b (none for
        // the unary steps).
        const bool unary = x.code == op::negate || x.code == op::degrees ||
                           (x.code == op::call && x.f != function::adiff) || x.code == op::power_of;
        dual b = unary ? dual{0.0, 0.0, false} : stack[--depth];
        dual& a = stack[depth - 1];
        const bool varies = a.varies || b.varies;
        if (x.code == op::add || x.code == op::subtract) {
            // (The offsets in kelvin apart: t₁ − t₂ is exact where it is.)
            const int kelvins = x.code == op::add ? a.kelvins + b.kelvins : a.kelvins - b.kelvins;
            const bool absolute = a.absolute || b.absolute;
            a = x.code == op::add ? dual{a.v + b.v, a.d + b.d, varies} : dual{a.v - b.v, a.d - b.d, varies};
            a.kelvins = kelvins;
            a.absolute = absolute;
            continue;
        }
        if (x.code == op::negate) {
            a = {-a.v, -a.d, a.varies, -a.kelvins, a.absolute};
            continue;
        }
        settle(a);
        settle(b);
        const bool absolute = a.absolute || b.absolute;
        switch (x.code) {
            case op::multiply:
                a = {a.v * b.v, a.d * b.v + a.v * b.d, varies};
                break;
            case op::divide: {
                if (b.v == 0.0) {
                    add_at_means(fault, x.at, "的“/”除以零。");
                    return {};
                }
                const double q = a.v / b.v;
                a = {q, (a.d - q * b.d) / b.v, varies};
                break;
            }
            case op::degrees: {
                constexpr double radians_per_degree = std::numbers::pi / 180.0;
                a = {a.v * radians_per_degree, a.d * radians_per_degree, a.varies};
                break;
            }
            case op::power:
            case op::power_of: {
                const double n = x.code == op::power_of ? x.value : b.v;
                if (a.v == 0.0 && n < 0.0) {
                    add_at_means(fault, x.at, "的乘方是零的负数次幂（除以零）。");
                    return {};
                }
                if (a.v < 0.0 && n != std::trunc(n)) {
                    add_at_means(fault, x.at, "的乘方是负数的非整数次幂。");
                    return {};
                }
                if (b.varies && a.v <= 0.0) {
                    add_at_means(fault, x.at, "的乘方，指数里有量，底数却不是正数。");
                    return {};
                }
                const double v = std::pow(a.v, n);
                double d = n == 0.0 ? 0.0 : chain(n * std::pow(a.v, n - 1.0), a.d);
                if (b.d != 0.0) {
                    d = d + v * std::log(a.v) * b.d;
                }
                a = {v, d, varies};
                break;
            }
            case op::call: {
                const double v = a.v;
                const auto outside = [&](std::string_view why) {
                    add_at_means(fault, x.at, "的 ");
                    fault.add(function_names[static_cast<int>(x.f)]);
                    fault.add(why);
                };
                switch (x.f) {
                    case function::sqrt:
                        if (v < 0.0) {
                            outside(" 的自变量是负数。");
                            return {};
                        }
                        a = {std::sqrt(v), chain(0.5 / std::sqrt(v), a.d), a.varies};
                        break;
                    case function::sin:
                        a = {sin_of(v), chain(cos_of(v), a.d), a.varies};
                        break;
                    case function::cos:
                        a = {cos_of(v), chain(-sin_of(v), a.d), a.varies};
                        break;
                    case function::tan: {
                        // (Its pole within v's rounding h: |cot v| < h, so
                        // |tan v| > 1/h; its zero: |tan v| < h.)
                        const double t = std::tan(v);
                        const double h = rounding_of(v);
                        if (std::fabs(t) * h > 1.0) {
                            outside(" 的自变量是 π/2（90°）的奇数倍：tan 在那里没有定义。");
                            return {};
                        }
                        const double c = std::cos(v);
                        a = {std::fabs(t) < h ? 0.0 : t, chain(1.0 / (c * c), a.d), a.varies};
                        break;
                    }
                    case function::asin:
                    case function::acos: {
                        if (v < -1.0 || v > 1.0) {
                            outside(" 的自变量超出了 −1 到 1。");
                            return {};
                        }
                        const double r = 1.0 / std::sqrt(1.0 - v * v);
                        a = x.f == function::asin ? dual{std::asin(v), chain(r, a.d), a.varies}
                                                  : dual{std::acos(v), chain(-r, a.d), a.varies};
                        break;
                    }
                    case function::atan:
                        a = {std::atan(v), chain(1.0 / (1.0 + v * v), a.d), a.varies};
                        break;
                    case function::ln:
                    case function::lg:
                        if (v <= 0.0) {
                            outside(" 的自变量不是正数。");
                            return {};
                        }
                        a = x.f == function::ln
                                ? dual{std::log(v), chain(1.0 / v, a.d), a.varies}
                                : dual{std::log10(v), chain(1.0 / (v * std::numbers::ln10), a.d), a.varies};
                        break;
                    case function::exp: {
                        const double e = std::exp(v);
                        a = {e, chain(e, a.d), a.varies};
                        break;
                    }
                    case function::abs:
                        if (v == 0.0 && a.varies) {
                            outside(" 的自变量是零：abs 在零处不可导。");
                            return {};
                        }
                        a = {std::fabs(v), chain(v < 0.0 ? -1.0 : 1.0, a.d), a.varies};
                        break;
                    case function::adiff: {
                        // |b − a| the short way, ±1 its derivatives by the
                        // sign of the short way's difference.
                        const double w = short_way(v, b.v);
                        if (w == 0.0 && varies) {
                            outside(" 的两个角相等：adiff 在那里不可导。");
                            return {};
                        }
                        const double sign = w < 0.0 ? -1.0 : 1.0;
                        a = {std::fabs(w), sign * (b.d - a.d), varies};
                        break;
                    }
                }
                break;
            }
            default:
                break;
        }
        a.absolute = absolute;
    }
    // In the unit the value is shown in. In °C: a temperature less its
    // 273.15 K; a difference of temperatures in °C (their offsets gone,
    // none taken into the value) as it is, a difference in K being one in °C.
    dual y = stack[0];
    if (p.result_celsius && !(y.kelvins == 0 && !y.absolute && uses_celsius)) {
        --y.kelvins;
    }
    settle(y);
    if (p.result_scale != 1.0) {
        y.v /= p.result_scale;
        y.d /= p.result_scale;
    }
    return y;
}
