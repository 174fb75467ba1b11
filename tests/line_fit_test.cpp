// The straight-line fit: fits worked by hand (and GUM H.3's thermometer,
// NIST's Norris data) to their exact texts, successive differences worked
// by hand, and every kind of input that is not a table of pairs.
#include "line_fit.h"

#include <gtest/gtest.h>

#include <string>

#include "thermometer.h"

namespace {

std::string repeated(std::string_view text, int times) {
    std::string made;
    for (int k = 0; k < times; ++k) {
        made += text;
    }
    return made;
}

line_fit& fit_of(std::string_view text, std::string_view y_limit = "") {
    static line_fit f;
    fit_line(text, y_limit, false, coverage::standard, f);
    return f;
}

// GUM H.3: the thermometer's corrections b against t − 20 °C.
const std::string thermometer = thermometer_pairs(20);

// NIST StRD's Norris data.
constexpr char norris[] =
    "0.2 0.1\n337.4 338.8\n118.2 118.1\n884.6 888.0\n10.1 9.2\n226.5 228.1\n666.3 668.5\n996.3 998.5\n448.6 449.1\n"
    "777.0 778.9\n558.2 559.2\n0.4 0.3\n0.6 0.1\n775.5 778.1\n666.9 668.8\n338.0 339.3\n447.5 448.9\n11.6 10.8\n"
    "556.0 557.7\n228.1 228.3\n995.8 998.0\n887.6 888.8\n120.2 119.6\n0.3 0.3\n0.3 0.6\n556.8 557.6\n339.1 339.3\n"
    "887.2 888.0\n999.0 998.5\n779.0 778.9\n11.1 10.2\n118.3 117.6\n229.2 228.9\n669.1 668.4\n448.9 449.2\n0.5 0.2\n";

// A spring: loads 1 to 8 kg, lengths in cm.
constexpr char spring[] = "1 12.02\n2 14.10\n3 16.05\n4 18.11\n5 20.08\n6 22.15\n7 24.10\n8 26.17\n";

TEST(LineFit, WorkedFits) {
    struct worked {
        const char* what;
        const char* pairs;
        const char* a;
        const char* b;
        const char* r;
        const char* s;
        const char* u_a;
        const char* u_b;
        const char* cov;
        const char* a_expression;
        const char* b_expression;
    };
    // By hand, at 50 digits: GUM H.3 gives y1 = −0.1712, y2 = 0.00218,
    // s = 0.0035, u(y1) = 0.0029, u(y2) = 0.00067; Norris's certified
    // B0 = −0.262323073774029 (sd 0.232818234301152), B1 = 1.00211681802045
    // (sd 0.000429796848199937), s = 0.884796396144373, and x̄ = 419.17778,
    // so cov = −x̄·u(b)² = −7.7433e-5.
    const worked table[] = {
        {"GUM H.3", thermometer.c_str(), "-0.171204", "0.00218270", "0.7366", "0.003498", "0.002878", "0.0006679",
         "-0.000001788", "a = (-0.1712 ± 0.0029)", "b = (0.0022 ± 0.0007)"},
        {"Norris: r to six decimals", norris, "-0.262323", "1.00212", "0.999997", "0.8848", "0.2328", "0.0004298",
         "-0.00007743", "a = (-0.26 ± 0.23)", "b = (1.0021 ± 0.0004)"},
        {"a falling line", "0 80.0\n1 76.1\n2 71.9\n3 68.2\n4 63.8\n5 60.1\n", "80.0238", "-4.00286", "-0.9998",
         "0.1645", "0.1190", "0.03931", "-0.003864", "a = (80.02 ± 0.12)", "b = (-4.00 ± 0.04)"},
        {"x near 10^6",
         "1000000.00 2.10\n1000000.01 2.31\n1000000.02 2.49\n1000000.03 2.72\n1000000.04 2.90\n"
         "1000000.05 3.11\n",
         "-2.01429 × 10⁷", "20.1429", "0.9996", "0.01134", "271100", "0.2711", "-73470", "a = (-2.014 ± 0.027) × 10⁷",
         "b = (20.14 ± 0.27)"},
        {"a spring: r to five decimals", spring, "10.0268", "2.01571", "0.99998", "0.03261", "0.02541", "0.005031",
         "-0.0001139", "a = (10.027 ± 0.025)", "b = (2.016 ± 0.005)"},
        {"the spring upside down", "1 -12.02\n2 -14.10\n3 -16.05\n4 -18.11\n5 -20.08\n6 -22.15\n7 -24.10\n8 -26.17\n",
         "-10.0268", "-2.01571", "-0.99998", "0.03261", "0.02541", "0.005031", "-0.0001139", "a = (-10.027 ± 0.025)",
         "b = (-2.016 ± 0.005)"},
        {"every point on the line", "1 3\n2 5\n3 7\n4 9\n", "1", "2", "1.0000", "0", "0", "0", "0", "a = 1", "b = 2"},
        {"on a falling line", "1 3\n2 1\n3 -1\n4 -3\n", "5", "-2", "-1.0000", "0", "0", "0", "0", "a = 5", "b = -2"},
        {"every y the same: no r", "1 5\n2 5\n3 5\n", "5", "0", "", "0", "0", "0", "0", "a = 5", "b = 0"},
    };
    for (const worked& w : table) {
        SCOPED_TRACE(w.what);
        const line_fit& f = fit_of(w.pairs);
        EXPECT_EQ(f.fault.view(), "");
        EXPECT_EQ(f.a_text.view(), w.a);
        EXPECT_EQ(f.b_text.view(), w.b);
        EXPECT_EQ(f.r_text.view(), w.r);
        EXPECT_EQ(f.s_text.view(), w.s);
        EXPECT_EQ(f.u_a_text.view(), w.u_a);
        EXPECT_EQ(f.u_b_text.view(), w.u_b);
        EXPECT_EQ(f.cov_text.view(), w.cov);
        EXPECT_EQ(f.a_expression.view(), w.a_expression);
        EXPECT_EQ(f.b_expression.view(), w.b_expression);
        EXPECT_EQ(f.perfect, std::string(w.s) == "0");
        EXPECT_EQ(f.freedom, f.n - 2.0);
    }
    // GUM H.3's r(y1, y2) = −0.930 is that of the estimates a and b.
    const line_fit& f = fit_of(thermometer);
    EXPECT_NEAR(f.cov_ab / (f.u_a * f.u_b), -0.930, 0.0005);
}

// Data far from 1: the squares of 1e-170's deviations are below the
// doubles, those of 1e150's spread times the sums' products above them; the
// fit scales them away, so that it says neither "every y the same" nor "a
// perfect fit" where neither is so, and says so where either is; a result
// that is itself beyond the doubles is said to be (cov(a, b) = −x̄·u(b)² of
// y near 1e-170 against x from 1 is some 1e-344; b of x near 1e-170 and y
// near 1e150 some 1e320). Worked by hand: y 1, 2.1, 2.9, 3.9 against x −1.5
// … 1.5 gives Sxx = 5, Sxy = 4.75, b = 0.95, ȳ = 2.475, s = 0.0866, u(b) =
// 0.03873; against x 1 … 4, a = 0.1, u(a) = 0.1061, cov = −0.00375; each
// scaled by the powers of ten the data are.
TEST(LineFit, AtExtremeMagnitudes) {
    struct extreme {
        const char* what;
        const char* pairs;
        const char* fault;
        const char* r;  // empty: every y the same
        bool perfect;
        const char* b;
        const char* a;
        const char* s;
        const char* u_b;
        const char* cov;
        const char* u_delta_type_a;  // the successive differences' (empty: none)
    };
    const char* const beyond = "数据的数值太大或太小，结果超出了双精度的范围。";
    const extreme table[] = {
        {"y 1e-170 … 3.9e-170 against x 1 … 4: cov(a, b) beyond", "1 1e-170\n2 2.1e-170\n3 2.9e-170\n4 3.9e-170\n",
         beyond, "", false, "", "", "", "", "", ""},
        {"y 1e-170 … 3.9e-170 against x centred", "-1.5 1e-170\n-0.5 2.1e-170\n0.5 2.9e-170\n1.5 3.9e-170\n", "",
         "0.9983", false, "9.50000 × 10⁻¹⁷¹", "2.475 × 10⁻¹⁷⁰", "8.660 × 10⁻¹⁷²", "3.873 × 10⁻¹⁷²", "0",
         "5.000 × 10⁻¹⁷²"},
        {"y near 1e150", "1 1e150\n2 2.1e150\n3 2.9e150\n4 3.9e150\n", "", "0.9983", false, "9.5 × 10¹⁴⁹",
         "1.00000 × 10¹⁴⁹", "8.660 × 10¹⁴⁸", "3.873 × 10¹⁴⁸", "-3.750 × 10²⁹⁷", "5.000 × 10¹⁴⁸"},
        {"y near 1e154", "1 1e154\n2 2.1e154\n3 2.9e154\n4 3.9e154\n", "", "0.9983", false, "9.50000 × 10¹⁵³",
         "1.00000 × 10¹⁵³", "8.660 × 10¹⁵²", "3.873 × 10¹⁵²", "-3.750 × 10³⁰⁵", "5.000 × 10¹⁵²"},
        {"x near 1e-170", "1e-170 1\n2.1e-170 2\n2.9e-170 3\n3.9e-170 4\n", "", "0.9983", false, "1.04914 × 10¹⁷⁰",
         "-0.0966317", "0.09101", "4.277 × 10¹⁶⁸", "-4.528 × 10¹⁶⁷", ""},
        {"x near 1e150", "1e150 1\n2.1e150 2\n2.9e150 3\n3.9e150 4\n", "", "0.9983", false, "1.04914 × 10⁻¹⁵⁰",
         "-0.0966317", "0.09101", "4.277 × 10⁻¹⁵²", "-4.528 × 10⁻¹⁵³", ""},
        {"x near 1e-170, y near 1e150: b beyond",
         "1e-170 1e150\n2.1e-170 2.1e150\n2.9e-170 2.9e150\n3.9e-170 3.9e150\n", beyond, "", false, "", "", "", "", "",
         ""},
        {"every y 1e-170", "1 1e-170\n2 1e-170\n3 1e-170\n", "", "", true, "0", "1 × 10⁻¹⁷⁰", "0", "0", "0", ""},
        {"on a line at 2^500·x, exactly",
         "1 3.273390607896142e150\n2 6.546781215792284e150\n3 9.820171823688426e150\n4 1.3093562431584567e151\n", "",
         "1.0000", true, "3.27339 × 10¹⁵⁰", "0", "0", "0", "0", "0"},
        {"every x 1e-170", "1e-170 1\n1e-170 2\n1e-170 3\n", "所有的 x 都相等：不能拟合直线。", "", false, "", "", "",
         "", "", ""},
    };
    for (const extreme& e : table) {
        SCOPED_TRACE(e.what);
        const line_fit& f = fit_of(e.pairs);
        EXPECT_EQ(f.fault.view(), e.fault);
        EXPECT_EQ(f.r_text.view(), e.r);
        EXPECT_EQ(f.perfect, e.perfect);
        EXPECT_EQ(f.b_text.view(), e.b);
        EXPECT_EQ(f.a_text.view(), e.a);
        EXPECT_EQ(f.s_text.view(), e.s);
        EXPECT_EQ(f.u_b_text.view(), e.u_b);
        EXPECT_EQ(f.cov_text.view(), e.cov);
        EXPECT_EQ(f.u_delta_type_a_text.view(), e.u_delta_type_a);
    }
}

TEST(LineFit, SuccessiveDifferences) {
    struct worked {
        const char* what;
        const char* pairs;
        const char* y_limit;
        const char* why;
        int half_count;
        const char* delta_mean;
        const char* u_delta_type_a;
        const char* u_delta_type_b;
        const char* u_delta;
        const char* differences_slope;
        const char* u_differences_slope;
        const char* expression;
    };
    // The spring: δ = 8.06, 8.05, 8.05, 8.06 cm, δ̄ = 8.055, s_δ = 0.0057735,
    // u_A = s_δ/√4 = 0.0028868, with Δ = 0.05 cm u_B = √2·0.05/√3 =
    // 0.040825, u_C = 0.040927; the slope 8.055/(4 · 1 kg) = 2.01375 cm/kg,
    // its u 0.040927/4 = 0.010232 (without Δ: 0.0028868/4 = 0.00072169).
    // The falling line: δ = −11.8, −12.3, −11.8, δ̄ = −11.96667, u_A =
    // 0.16667, the slope −3.98889, its u 0.055556. On the line, only Δ:
    // u_B = √2·0.1/√3 = 0.081650, u = 0.040825.
    const worked table[] = {
        {"a spring, Δ 0.05", spring, "0.05", "", 4, "8.055", "0.002887", "0.04082", "0.04093", "2.01375", "0.01023",
         "b = (2.014 ± 0.010)"},
        {"a spring, no Δ", spring, "", "", 4, "8.055", "0.002887", "", "0.002887", "2.01375", "0.0007217",
         "b = (2.0138 ± 0.0007)"},
        {"a falling line", "0 80.0\n1 76.1\n2 71.9\n3 68.2\n4 63.8\n5 60.1\n", "", "", 3, "-11.9667", "0.1667", "",
         "0.1667", "-3.98889", "0.05556", "b = (-3.99 ± 0.06)"},
        {"on the line, Δ 0.1", "1 3\n2 5\n3 7\n4 9\n", "0.1", "", 2, "4", "0", "0.08165", "0.08165", "2", "0.04082",
         "b = (2.00 ± 0.04)"},
        {"on the line, no Δ", "1 3\n2 5\n3 7\n4 9\n", "", "", 2, "4", "0", "", "0", "2", "0", "b = 2"},
        {"an odd count", thermometer.c_str(), "0.05", "点数为奇数：逐差法要有偶数个点。", 0, "", "", "", "", "", "",
         ""},
        {"three points", "1 2\n2 4.1\n3 6\n", "", "逐差法要有至少 4 个点（偶数个）。", 0, "", "", "", "", "", "", ""},
        {"unequal spacing", norris, "", "x 不是等间距的：不用逐差法。", 0, "", "", "", "", "", "", ""},
        // (0.01 apart near 10^6: equal to within what the decimals lose when read.)
        {"x near 10^6, 0.01 apart", "1000000.00 10.5\n1000000.01 11.5\n1000000.02 12.5\n1000000.03 13.5\n", "", "", 2,
         "2", "0", "", "0", "100.000", "0", "b = 100.000"},
        // (Equal to within 10⁻⁹ of the spacing: the last x 1.2·10⁻⁹ off
        // puts a step 0.8·10⁻⁹ of it from the spacing, 1.8·10⁻⁹ off 1.2·10⁻⁹.)
        {"x a step 0.8e-9 unequal: equal", "1 3\n2 5\n3 7\n4.0000000012 9\n", "", "", 2, "4", "0", "", "0", "2.00000",
         "0", "b = 2.00000"},
        {"x a step 1.2e-9 unequal: not", "1 3\n2 5\n3 7\n4.0000000018 9\n", "", "x 不是等间距的：不用逐差法。", 0, "",
         "", "", "", "", "", ""},
        // (u_B(δ̄) = √2·Δ/√3 = 1.39·10³⁰⁸, over 2 × 0.25: u(b) beyond the doubles.)
        {"u(b) beyond the doubles", "0 0\n0.25 1\n0.5 2\n0.75 3\n", "1.7e308", "逐差的结果超出了双精度的范围。", 0, "",
         "", "", "", "", "", ""},
    };
    for (const worked& w : table) {
        SCOPED_TRACE(w.what);
        const line_fit& f = fit_of(w.pairs, w.y_limit);
        EXPECT_EQ(f.fault.view(), "");
        EXPECT_EQ(f.differences, w.why[0] == '\0');
        EXPECT_EQ(f.differences_why.view(), w.why);
        EXPECT_EQ(f.half_count, w.half_count);
        EXPECT_EQ(f.delta_mean_text.view(), w.delta_mean);
        EXPECT_EQ(f.u_delta_type_a_text.view(), w.u_delta_type_a);
        EXPECT_EQ(f.u_delta_type_b_text.view(), w.u_delta_type_b);
        EXPECT_EQ(f.u_delta_text.view(), w.u_delta);
        EXPECT_EQ(f.differences_slope_text.view(), w.differences_slope);
        EXPECT_EQ(f.u_differences_slope_text.view(), w.u_differences_slope);
        EXPECT_EQ(f.differences_expression.view(), w.expression);
    }
}

// ν_eff of the successive differences where its exact value is a whole
// number that its double falls short of (242.99999999999932 for 243, and
// 22800.99999996977 for 22801, where u_A is a tenth of u_B and its error
// counts fourfold): the whole number, not the one below it.
TEST(LineFit, SuccessiveDifferencesFreedomWholeExactly) {
    const struct {
        const char* pairs;
        const char* y_limit;
        const char* freedom;
    } cases[] = {
        {"1 2.491\n2 3.498\n3 4.496\n4 5.502\n5 6.496\n6 7.483\n7 8.501\n8 9.487\n", "0.02", "243"},
        {"1 12.293\n2 14.294\n3 16.315\n4 18.312\n", "0.03", "22801"},
    };
    static line_fit f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pairs);
        fit_line(c.pairs, c.y_limit, false, coverage::student, f);
        ASSERT_TRUE(f.differences);
        EXPECT_EQ(f.differences_coverage.freedom_text.view(), c.freedom);
    }
}

TEST(LineFit, WhatIsReadAndWhatIsNot) {
    const std::string not_two = " 行不是两个数（x 和 y，用空格、制表符或逗号隔开）：“";
    struct reading {
        const char* what;
        std::string pairs;
        std::string fault;
        int n;  // the points read
    };
    const reading table[] = {
        {"two points", "1 2\n2 3\n", "直线拟合要有至少三个点（两个点总在一条直线上，无法估计不确定度）。", 2},
        {"no points", " \n\n", "直线拟合要有至少三个点（两个点总在一条直线上，无法估计不确定度）。", 0},
        {"every x the same", "1 2\n1 3\n1 4\n", "所有的 x 都相等：不能拟合直线。", 3},
        {"three numbers", "1 2\n1 2 3\n3 4\n", "第 2" + not_two + "1 2 3”。", 1},
        {"one number", "1 2\n1\n3 4\n", "第 2" + not_two + "1”。", 1},
        {"a word", "1 2\nx 2\n3 4\n", "第 2" + not_two + "x 2”。", 1},
        {"nothing between them", "1 2\n1-2\n3 4\n", "第 2" + not_two + "1-2”。", 1},
        {"two commas", "1,,2\n", "第 1" + not_two + "1,,2”。", 0},
        {"a full-width comma (the page maps it, not the lab)", "1 2\n2，3\n3 4\n", "第 2" + not_two + "2，3”。", 1},
        {"blank lines counted", "1 2\n\n \t\n2 x\n", "第 4" + not_two + "2 x”。", 1},
        {"a long line cut", "1 2\n" + std::string(70, '7'), "第 2" + not_two + std::string(60, '7') + "……”。", 1},
        // (Each ， three bytes: the cut at 60 falls inside the twentieth.)
        {"a long line cut between characters", "1 2\nx" + repeated("，", 30),
         "第 2" + not_two + "x" + repeated("，", 19) + "……”。", 1},
        {"x beyond the range", "1 2\n1e400 2\n", "第 2 行的数超出了双精度的范围。", 1},
        {"y beyond the range", "1 2\n2 3\n3 -1e309\n", "第 3 行的数超出了双精度的范围。", 2},
        {"results beyond the range", "1 1e200\n2 -1e200\n3 1e200\n", "数据的数值太大或太小，结果超出了双精度的范围。",
         3},
        {"blank lines passed over", "\n1 2\n\n  \n2 3\n3 5\n\n", "", 3},
        {"commas and tabs", "1,2\n2 , 3\n3\t5\n4,\t7\n", "", 4},
        {"CRLF", "1 2\r\n2 3\r\n3 5\r\n", "", 3},
        {"no line end at the end", "1 2\n2 3\n3 5", "", 3},
    };
    for (const reading& r : table) {
        SCOPED_TRACE(r.what);
        const line_fit& f = fit_of(r.pairs);
        EXPECT_EQ(f.fault.view(), r.fault);
        EXPECT_EQ(f.n, r.n);
        if (r.fault.empty()) {
            EXPECT_NE(f.b_expression.size, 0u);
        } else {
            EXPECT_EQ(f.b_expression.size, 0u);
            EXPECT_FALSE(f.differences);
        }
    }
    // The pairs read as typed: comma, tab and CR are no part of a number.
    const line_fit& f = fit_of("1,2\n2 , 3\n3\t5\n4,\t7\r\n");
    const double read[][2] = {{1, 2}, {2, 3}, {3, 5}, {4, 7}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.x[i], read[i][0]);
        EXPECT_EQ(f.y[i], read[i][1]);
    }
}

TEST(LineFit, AtMostSoManyPoints) {
    std::string pairs;
    for (int i = 0; i < fit_most_points; ++i) {
        pairs += std::to_string(i) + ' ' + std::to_string(2 * i + i % 3) + '\n';
    }
    EXPECT_EQ(fit_of(pairs).fault.view(), "");
    EXPECT_EQ(fit_of(pairs).n, fit_most_points);
    EXPECT_EQ(fit_of(pairs + "\n\n").n, fit_most_points);
    EXPECT_EQ(fit_of(pairs + "1000 2000\n").fault.view(), "数据超过 1000 行：请分成几组。");
}

}  // namespace
