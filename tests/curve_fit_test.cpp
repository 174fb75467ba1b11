// The fits beyond the straight line (linear_models.*, curve_fit.*): NIST's
// StRD linear problems for the line through the origin and the
// polynomials, York's line and the weighted fit on worked cases, and each
// bad input to its sentence. (The nonlinear NIST problems:
// nist_nls_test.cpp; the independent models: linear_models_check.py.)
#include "curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "linear_models.h"

namespace {

double digits_of(double q, double c) { return q == c ? 17.0 : -std::log10(std::fabs(q - c) / std::fabs(c)); }

std::vector<double> range(int from, int to) {
    std::vector<double> v;
    for (int i = from; i <= to; ++i) {
        v.push_back(i);
    }
    return v;
}

// Wampler1's y = 1 + x + x² + x³ + x⁴ + x⁵ and Wampler2's, 1 + 0.1·x + … +
// 10⁻⁵·x⁵, at x = 0 … 20; Wampler3 adds NIST's noise to Wampler1, Wampler4
// a hundred times it and Wampler5 ten thousand times.
std::vector<double> wampler(int which) {
    static constexpr double wampler3[] = {760,    -2042,  2111,    -1684,   3888,    1858,    11379,
                                          17560,  39287,  64382,   113159,  175108,  273291,  400186,
                                          581243, 811568, 1121004, 1506550, 2002767, 2611612, 3369180};
    std::vector<double> y;
    for (int x = 0; x <= 20; ++x) {
        double w1 = 0.0;
        double w2 = 0.0;
        for (int k = 5; k >= 0; --k) {
            w1 = w1 * x + 1.0;
            w2 = w2 * x + std::pow(10.0, -k);
        }
        const double noise = wampler3[x] - w1;
        const double scale[] = {0.0, 0.0, 1.0, 100.0, 10000.0};
        y.push_back(which == 2 ? w2 : w1 + scale[which - 1] * noise);
    }
    return y;
}

struct linear_case {
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
    int degree;
    bool origin;
    std::vector<double> b;   // by power, from the lowest
    std::vector<double> sd;  // zero where NIST certifies zero
    double s;                // the residual standard deviation (0: not checked)
};

std::vector<linear_case> nist_linear() {
    const std::vector<double> pontius_x = [] {
        std::vector<double> x;
        for (int round = 0; round < 2; ++round) {
            for (int i = 1; i <= 20; ++i) {
                x.push_back(150000.0 * i);
            }
        }
        return x;
    }();
    const std::vector<double> pontius_y = {.11019,  .21956,  .32949,  .43899,  .54803,  .65694,  .76562,  .87487,
                                           .98292,  1.09146, 1.20001, 1.30822, 1.41599, 1.52399, 1.63194, 1.73947,
                                           1.84646, 1.95392, 2.06128, 2.16844, .11052,  .22018,  .32939,  .43886,
                                           .54798,  .65739,  .76596,  .87474,  .98300,  1.09150, 1.20004, 1.30818,
                                           1.41613, 1.52408, 1.63159, 1.73965, 1.84696, 1.95445, 2.06177, 2.16829};
    const std::vector<double> ones(6, 1.0);
    const std::vector<double> zeros(6, 0.0);
    const std::vector<double> w3_sd = {2152.32624678170, 2363.55173469681, 779.343524331583,
                                       101.475507550350, 5.64566512170752, 0.112324854679312};
    std::vector<double> w4_sd, w5_sd;
    for (double v : w3_sd) {
        w4_sd.push_back(v * 100.0);
        w5_sd.push_back(v * 10000.0);
    }
    return {
        {"NoInt1",
         range(60, 70),
         range(130, 140),
         1,
         true,
         {2.07438016528926},
         {0.165289256198347E-01},
         3.56753034006338},
        {"NoInt2", {4, 5, 6}, {3, 4, 4}, 1, true, {0.727272727272727}, {0.420827318078432E-01}, 0.369274472937998},
        {"Pontius",
         pontius_x,
         pontius_y,
         2,
         false,
         {0.673565789473684E-03, 0.732059160401003E-06, -0.316081871345029E-14},
         {0.107938612033077E-03, 0.157817399981659E-09, 0.486652849992036E-16},
         0.0},
        {"Wampler1", range(0, 20), wampler(1), 5, false, ones, zeros, 0.0},
        {"Wampler2", range(0, 20), wampler(2), 5, false, {1.0, 0.1, 0.01, 0.001, 1e-4, 1e-5}, zeros, 0.0},
        {"Wampler3", range(0, 20), wampler(3), 5, false, ones, w3_sd, 2360.14502379268},
        {"Wampler4", range(0, 20), wampler(4), 5, false, ones, w4_sd, 236014.502379268},
        {"Wampler5", range(0, 20), wampler(5), 5, false, ones, w5_sd, 23601450.2379268},
    };
}

TEST(LinearModels, NistCertifiedValues) {
    static polynomial_fit fit;
    for (const linear_case& c : nist_linear()) {
        SCOPED_TRACE(c.name);
        fit_polynomial(c.x.data(), c.y.data(), nullptr, static_cast<int>(c.x.size()), c.degree, c.origin, fit);
        ASSERT_EQ(fit.fault.view(), "");
        double least_b = 17.0, least_sd = 17.0;
        for (std::size_t k = 0; k < c.b.size(); ++k) {
            const int power = static_cast<int>(k) + fit.lowest;
            least_b = std::min(least_b, digits_of(fit.b[power], c.b[k]));
            if (c.sd[k] == 0.0) {
                EXPECT_LE(fit.u[power], 1e-12 * std::fabs(c.b[k])) << power;
            } else {
                least_sd = std::min(least_sd, digits_of(fit.u[power], c.sd[k]));
            }
        }
        EXPECT_GE(least_b, 12.0);
        EXPECT_GE(least_sd, 12.0);
        if (c.s > 0.0) {
            EXPECT_GE(digits_of(fit.s, c.s), 12.0);
        }
        std::printf("%s: b %.1f digits, sd %.1f digits, s %.1f digits\n", c.name, least_b, least_sd,
                    c.s > 0.0 ? digits_of(fit.s, c.s) : 0.0);
    }
}

// The bad inputs of the nonlinear fit, one row each, and where it cannot
// give a result.
struct curve_fault_case {
    const char* formula;
    std::vector<std::string> symbols;
    std::vector<std::string> starts;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> u;  // empty: unweighted
    std::string_view fault;
};

TEST(CurveFit, Faults) {
    const std::vector<double> x = {1, 2, 3, 5, 7, 10};
    const std::vector<double> y = {109, 149, 149, 191, 213, 224};  // NIST's BoxBOD
    const std::vector<curve_fault_case> cases = {
        {"y = b1*x + b2",
         {"b1", "b2"},
         {"1", "1"},
         {1, 2},
         {3, 5},
         {},
         "拟合 2 个参数要有至少 3 个点，现在只有 2 个。"},
        {"y = b1*x", {"b1", "b2"}, {"1", "1"}, x, y, {}, "参数 b2 没有出现在公式里：请删除它，或把它写进公式。"},
        {"y = b1 + b2", {"b1", "b2"}, {"1", "1"}, x, y, {}, "公式里没有自变量 x：拟合要有一个随 x 变化的公式。"},
        {"y = b1*(1-exp(-b2*x))", {"b1", "b2"}, {"100", " "}, x, y, {}, "参数 b2 没有初值：请给出它的初值。"},
        {"y = b1*(1-exp(-b2*x))", {"b1", "b2"}, {"100", "0.5s"}, x, y, {}, "参数 b2 的初值“0.5s”不是一个数。"},
        {"y = b1*(1-exp(-b2*x))", {"b1", "b2"}, {"100", "1e999"}, x, y, {}, "参数 b2 的初值超出了双精度的范围。"},
        {"y = b1*(1-exp(-b2*x))",
         {"b1", "b2"},
         {"100", "0.5"},
         x,
         y,
         {1, 0, 1, 1, 1, 1},
         "第 2 个点的 u(y) 不是正数：加权拟合的权 1/u(y)² 要大于零。"},
        {"y = b1*(1-exp(-b2*x))",
         {"b1", "b2"},
         {"100", "0.5"},
         x,
         y,
         {1, 1, 1, -2, 1, 1},
         "第 4 个点的 u(y) 不是正数：加权拟合的权 1/u(y)² 要大于零。"},
        {"y = b1*exp(b2*x)",
         {"b1", "b2"},
         {"1", "300"},
         x,
         y,
         {},
         "在初值处，第 3 个点（x = 3）上，公式的值超出了双精度的范围。"},
        {"y = b1*(1-exp(-b2*x))",
         {"b1", "b2"},
         {"1e160", "0.5"},
         x,
         y,
         {},
         "在初值处，残差的平方和超出了双精度的范围。"},
        {"y = b1*ln(b2*x)",
         {"b1", "b2"},
         {"1", "-1"},
         x,
         y,
         {},
         "在初值处，第 1 个点（x = 1）上，公式第 8 个字符的 ln 的自变量不是正数。"},
        {"y = b1*b2*x",
         {"b1", "b2"},
         {"1", "2"},
         x,
         y,
         {},
         "在拟合的结果处，参数之间不独立（公式对各参数的导数线性相关）：定不出各参数的不确定度。"},
        {"y = b1*(1-exp(-b2*x))", {"b1", "x"}, {"1", "2"}, x, y, {}, "参数 x 与自变量同名。"},
        {"y = b1*(1-exp(-b1*x))", {"b1", "b1"}, {"1", "2"}, x, y, {}, "符号 b1 给了两个参数。"},
        {"y = b1*(1-exp(-b2*x)", {"b1", "b2"}, {"1", "2"}, x, y, {}, "公式第 8 个字符的“(”没有对应的“)”。"},
    };
    static curve_fit fit;
    for (const curve_fault_case& c : cases) {
        SCOPED_TRACE(c.formula);
        std::vector<curve_parameter> parameters;
        for (std::size_t k = 0; k < c.symbols.size(); ++k) {
            parameters.push_back({c.symbols[k], c.starts[k]});
        }
        fit_curve(c.formula, "x", parameters.data(), static_cast<int>(parameters.size()), c.x.data(), c.y.data(),
                  c.u.empty() ? nullptr : c.u.data(), static_cast<int>(c.x.size()), fit);
        EXPECT_EQ(fit.fault.view(), c.fault);
    }
}

// A formula linear in its parameters, fitted as any formula and as a
// polynomial, weighted: the same parameters, covariance and χ², and the
// χ² test's verdict.
TEST(CurveFit, WeightedAgreesWithPolynomial) {
    const std::vector<double> x = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0};
    const std::vector<double> y = {1.93, 2.41, 3.12, 3.96, 5.11, 6.38, 7.93, 9.61};
    const std::vector<double> u = {0.05, 0.05, 0.08, 0.08, 0.1, 0.1, 0.2, 0.2};
    static polynomial_fit line;
    fit_polynomial(x.data(), y.data(), u.data(), 8, 2, false, line);
    ASSERT_EQ(line.fault.view(), "");
    const curve_parameter parameters[] = {{"c", "0"}, {"b", "0"}, {"a", "0"}};
    static curve_fit fit;
    fit_curve("y = a*x^2 + b*x + c", "x", parameters, 3, x.data(), y.data(), u.data(), 8, fit);
    ASSERT_EQ(fit.fault.view(), "");
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(fit.value[k], line.b[k], 1e-12 * (1.0 + std::fabs(line.b[k])));
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(fit.covariance[k][j], line.covariance[k][j], 1e-10 * line.u[k] * line.u[j]);
        }
    }
    EXPECT_NEAR(fit.chi_square.chi_square, line.chi_square.chi_square, 1e-10 * line.chi_square.chi_square);
    EXPECT_NEAR(fit.chi_square.probability, line.chi_square.probability, 1e-10);
    EXPECT_EQ(fit.freedom, 5);
    EXPECT_EQ(fit.chi_square.verdict, line.chi_square.verdict);
}

// The χ² test's three verdicts at ν = 10 (χ² = 3.247 and 20.48 are its
// 2.5 % and 97.5 % points).
TEST(LinearModels, ChiSquareVerdicts) {
    EXPECT_EQ(chi_square_of(3.0, 10).verdict, chi_square_verdict::u_too_large);
    EXPECT_EQ(chi_square_of(3.5, 10).verdict, chi_square_verdict::consistent);
    EXPECT_EQ(chi_square_of(20.0, 10).verdict, chi_square_verdict::consistent);
    EXPECT_EQ(chi_square_of(21.0, 10).verdict, chi_square_verdict::u_too_small);
    EXPECT_NEAR(chi_square_of(10.0, 10).probability, 0.44049328506521257, 1e-15);
    EXPECT_EQ(chi_square_of(21.0, 10).verdict_text.view(),
              "χ² 偏大（超过它的概率不到 2.5 %）：所给的 u(y) 看来偏小，或者模型不合适。");
}

// The bad inputs of the linear models and York's line, one row each.
TEST(LinearModels, Faults) {
    static polynomial_fit fit;
    const double x[] = {1, 2, 3, 4};
    const double same[] = {2, 2, 2, 2};
    const double y[] = {1.1, 1.9, 3.2, 3.9};
    const double u[] = {0.1, 0.1, 0.0, 0.1};
    const double bad_x[] = {0.1, -0.1, 0.1, 0.1};
    fit_polynomial(x, y, nullptr, 4, 7, false, fit);
    EXPECT_EQ(fit.fault.view(), "多项式的次数要在 1 到 6 之间。");
    fit_polynomial(x, y, nullptr, 4, 3, false, fit);
    EXPECT_EQ(fit.fault.view(),
              "拟合 4 个参数要有至少 5 个点（点数等于参数个数时曲线正好穿过每个点，无法估计不确定度）。");
    fit_polynomial(same, y, nullptr, 4, 1, false, fit);
    EXPECT_EQ(fit.fault.view(), "x 的不同取值太少，定不出 2 个参数。");
    fit_polynomial(x, y, u, 4, 1, true, fit);
    EXPECT_EQ(fit.fault.view(), "第 3 个点的 u(y) 不是正数：加权拟合的权 1/u(y)² 要大于零。");
    static york_fit york;
    fit_york(x, y, bad_x, bad_x, 4, york);
    EXPECT_EQ(york.fault.view(), "第 2 个点的 u(y) 不是正数：加权拟合的权 1/u(y)² 要大于零。");
    fit_york(x, y, bad_x, u + 3, 1, york);
    EXPECT_EQ(york.fault.view(), "约克法拟合直线要有至少三个点。");
    const double u_y[] = {0.1, 0.1, 0.1, 0.1};
    fit_york(x, y, bad_x, u_y, 4, york);
    EXPECT_EQ(york.fault.view(), "第 2 个点的 u(x) 不是零或正数。");
    fit_york(same, y, u_y, u_y, 4, york);
    EXPECT_EQ(york.fault.view(), "所有的 x 都相等：不能拟合直线。");
}

// York's line through Pearson's data with York's weights (York 1966;
// York et al. 2004): a = 5.4799, b = −0.4805. (To every digit, and u(a),
// u(b), cov(a, b) and S, against mpmath: linear_models_check.py.)
TEST(LinearModels, YorkPearson) {
    const double x[] = {0.0, 0.9, 1.8, 2.6, 3.3, 4.4, 5.2, 6.1, 6.5, 7.4};
    const double y[] = {5.9, 5.4, 4.4, 4.6, 3.5, 3.7, 2.8, 2.8, 2.4, 1.5};
    const double w_x[] = {1000, 1000, 500, 800, 200, 80, 60, 20, 1.8, 1};
    const double w_y[] = {1, 1.8, 4, 8, 20, 20, 70, 70, 100, 500};
    double u_x[10], u_y[10];
    for (int i = 0; i < 10; ++i) {
        u_x[i] = 1.0 / std::sqrt(w_x[i]);
        u_y[i] = 1.0 / std::sqrt(w_y[i]);
    }
    static york_fit fit;
    fit_york(x, y, u_x, u_y, 10, fit);
    ASSERT_EQ(fit.fault.view(), "");
    EXPECT_NEAR(fit.a, 5.4799, 0.00005);
    EXPECT_NEAR(fit.b, -0.4805, 0.00005);
    EXPECT_EQ(fit.freedom, 8);
    std::printf("York: a %.10g b %.10g u_a %.6g u_b %.6g S %.6g, %d iterations\n", fit.a, fit.b, fit.u_a, fit.u_b,
                fit.chi_square.chi_square, fit.iterations);
}

}  // namespace
