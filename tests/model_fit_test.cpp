// The fit by model (model_fit.*): every bad input said in its words and
// nothing else given; the straight line unweighted as line_fit gives it,
// figure for figure; NIST's certified problems through the texts a student
// types (数据 from the file's data, 拟合公式 from its model, 初值 from a
// start); the parameters' names and texts of each model. The figures
// themselves are held to mpmath by model_fit_check.py.
#include "model_fit.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "nist_files.h"
#include "nist_problem.h"
#include "thermometer.h"

namespace {

model_fit& kept() {
    static model_fit f;
    return f;
}

struct fault_case {
    const char* what;
    model_kind model;
    double degree;
    weighting weights;
    const char* data;
    const char* formula;
    const char* starts;
    const char* fault;
};

const char* const line5 = "1 2.1\n2 3.9\n3 6.2\n4 7.8\n5 10.1\n";

const fault_case fault_cases[] = {
    {"fewer points than a polynomial's parameters", model_kind::polynomial, 3, weighting::none, "1 1\n2 4\n3 9\n4 16\n",
     "", "", "拟合 4 个参数要有至少 5 个点（点数等于参数个数时曲线正好穿过每个点，无法估计不确定度）。"},
    {"one point through the origin", model_kind::origin, 0, weighting::none, "1 2\n", "", "",
     "拟合 1 个参数要有至少 2 个点（点数等于参数个数时曲线正好穿过每个点，无法估计不确定度）。"},
    {"two points for the line", model_kind::line, 0, weighting::none, "1 2\n2 4\n", "", "",
     "直线拟合要有至少三个点（两个点总在一条直线上，无法估计不确定度）。"},
    {"two points for the weighted line", model_kind::line, 0, weighting::u_y, "1 2 0.1\n2 4 0.1\n", "", "",
     "拟合 2 个参数要有至少 3 个点（点数等于参数个数时曲线正好穿过每个点，无法估计不确定度）。"},
    {"two points for a formula of two", model_kind::formula, 0, weighting::none, "1 2\n2 4\n", "y = b1*exp(b2*x)",
     "b1 = 1, b2 = 0.5", "拟合 2 个参数要有至少 3 个点，现在只有 2 个。"},
    {"no data for York", model_kind::line, 0, weighting::u_x_u_y, "", "", "", "约克法拟合直线要有至少三个点。"},
    {"a parameter the formula does not use", model_kind::formula, 0, weighting::none, line5, "y = b1*exp(b2*x)",
     "b1 = 1, b2 = 0.5, b3 = 2", "参数 b3 没有出现在公式里：请删除它，或把它写进公式。"},
    {"a formula without x", model_kind::formula, 0, weighting::none, line5, "y = b1 + b2", "b1 = 1, b2 = 2",
     "公式里没有自变量 x：拟合要有一个随 x 变化的公式。"},
    {"a parameter without a starting value", model_kind::formula, 0, weighting::none, line5, "y = b1*exp(b2*x)",
     "b1 = 1", "公式里的 b2 既不是自变量 x，也没有初值：它若是参数，请在初值里给出它，例如 b2 = 1。"},
    {"X for x", model_kind::formula, 0, weighting::none, line5, "y = b1*X", "b1 = 1",
     "公式里的 X 既不是自变量 x，也没有初值：它若是参数，请在初值里给出它，例如 X = 1。"},
    {"a starting value that is no number", model_kind::formula, 0, weighting::none, line5, "y = b1*x", "b1 = abc",
     "参数 b1 的初值“abc”不是一个数。"},
    {"a starting value left out", model_kind::formula, 0, weighting::none, line5, "y = b1*x",
     "b1 = ", "参数 b1 没有初值：请给出它的初值。"},
    {"a starting value beyond the doubles", model_kind::formula, 0, weighting::none, line5, "y = b1*x", "b1 = 1e999",
     "参数 b1 的初值超出了双精度的范围。"},
    {"a starting value without its name", model_kind::formula, 0, weighting::none, line5, "y = b1*x", "b1 500",
     "初值“b1 500”不是“参数 = 数值”的形式，例如 b1 = 500。"},
    {"a starting value given twice", model_kind::formula, 0, weighting::none, line5, "y = b1*x", "b1 = 1；b1 = 2",
     "参数 b1 的初值给了两次。"},
    {"a parameter named as no symbol can be", model_kind::formula, 0, weighting::none, line5, "y = b1*x", "sin = 1",
     "初值里的参数名不能用：符号不能是函数或常数的名字：sin 是函数。"},
    {"no starting values, no parameters", model_kind::formula, 0, weighting::none, line5, "y = 2*x", "",
     "初值是空的：请给出公式里每个参数的初值，例如 b1 = 500, b2 = 1e-4。"},
    {"no formula", model_kind::formula, 0, weighting::none, line5, " ", "b1 = 1",
     "拟合公式是空的：请写出要拟合的公式，例如 y = b1*(1-exp(-b2*x))。"},
    {"the formula's own fault", model_kind::formula, 0, weighting::none, line5, "y = b1*x +", "b1 = 1",
     "公式在末尾缺少一个数或量。"},
    {"a weight of zero", model_kind::line, 0, weighting::u_y, "1 2 0.1\n\n2 4 0\n3 6 0.1\n", "", "",
     "第 3 行的 u(y) 不是正数：加权拟合的权 1/u(y)² 要大于零。"},
    {"a negative weight", model_kind::formula, 0, weighting::u_y, "1 2 0.1\n2 4 -0.1\n3 6 0.1\n", "y = b1*x", "b1 = 1",
     "第 2 行的 u(y) 不是正数：加权拟合的权 1/u(y)² 要大于零。"},
    {"a negative u(x)", model_kind::line, 0, weighting::u_x_u_y, "1 2 0.1 0.1\n2 4 0.1 -0.1\n3 6 0.1 0\n", "", "",
     "第 2 行的 u(x) 是负数：u(x) 要是零或正数。"},
    {"a sum of squares beyond the doubles at the start", model_kind::formula, 0, weighting::none, "1 1\n2 2\n3 3\n",
     "y = b1*x", "b1 = 1e200", "在初值处，残差的平方和超出了双精度的范围。"},
    {"an overflow during the iterations", model_kind::formula, 0, weighting::none,
     "1 1000000002\n2 1000000004\n3 1000000006.1\n4 1000000008\n", "y = b1*x + 1e-300*exp(b2)", "b1 = 2, b2 = 700",
     "迭代中，第 1 个点（x = 1）上，公式的值超出了双精度的范围。"},
    {"York for the line through the origin", model_kind::origin, 0, weighting::u_x_u_y, "1 2 0.1 0.1\n", "", "",
     "按 u(x) 和 u(y) 加权（约克法）只用于直线 y = a + b·x：其他模型请按 u(y) 加权，或不加权。"},
    {"York for a polynomial", model_kind::polynomial, 2, weighting::u_x_u_y, "", "", "",
     "按 u(x) 和 u(y) 加权（约克法）只用于直线 y = a + b·x：其他模型请按 u(y) 加权，或不加权。"},
    {"York for a formula", model_kind::formula, 0, weighting::u_x_u_y, "", "y = b1*x", "b1 = 1",
     "按 u(x) 和 u(y) 加权（约克法）只用于直线 y = a + b·x：其他模型请按 u(y) 加权，或不加权。"},
    {"degree 0", model_kind::polynomial, 0, weighting::none, line5, "", "", "多项式的次数要是 1 到 6 之间的整数。"},
    {"degree 7", model_kind::polynomial, 7, weighting::none, line5, "", "", "多项式的次数要是 1 到 6 之间的整数。"},
    {"degree 2.5", model_kind::polynomial, 2.5, weighting::none, line5, "", "", "多项式的次数要是 1 到 6 之间的整数。"},
    {"degree not a number", model_kind::polynomial, NAN, weighting::none, line5, "", "",
     "多项式的次数要是 1 到 6 之间的整数。"},
    {"a line short of u(y)", model_kind::polynomial, 1, weighting::u_y, "1 2 0.1\n2 4\n", "", "",
     "第 2 行不是三个数（x、y 和 u(y)，用空格、制表符或逗号隔开）：“2 4”。"},
    {"a line short of u(x)", model_kind::line, 0, weighting::u_x_u_y, "1 2 0.1\n", "", "",
     "第 1 行不是四个数（x、y、u(y) 和 u(x)，用空格、制表符或逗号隔开）：“1 2 0.1”。"},
    {"a line with u(y) unweighted", model_kind::origin, 0, weighting::none, "1 2\n2 4 0.1\n", "", "",
     "第 2 行不是两个数（x 和 y，用空格、制表符或逗号隔开）：“2 4 0.1”。"},
    {"a number beyond the doubles", model_kind::origin, 0, weighting::none, "1 2\n2 1e999\n", "", "",
     "第 2 行的数超出了双精度的范围。"},
};

// (A case is named by what it is, in the test's list.)
void PrintTo(const fault_case& c, std::ostream* out) { *out << c.what; }

class ModelFitFaults : public testing::TestWithParam<fault_case> {};

TEST_P(ModelFitFaults, SaidInWordsAlone) {
    const fault_case& c = GetParam();
    model_fit& f = kept();
    // (After a full answer: nothing of it is left.)
    fit_model("1 1\n2 4.1\n3 8.9\n4 16.2\n5 24.8\n", model_kind::polynomial, 2, "", "", weighting::none, false,
              coverage::student, f);
    ASSERT_EQ(f.fault.view(), "");
    fit_model(c.data, c.model, c.degree, c.formula, c.starts, c.weights, false, coverage::standard, f);
    EXPECT_EQ(f.fault.view(), c.fault) << c.what;
    EXPECT_EQ(f.n, 0);
    EXPECT_EQ(f.p, 0);
    EXPECT_EQ(f.correlations, 0);
    EXPECT_EQ(f.curve_points, 0);
    EXPECT_EQ(f.weighted_residuals, 0);
    EXPECT_EQ(f.parameter[0].line.size + f.parameter[0].expression.size + f.s_text.size + f.chi_square_text.size, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelFitFaults, testing::ValuesIn(fault_cases),
                         [](const testing::TestParamInfo<fault_case>& param) {
                             std::string name;
                             for (const char* c = param.param.what; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// The straight line unweighted is line_fit's answer: every figure and text.
TEST(ModelFit, LineUnweightedIsLineFit) {
    struct line_case {
        std::string data;
        bool round_up;
        coverage kind;
    };
    const line_case cases[] = {
        {thermometer_pairs(), false, coverage::student},
        {thermometer_pairs(), true, coverage::two},
        {"1000000.01 5\n1000000.02 7.1\n1000000.03 8.9\n1000000.04 11.2\n", false, coverage::standard},
        {"1 2\n2 4\n3 6\n", false, coverage::student},  // (a perfect fit)
        {"0.2, 0.1\n337.4, 338.8\n\n118.2 118.1\n884.6\t888.0\n", true, coverage::student},
    };
    static line_fit l;
    for (const line_case& c : cases) {
        model_fit& f = kept();
        fit_model(c.data, model_kind::line, 0, "", "", weighting::none, c.round_up, c.kind, f);
        fit_line(c.data, "", c.round_up, c.kind, l);
        ASSERT_EQ(f.fault.view(), "") << c.data;
        ASSERT_EQ(f.n, l.n);
        ASSERT_EQ(f.p, 2);
        EXPECT_EQ(f.freedom, l.n - 2);
        EXPECT_EQ(f.parameter[0].symbol.view(), "a");
        EXPECT_EQ(f.parameter[1].symbol.view(), "b");
        EXPECT_EQ(f.parameter[0].line.view(),
                  "a = " + std::string(l.a_text.view()) + "，u = " + std::string(l.u_a_text.view()));
        EXPECT_EQ(f.parameter[1].line.view(),
                  "b = " + std::string(l.b_text.view()) + "，u = " + std::string(l.u_b_text.view()));
        EXPECT_EQ(f.parameter[0].expression.view(), l.a_expression.view());
        EXPECT_EQ(f.parameter[1].expression.view(), l.b_expression.view());
        EXPECT_EQ(f.parameter[1].coverage.clause.view(), l.b_coverage.clause.view());
        EXPECT_EQ(f.parameter[0].coverage.expanded_text.view(), l.a_coverage.expanded_text.view());
        EXPECT_EQ(f.s_text.view(), l.s_text.view());
        EXPECT_EQ(f.r_text.view(), l.r_text.view());
        EXPECT_EQ(f.parameter[0].value, l.a);
        EXPECT_EQ(f.parameter[1].value, l.b);
        EXPECT_EQ(f.parameter[0].u, l.u_a);
        EXPECT_EQ(f.parameter[1].u, l.u_b);
        EXPECT_EQ(f.covariance[1], l.cov_ab);
        EXPECT_EQ(f.covariance[2], l.cov_ab);
        EXPECT_EQ(f.s, l.s);
        for (int i = 0; i < l.n; ++i) {
            EXPECT_EQ(f.x[i], l.x[i]);
            EXPECT_EQ(f.y[i], l.y[i]);
            EXPECT_EQ(f.residual[i], l.residual[i]);
        }
        EXPECT_EQ(f.weighted_residuals, 0);
        EXPECT_EQ(f.curve_points, 2);
        EXPECT_EQ(f.correlations, 1);
    }
}

// NIST's problems through the texts a student types: 数据 from the file's
// data (x, then y), 拟合公式 the file's model, 初值 from one of its starts;
// the certified parameters to 6 significant digits, their standard
// deviations to 3, each parameter's line naming its value.
TEST(ModelFit, NistThroughTheTexts) {
    struct nist_case {
        const char* name;
        int start;
    };
    const nist_case cases[] = {{"MGH09", 0},  {"MGH09", 1},   {"Thurber", 0}, {"Thurber", 1},
                               {"BoxBOD", 0}, {"Misra1a", 0}, {"Misra1a", 1}};
    for (const nist_case& c : cases) {
        const nist_file* file = nullptr;
        for (const nist_file& candidate : nist_files) {
            file = std::string(candidate.name) == c.name ? &candidate : file;
        }
        ASSERT_NE(file, nullptr) << c.name;
        const nist_problem problem = nist_problem_of(file->text);
        std::string data;
        for (std::size_t i = 0; i < problem.x.size(); ++i) {
            data += problem.x_text[i] + "   " + problem.y_text[i] + "\n";
        }
        std::string starts;
        for (std::size_t k = 0; k < problem.symbols.size(); ++k) {
            starts += (k > 0 ? ", " : "") + problem.symbols[k] + " = " + problem.start[c.start][k];
        }
        model_fit& f = kept();
        fit_model(data, model_kind::formula, 0, problem.model, starts, weighting::none, false, coverage::standard, f);
        ASSERT_EQ(f.fault.view(), "") << c.name << " start " << c.start + 1 << ": " << problem.model;
        ASSERT_EQ(f.p, static_cast<int>(problem.symbols.size()));
        EXPECT_EQ(f.n, static_cast<int>(problem.x.size()));
        EXPECT_EQ(f.freedom, f.n - f.p);
        EXPECT_EQ(f.name.view(), "y");
        for (std::size_t k = 0; k < problem.symbols.size(); ++k) {
            const model_parameter& m = f.parameter[k];
            const double certified = problem.certified[k];
            EXPECT_EQ(m.symbol.view(), problem.symbols[k]);
            EXPECT_GE(-std::log10(std::fabs(m.value - certified) / std::fabs(certified)), 6.0)
                << c.name << " " << m.symbol.view() << " = " << m.value << ", certified " << certified;
            EXPECT_GE(-std::log10(std::fabs(m.u - problem.certified_sd[k]) / problem.certified_sd[k]), 3.0)
                << c.name << " u(" << m.symbol.view() << ") = " << m.u;
            // "b1 = 238.942，u = 2.707" for BoxBOD's b1 = 213.80940889.
            const std::string line(m.line.view());
            const std::size_t comma = line.find("，u = ");
            ASSERT_NE(comma, std::string::npos) << line;
            EXPECT_EQ(line.substr(0, problem.symbols[k].size() + 3), problem.symbols[k] + " = ");
            const double shown = std::stod(line.substr(problem.symbols[k].size() + 3));
            EXPECT_LE(std::fabs(shown - certified), 1e-5 * std::fabs(certified)) << line;
        }
        EXPECT_EQ(f.correlations, f.p * (f.p - 1) / 2);
        EXPECT_EQ(f.curve_points, model_curve_points);
    }
}

// Each model's parameters: their symbols, texts and what comes with them.
TEST(ModelFit, EachModelsParameters) {
    model_fit& f = kept();
    // Ohm's law through the origin: U (V) against I (mA), R in kΩ.
    fit_model("0 0\n2.01 0.202\n3.98 0.401\n6.02 0.598\n8.00 0.803\n", model_kind::origin, 0, "", "", weighting::none,
              false, coverage::student, f);
    ASSERT_EQ(f.fault.view(), "");
    EXPECT_EQ(f.p, 1);
    EXPECT_EQ(f.freedom, 4);
    EXPECT_EQ(f.parameter[0].symbol.view(), "b");
    EXPECT_EQ(f.parameter[0].coverage.freedom_text.view(), "4");
    EXPECT_EQ(f.correlations, 0);
    EXPECT_EQ(f.curve_points, 2);
    EXPECT_EQ(f.curve_x[0], 0.0);
    EXPECT_EQ(f.curve_y[0], 0.0);

    // A polynomial: b0 … bN, ν = n − p, k = t at it, correlations of every pair.
    fit_model("1 1.1\n2 4.1\n3 8.9\n4 16.2\n5 24.8\n6 36.1\n", model_kind::polynomial, 2, "", "", weighting::none,
              false, coverage::student, f);
    ASSERT_EQ(f.fault.view(), "");
    EXPECT_EQ(f.p, 3);
    EXPECT_EQ(f.freedom, 3);
    EXPECT_EQ(f.parameter[0].symbol.view(), "b0");
    EXPECT_EQ(f.parameter[2].symbol.view(), "b2");
    EXPECT_EQ(f.parameter[2].coverage.freedom_text.view(), "3");
    EXPECT_EQ(f.parameter[2].coverage.k_text.view(), "3.182");
    EXPECT_EQ(f.correlations, 3);
    EXPECT_EQ(f.correlation[0].first, 0);
    EXPECT_EQ(f.correlation[2].second, 2);
    EXPECT_EQ(f.curve_points, model_curve_points);
    EXPECT_FALSE(f.weighted);
    EXPECT_NE(f.s_text.size, 0u);
    EXPECT_TRUE(std::isnan(f.chi_square.probability));

    // York's line on Pearson's data with York's weights: a = 5.4799, b = −0.4805.
    std::string pearson;
    const double x[] = {0.0, 0.9, 1.8, 2.6, 3.3, 4.4, 5.2, 6.1, 6.5, 7.4};
    const double y[] = {5.9, 5.4, 4.4, 4.6, 3.5, 3.7, 2.8, 2.8, 2.4, 1.5};
    const double w_x[] = {1000, 1000, 500, 800, 200, 80, 60, 20, 1.8, 1};
    const double w_y[] = {1, 1.8, 4, 8, 20, 20, 70, 70, 100, 500};
    for (int i = 0; i < 10; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g\n", x[i], y[i], 1 / std::sqrt(w_y[i]),
                      1 / std::sqrt(w_x[i]));
        pearson += line;
    }
    fit_model(pearson, model_kind::line, 0, "", "", weighting::u_x_u_y, false, coverage::standard, f);
    ASSERT_EQ(f.fault.view(), "");
    EXPECT_EQ(f.parameter[0].line.view().substr(0, 11), "a = 5.47991");
    EXPECT_EQ(f.parameter[1].line.view().substr(0, 12), "b = -0.48053");
    EXPECT_TRUE(f.weighted);
    EXPECT_EQ(f.weighted_residuals, 10);
    EXPECT_TRUE(std::isnan(f.s));
    EXPECT_EQ(f.s_text.size, 0u);
    EXPECT_NE(f.chi_square_text.size, 0u);
    EXPECT_NE(f.chi_square.verdict_text.size, 0u);

    // A formula: its own name on the left, its parameters in the order of
    // their starting values (apart by Chinese commas too), Greek names, the
    // micro sign for mu; weighted, with χ² and the weighted residuals.
    fit_model("0 10.02 0.1\n0.5 6.05 0.1\n1 3.71 0.05\n1.5 2.22 0.05\n2 1.36 0.02\n3 0.50 0.02\n", model_kind::formula,
              0, "U = U0*exp(-x/τ) + 0*µ", "τ = 1，U0 = 9、μ = 3", weighting::u_y, false, coverage::two, f);
    // (µ is μ's starting value's: the parameter is there, and does nothing.)
    ASSERT_EQ(f.fault.view(), "在拟合的结果处，参数之间不独立（公式对各参数的导数线性相关）：定不出各参数的不确定度。");
    fit_model("0 10.02 0.1\n0.5 6.05 0.1\n1 3.71 0.05\n1.5 2.22 0.05\n2 1.36 0.02\n3 0.50 0.02\n", model_kind::formula,
              0, "U = U0*exp(-x/τ)", "τ = 1，U0 = 9", weighting::u_y, false, coverage::two, f);
    ASSERT_EQ(f.fault.view(), "");
    EXPECT_EQ(f.name.view(), "U");
    EXPECT_EQ(f.parameter[0].symbol.view(), "τ");
    EXPECT_EQ(f.parameter[1].symbol.view(), "U0");
    EXPECT_EQ(f.parameter[0].coverage.clause.view(), "，k = 2");
    EXPECT_EQ(f.weighted_residuals, 6);
    EXPECT_EQ(f.weighted_residual[4], f.residual[4] / 0.02);
    EXPECT_GT(f.evaluations, 1);
    EXPECT_EQ(f.curve_x[0], 0.0);
    EXPECT_EQ(f.curve_x[model_curve_points - 1], 3.0);
    EXPECT_NEAR(f.curve_y[0], f.parameter[1].value, 1e-12);
}

}  // namespace
