// The nonlinear fit on NIST's StRD nonlinear least-squares problems, each
// from both of its starting points: the 26 with one predictor (Nelson,
// with two, is not among them), read from their files as NIST publishes
// them (built in from tests/nist/). The certified parameters must come out
// to 6 significant digits, their standard deviations to 3 and the
// residual sum of squares to 6: a log relative error −log10(|q − c|/|c|)
// of at least that, NIST's own measure. The certified values are those of
// the data's decimals, the fit's of their doubles: the sum of squares is
// held after the first-order change that the decimals' rounding to doubles
// makes of it, S + 2·Σe_i·δ_i + Σδ_i², δ_i = Δy_i − f′(x_i)·Δx_i with Δy_i,
// Δx_i the decimal less its double (in double-double) and f′ by the
// formula's dual numbers; it matters where the residuals are some 10^-13
// of y (Lanczos1).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "curve_fit.h"
#include "double_double.h"
#include "formula_code.h"
#include "nist_files.h"
#include "nist_problem.h"

namespace {

double digits_of(double q, double c) { return q == c ? 17.0 : -std::log10(std::fabs(q - c) / std::fabs(c)); }

// A decimal text ("-1.5E-03", "12.90000") in double-double: its digits as
// a whole number (exact), times or divided by a power of ten.
dd decimal_of(const std::string& text) {
    dd m;
    int shift = 0;
    bool point = false;
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    for (; i < text.size() && text[i] != 'E' && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            point = true;
            continue;
        }
        m = m * dd{10.0, 0.0} + dd{static_cast<double>(text[i] - '0'), 0.0};
        shift -= point ? 1 : 0;
    }
    if (i < text.size()) {
        shift += std::stoi(text.substr(i + 1));
    }
    dd ten_to{1.0, 0.0};
    for (int k = 0; k < (shift < 0 ? -shift : shift); ++k) {
        ten_to = ten_to * dd{10.0, 0.0};
    }
    m = shift < 0 ? m / ten_to : m * ten_to;
    return text[0] == '-' ? -m : m;
}

struct nist_case {
    int file;
    int start;
};

std::vector<nist_case> nist_cases() {
    std::vector<nist_case> cases;
    for (int f = 0; f < static_cast<int>(std::size(nist_files)); ++f) {
        cases.push_back({f, 0});
        cases.push_back({f, 1});
    }
    return cases;
}

class NistNls : public testing::TestWithParam<nist_case> {};

TEST_P(NistNls, CertifiedValues) {
    const nist_case c = GetParam();
    const nist_problem problem = nist_problem_of(nist_files[c.file].text);
    const std::size_t p = problem.symbols.size();
    const int n = static_cast<int>(problem.x.size());
    ASSERT_GT(p, 0);
    ASSERT_EQ(problem.certified.size(), problem.symbols.size());
    std::vector<curve_parameter> parameters;
    for (std::size_t k = 0; k < p; ++k) {
        parameters.push_back({problem.symbols[k], problem.start[c.start][k]});
    }
    static curve_fit fit;
    fit_curve(problem.model, "x", parameters.data(), static_cast<int>(p), problem.x.data(), problem.y.data(), nullptr,
              n, fit);
    ASSERT_EQ(fit.fault.view(), "") << problem.model;
    double least = 17.0;
    for (std::size_t k = 0; k < p; ++k) {
        const double d = digits_of(fit.value[k], problem.certified[k]);
        least = std::min(least, d);
        EXPECT_GE(d, 6.0) << problem.symbols[k] << " = " << fit.value[k] << ", certified " << problem.certified[k];
        EXPECT_GE(digits_of(fit.u[k], problem.certified_sd[k]), 3.0)
            << "sd(" << problem.symbols[k] << ") = " << fit.u[k] << ", certified " << problem.certified_sd[k];
    }
    std::vector<quantity> q(p + 1);
    q[0].symbol = "x";
    std::vector<double> at(p + 1);
    for (std::size_t k = 0; k < p; ++k) {
        q[k + 1].symbol = problem.symbols[k];
        at[k + 1] = fit.value[k];
    }
    static formula_code model;
    lab_text fault;
    ASSERT_TRUE(parse_formula(problem.model, q.data(), static_cast<int>(p + 1), model, fault));
    dd change;
    for (std::size_t i = 0; i < problem.x.size(); ++i) {
        at[0] = problem.x[i];
        const double slope = run_dual(model, at.data(), 0, fault).d;
        const dd delta_x = decimal_of(problem.x_text[i]) - dd{problem.x[i], 0.0};
        const dd delta = decimal_of(problem.y_text[i]) - dd{problem.y[i], 0.0} - dd{slope, 0.0} * delta_x;
        change = change + dd{2.0 * fit.residual[i], 0.0} * delta + delta * delta;
    }
    const double corrected = (dd{fit.sum_of_squares, 0.0} + change).hi;
    const double rss = digits_of(corrected, problem.certified_rss);
    EXPECT_GE(rss, 6.0) << "S = " << fit.sum_of_squares << " (" << corrected << " for the decimals), certified "
                        << problem.certified_rss;
    EXPECT_EQ(fit.freedom, n - static_cast<int>(p));
    std::printf("%s start %d: %d iterations, %d evaluations, parameters %.1f digits, S %.1f digits (%.1f as it is)\n",
                nist_files[c.file].name, c.start + 1, fit.iterations, fit.evaluations, least, rss,
                digits_of(fit.sum_of_squares, problem.certified_rss));
}

INSTANTIATE_TEST_SUITE_P(Problems, NistNls, testing::ValuesIn(nist_cases()),
                         [](const testing::TestParamInfo<nist_case>& param) {
                             return std::string(nist_files[param.param.file].name) + "_start" +
                                    std::to_string(param.param.start + 1);
                         });

}  // namespace
