// Indirect measurement: the table of cases worked by hand (indirect_cases.tsv,
// which the page's tests give to the WebAssembly program in every browser
// engine too), the bounds of a formula's length and nesting, and the
// symbols a quantity may have.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "evaluation.h"
#include "far_line.h"
#include "formula.h"
#include "formula_code.h"
#include "given_quantity.h"
#include "indirect_cases.h"
#include "line_fit.h"
#include "monte_carlo.h"
#include "thermometer.h"

namespace {

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t to = text.find(at); to != std::string::npos; to = text.find(at, from)) {
        parts.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

// "d=20.022±0.01332 h=50.12±0.01633": symbols kept in names, which outlive
// the quantities pointing at them.
std::vector<quantity> quantities_of(const std::string& text, std::vector<std::string>& names) {
    std::vector<quantity> list;
    names.clear();
    const std::vector<std::string> parts = split(text, ' ');
    names.reserve(parts.size());
    for (const std::string& part : parts) {
        const std::size_t equals = part.find('=');
        const std::size_t plus_minus = part.find("±");
        names.push_back(part.substr(0, equals));
        list.push_back({names.back(), std::strtod(part.substr(equals + 1, plus_minus - equals - 1).c_str(), nullptr),
                        std::strtod(part.substr(plus_minus + 2).c_str(), nullptr)});
    }
    return list;
}

TEST(IndirectMeasurement, TheTableOfCasesWorkedByHand) {
    std::istringstream table(indirect_cases_tsv);
    static indirect_result r;
    int cases = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> f = split(line, '\t');
        ASSERT_EQ(f.size(), 12u) << line;
        SCOPED_TRACE(f[0]);
        std::vector<std::string> names;
        const std::vector<quantity> q = quantities_of(f[2], names);
        r = indirect_of(f[1], q.data(), static_cast<int>(q.size()), f[3] == "1");
        EXPECT_EQ(r.fault.view(), f[11] == "-" ? "" : f[11]);
        if (f[11] != "-") {
            continue;
        }
        EXPECT_EQ(r.value_text.view(), f[4]);
        const std::vector<std::string> c = split(f[5], ';');
        const std::vector<std::string> contribution = split(f[6], ';');
        const std::vector<std::string> share = split(f[7], ';');
        ASSERT_EQ(r.rows, static_cast<int>(c.size()));
        for (int k = 0; k < r.rows; ++k) {
            const auto at = static_cast<std::size_t>(k);
            EXPECT_EQ(r.row[k].c_text.view(), c[at]) << "row " << k;
            EXPECT_EQ(r.row[k].contribution_text.view(), contribution[at]) << "row " << k;
            if (share[at] != "*") {
                EXPECT_EQ(r.row[k].share_text.view(), share[at]) << "row " << k;
            }
        }
        EXPECT_EQ(r.u_c_text.view(), f[8]);
        EXPECT_EQ(r.relative_text.view(), f[9]);
        EXPECT_EQ(r.expression.view(), f[10]);
        ++cases;
    }
    EXPECT_GE(cases, 10);
}

// A formula's length and its nesting are bounded: no stack can overflow,
// and each bound is said.
TEST(IndirectMeasurement, LengthAndNestingAreBounded) {
    static indirect_result r;
    const quantity a[] = {{"a", 2.0, 0.1}};
    std::string longest = "a";
    while (longest.size() + 2 < formula_most_characters) {
        longest += "+a";
    }
    longest += std::string(formula_most_characters - longest.size(), ' ');
    r = indirect_of(longest, a, 1, false);
    EXPECT_EQ(r.fault.view(), "");
    r = indirect_of(longest + " ", a, 1, false);
    EXPECT_EQ(r.fault.view(), "公式太长：最多 500 个字符。");

    const std::string deepest = std::string(formula_most_depth, '(') + "a" + std::string(formula_most_depth, ')');
    r = indirect_of(deepest, a, 1, false);
    EXPECT_EQ(r.fault.view(), "");
    r = indirect_of("(" + deepest + ")", a, 1, false);
    EXPECT_EQ(r.fault.view(), "公式的括号套得太深：最多 32 层。");
    // Functions nest as parentheses do; a long run of unary minuses or of
    // powers needs no stack of its own.
    std::string calls = "a";
    for (int k = 0; k <= formula_most_depth; ++k) {
        calls = "abs(" + calls + ")";
    }
    r = indirect_of(calls, a, 1, false);
    EXPECT_EQ(r.fault.view(), "公式的括号套得太深：最多 32 层。");
    r = indirect_of(std::string(formula_most_characters - 2, '-') + "a", a, 1, false);
    EXPECT_EQ(r.fault.view(), "");
    EXPECT_EQ(r.value, 2.0);
    // Degrees after degrees: a step each, never more steps than characters.
    std::string degrees = "a";
    for (int k = 1; k < formula_most_characters; ++k) {
        degrees += "°";
    }
    r = indirect_of(degrees, a, 1, false);
    EXPECT_EQ(r.fault.view(), "");
}

// The coverage factor over the inputs: each quantity's own ν_eff (its Type
// A part's n − 1, its Type B part infinite), not truncated, then
// Welch–Satterthwaite over the contributions, truncated once (worked with
// mpmath: ν_d = 65.048, ν_h = 8.0001, ν_eff = 71.008; truncating each
// quantity's first would give 70).
TEST(IndirectMeasurement, CoverageOverItsInputs) {
    static indirect_result r;
    const quantity q[] = {{"d", 20.022, 0.01332, freedom_of_measured(0.01332, 0.006633, 5)},
                          {"h", 50.12, 0.01633, freedom_of_measured(0.01633, 0.011547, 3)}};
    EXPECT_NEAR(q[0].freedom, 65.0484, 1e-4);
    EXPECT_NEAR(q[1].freedom, 8.00015, 1e-5);
    r = indirect_of("V = pi*d^2*h/4", q, 2, false, coverage::student);
    EXPECT_EQ(r.coverage.freedom_text.view(), "71");
    EXPECT_EQ(r.coverage.k_text.view(), "1.994");
    EXPECT_EQ(r.coverage.expanded_text.view(), "43.10");
    EXPECT_EQ(r.expression.view(), "V = (1.578 ± 0.004) × 10⁴");
    EXPECT_EQ(r.coverage.clause.view(), "，k = 1.994");
    r = indirect_of("V = pi*d^2*h/4", q, 2, false, coverage::two);
    EXPECT_EQ(r.coverage.expanded_text.view(), "43.23");
    EXPECT_EQ(r.coverage.clause.view(), "，k = 2");
    // Quantities measured once, or with no Type A part: ν_eff infinite.
    const quantity once[] = {{"m", 123.45, 0.005774, freedom_of_measured(0.005774, std::nan(""), 1)}};
    r = indirect_of("2*m", once, 1, false, coverage::student);
    EXPECT_EQ(r.coverage.freedom_text.view(), "∞");
    EXPECT_EQ(r.coverage.k_text.view(), "1.960");
}

// A refractive index from two angles, five readings each, Δ 0.1°: each
// angle's ν_eff (20.83 and 45.72) enters as it is; Welch–Satterthwaite over
// the components gives 65.66, so 65 (truncating each angle's first: 64).
TEST(IndirectMeasurement, FreedomTruncatedOnce) {
    const double i_values[] = {44.9, 44.9, 45.1, 45.0, 44.8};
    const double r_values[] = {27.7, 27.9, 27.8, 27.7, 27.8};
    const auto angle = [](const char* symbol, const double* values) {
        const double mean = mean_of(5, values);
        const double u_type_a = type_a_uncertainty(5, values, mean);
        const double u = std::sqrt(u_type_a * u_type_a + 0.1 / std::sqrt(3.0) * (0.1 / std::sqrt(3.0)));
        return quantity{symbol, mean, u, freedom_of_measured(u, u_type_a, 5)};
    };
    const quantity q[] = {angle("i", i_values), angle("r", r_values)};
    EXPECT_NEAR(q[0].freedom, 20.83, 0.01);
    EXPECT_NEAR(q[1].freedom, 45.72, 0.01);
    static indirect_result result;
    result = indirect_of("n = sin(i°)/sin(r°)", q, 2, false, coverage::student);
    EXPECT_EQ(result.coverage.freedom_text.view(), "65");
}

TEST(IndirectMeasurement, Symbols) {
    const struct {
        const char* text;
        const char* why;  // empty: a symbol
    } cases[] = {
        {"d", ""},
        {"θ1", ""},
        {"m_0", ""},
        {"_x", ""},
        {"λ", ""},
        {"", "符号是空的。"},
        {"1a", "符号“1a”要以字母（也可以是希腊字母）或 _ 开头。"},
        {"d-1", "符号“d-1”只能由字母、数字和 _ 组成。"},
        {"d 1", "符号“d 1”只能由字母、数字和 _ 组成。"},
        {"sin", "符号不能是函数或常数的名字：sin 是函数。"},
        {"pi", "符号不能是函数或常数的名字：pi 是常数。"},
        {"π", "符号不能是函数或常数的名字：π 是常数。"},
        {"e", "符号不能是函数或常数的名字：e 是常数。"},
        {"abcdefghijklmnopq", "符号太长：最多 16 个字符。"},
        {"µ", ""},
        // An invisible character is named, not quoted back as if the
        // symbol were valid.
        {"d\u00a0", "符号“d\u00a0”（含不可见字符 U+00A0）只能由字母、数字和 _ 组成。"},
        {"\ufeffd", "符号“\ufeffd”（含不可见字符 U+FEFF）要以字母（也可以是希腊字母）或 _ 开头。"},
        {"d\u200b\u200c\u200d\u2060\u200b",
         "符号“d\u200b\u200c\u200d\u2060\u200b”（含不可见字符 U+200B、U+200C、U+200D、"
         "U+2060）只能由字母、数字和 _ 组成。"},
        {"d\v\u3000\u00ad\u180e\U000e0001\u2028",
         "符号“d\v\u3000\u00ad\u180e\U000e0001\u2028”（含不可见字符 U+000B、"
         "U+3000、U+00AD、U+180E、U+E0001 等）只能由字母、数字和 _ 组成。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const lab_text why = check_symbol(c.text);
        EXPECT_EQ(why.view(), c.why);
    }
}

// The poles and the zeros that the rounding of an angle hides (90° in
// radians is 6.1e-17 short of π/2), the same in each of the formula's runs:
// at the means, for each derivative, and at the Monte Carlo method's
// draws, where such a draw is one at which the formula has no value (here
// every draw, θ being measured once with no limit of error).
TEST(IndirectMeasurement, PolesInEveryRun) {
    const std::string_view pole =
        "在各量的平均值处，公式第 1 个字符的 tan 的自变量是 π/2（90°）的奇数倍：tan 在那里没有定义。";
    const std::string_view zero = "在各量的平均值处，公式第 2 个字符的“/”除以零。";
    const struct {
        const char* formula;
        double theta;
        std::string_view fault;
    } cases[] = {{"tan(θ°) + a", 90.0, pole},
                 {"a/cos(θ°)", 90.0, zero},
                 {"a/sin(θ°)", -180.0, zero},
                 {"a/tan(θ°)", 540.0, zero}};
    static formula_code p;
    static std::vector<double> values(trials_in_a_block);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        const quantity q[] = {{"θ", c.theta, 0.1}, {"a", 1.0, 0.1}};
        lab_text fault;
        ASSERT_TRUE(parse_formula(c.formula, q, 2, p, fault));
        const double at[] = {c.theta, 1.0};
        for (const int seed : {-1, 0, 1}) {
            fault.size = 0;
            run_dual(p, at, seed, fault);
            EXPECT_EQ(fault.view(), c.fault) << "seed " << seed;
        }
        const draw_input in[] = {{draw_kind::once, c.theta}, {draw_kind::readings, 1.0, 0.1, 10.0}};
        monte_carlo_result r;
        monte_carlo(p, in, 2, 936, values.data(), trials_in_a_block, r);
        EXPECT_EQ(r.fault.view(), "在各量的分布中抽样时，公式几乎总是没有定义（例如负数开方）：无法用蒙特卡洛法计算。");
        EXPECT_EQ(r.trials, 0);
    }
}

// The micro sign (U+00B5) and the Greek mu (U+03BC) are one symbol: a
// quantity named with one is the formula's with the other; the formula's
// faults name an invisible character (a no-break space pasted from a
// document), as the fit's do for a line of pairs.
TEST(IndirectMeasurement, CharactersThatLookAlike) {
    static indirect_result r;
    const quantity micro[] = {{"\u00b5", 0.25, 0.01}, {"m\u00b5", 2.0, 0.1}};
    r = indirect_of("F = 2*\u03bc*m\u03bc", micro, 2, false);
    EXPECT_EQ(r.fault.view(), "");
    EXPECT_EQ(r.value_text.view(), "1");
    const quantity greek[] = {{"\u03bc", 0.25, 0.01}};
    r = indirect_of("\u00b5*2", greek, 1, false);
    EXPECT_EQ(r.fault.view(), "");
    const quantity both[] = {{"\u03bc", 0.25, 0.01}, {"\u00b5", 0.5, 0.01}};
    r = indirect_of("\u03bc*2", both, 2, false);
    EXPECT_EQ(r.fault.view(), "符号 \u03bc 给了两个量：请删除其中一个，或给它另起一个符号。");
    const quantity mu_0[] = {{"\u03bc0", 0.25, 0.01}};
    r = indirect_of("\u03bc*2", mu_0, 1, false);
    EXPECT_NE(r.fault.view(), "");

    const quantity d[] = {{"d", 2.0, 0.1}};
    r = indirect_of("d\u00a0*2", d, 1, false);
    EXPECT_EQ(r.fault.view(), "公式第 2 个字符“\u00a0”（含不可见字符 U+00A0）不能用在公式里。");
    r = indirect_of("2\u200bd", d, 1, false);
    EXPECT_EQ(r.fault.view(), "公式第 2 个字符“\u200b”（含不可见字符 U+200B）不能用在公式里。");
    r = indirect_of("2*d", d, 1, false);
    EXPECT_EQ(r.fault.view(), "");

    static line_fit fit;
    fit_line("1 2\n2\u00a04\n3 6\n", "", false, coverage::standard, fit);
    EXPECT_EQ(fit.fault.view(),
              "第 2 行不是两个数（x 和 y，用空格、制表符或逗号隔开）：“2\u00a04”（含不可见字符 U+00A0）。");
    fit_line("1 2\n2 x\n", "", false, coverage::standard, fit);
    EXPECT_EQ(fit.fault.view(), "第 2 行不是两个数（x 和 y，用空格、制表符或逗号隔开）：“2 x”。");
}

}  // namespace

// A fitted line's intercept and slope in one formula: their covariance
// enters u_C (GUM 5.2.2), as a row of its own. GUM H.3's thermometer: the
// correction at 30 °C from the line through its eleven readings has u =
// 0.0041 °C with the covariance, several times that without it; ν_eff is
// undefined for correlated inputs.
TEST(IndirectMeasurement, CorrelatedInputs) {
    static line_fit fit;
    fit_line(thermometer_pairs(), "", false, coverage::standard, fit);
    ASSERT_EQ(fit.fault.view(), "");
    quantity q[] = {{"a", fit.a, fit.u_a, fit.freedom, 1, fit.cov_ab},
                    {"b", fit.b, fit.u_b, fit.freedom, 0, fit.cov_ab}};
    static indirect_result r;
    r = indirect_of("a + b*30", q, 2, false, coverage::standard);
    EXPECT_EQ(r.value_text.view(), "-0.149377");
    EXPECT_EQ(r.u_c_text.view(), "0.004139");
    ASSERT_EQ(r.covariance_rows, 1);
    EXPECT_EQ(r.covariance[0].first, 0);
    EXPECT_EQ(r.covariance[0].second, 1);
    EXPECT_TRUE(r.covariance[0].term < 0.0);
    EXPECT_EQ(r.expression.view(), "y = (-0.149 ± 0.004)");
    r = indirect_of("a + b*30", q, 2, false, coverage::student);
    EXPECT_TRUE(r.freedom_undefined);
    EXPECT_EQ(r.expression.view(), "");
    // Named by one of the two only: the same.
    q[1].partner = -1;
    r = indirect_of("a + b*30", q, 2, false, coverage::standard);
    EXPECT_EQ(r.covariance_rows, 1);
    EXPECT_EQ(r.u_c_text.view(), "0.004139");
    // Without the covariance: several times larger.
    q[0].partner = q[1].partner = -1;
    r = indirect_of("a + b*30", q, 2, false, coverage::standard);
    EXPECT_EQ(r.covariance_rows, 0);
    EXPECT_GT(r.u_c, 5 * 0.004139);
    EXPECT_FALSE(r.freedom_undefined);
}

// ν_eff of y = 2·g, g of three readings with u_A = u_B (2.5000 2.5184
// 2.4816, Δ 0.0184): exactly 8, which its double misses by 4·10⁻¹³; the
// quantity as the page gives it (its precision from its readings).
TEST(IndirectMeasurement, FreedomThatIsWholeExactly) {
    const double values[] = {2.5000, 2.5184, 2.4816};
    const double mean = mean_of(3, values);
    const double u_type_a = type_a_uncertainty(3, values, mean);
    const double u_type_b = 0.0184 / std::sqrt(3.0);
    const given_quantity given[] = {{"g", mean, std::sqrt(u_type_a * u_type_a + u_type_b * u_type_b), u_type_a, 3.0,
                                     std::nan(""), "", 0.0, "0.0184", std::nan(""), std::nan("")}};
    quantity q[1];
    ASSERT_EQ(quantities_of(given, 1, q), 1);
    EXPECT_LT(q[0].freedom, 8.0);
    static indirect_result r;
    r = indirect_of("y = 2*g", q, 1, false, coverage::student);
    EXPECT_EQ(r.coverage.freedom_text.view(), "8");
    EXPECT_EQ(r.coverage.k_text.view(), "2.306");
    EXPECT_EQ(r.expression.view(), "y = (5.00 ± 0.07)");
}

// A fitted line far from zero (x near 3·10⁶ a hundredth apart, as a length
// in μm or a frequency in Hz may be): y₀ = a + b·x₀ with a and b as the
// page keeps them, the intercept with its line's x̄ and u(ȳ), has u =
// s·√(1/n + (x₀ − x̄)²/Sxx); through a and b with their covariance alone,
// the three terms, each some 10¹⁶ times u², cancel in doubles to a u that
// is percents off, or zero.
TEST(IndirectMeasurement, AFitFarFromZero) {
    static line_fit fit;
    fit_line(far_line_pairs, "", false, coverage::standard, fit);
    ASSERT_EQ(fit.fault.view(), "");
    const double nan = std::nan("");
    given_quantity given[2];
    fitted_pair(fit, "a", "b", given);
    quantity q[2];
    quantities_of(given, 2, q);
    double sxx = 0.0;
    for (int i = 0; i < fit.n; ++i) {
        sxx += (fit.x[i] - fit.x_mean) * (fit.x[i] - fit.x_mean);
    }
    const auto exact_u = [&](double x0) {
        return fit.s * std::sqrt(1.0 / fit.n + (x0 - fit.x_mean) * (x0 - fit.x_mean) / sxx);
    };
    static indirect_result r;
    for (const char* x0 : {"3000000.045", "3000000.2", "2999999.9"}) {
        SCOPED_TRACE(x0);
        r = indirect_of(std::string("y0 = a + b*") + x0, q, 2, false, coverage::standard);
        ASSERT_EQ(r.fault.view(), "");
        const double want = exact_u(std::strtod(x0, nullptr));
        EXPECT_NEAR(r.u_c, want, 1e-9 * want);
        ASSERT_EQ(r.covariance_rows, 1);
        EXPECT_TRUE(r.covariance_cancels);
    }
    // Without the line's centre (as an earlier version of the page kept
    // them), the covariance's way: percents off.
    given[0].fit_x_mean = given[0].fit_u_y_mean = nan;
    quantities_of(given, 2, q);
    r = indirect_of("y0 = a + b*3000000.045", q, 2, false, coverage::standard);
    EXPECT_GT(std::fabs(r.u_c - exact_u(3000000.045)), 0.01 * exact_u(3000000.045));
}

// A pair whose covariance is the product of their u's, typed to its
// decimals (0.0047 = 0.01 × 0.47): cov/(u_a·u_b) is 1.0000000000000002 in
// doubles, and their correlation ±1, no more; u_C is then u_a + u_b or
// |u_a − u_b|, as by hand, and never not-a-number.
TEST(IndirectMeasurement, ACorrelationOfOneBeyondOneByRounding) {
    ASSERT_GT(0.0047 / 0.01 / 0.47, 1.0);  // (the rounding this is about)
    EXPECT_EQ(correlation_of(0.0047, 0.01, 0.47), 1.0);
    EXPECT_EQ(correlation_of(-0.0047, 0.01, 0.47), -1.0);
    const struct {
        const char* formula;
        double covariance;
        const char* u_c;
        const char* share;  // the covariance's term's share of u_C²
    } cases[] = {
        {"a + b", 0.0047, "0.48", "4.08"},
        {"a - b", 0.0047, "0.4600", "-4.44"},
        {"a + b", -0.0047, "0.4600", "-4.44"},
        {"a - b", -0.0047, "0.48", "4.08"},
    };
    const double inf = std::numeric_limits<double>::infinity();
    static indirect_result r;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.formula) + (c.covariance > 0.0 ? ", ρ = 1" : ", ρ = −1"));
        const quantity q[] = {{"a", 1.0, 0.01, inf, 1, c.covariance}, {"b", 2.0, 0.47, inf, 0, c.covariance}};
        r = indirect_of(c.formula, q, 2, false, coverage::standard);
        ASSERT_EQ(r.fault.view(), "");
        EXPECT_TRUE(std::isfinite(r.u_c));
        EXPECT_EQ(r.u_c_text.view(), c.u_c);
        ASSERT_EQ(r.covariance_rows, 1);
        EXPECT_EQ(r.covariance[0].share_text.view(), c.share);
    }
}
