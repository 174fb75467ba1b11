// Grubbs' test for one outlier (GB/T 4883-2008, significance 0.05): the
// critical values against the standard's printed table, textbook examples,
// and series a hair's breadth on either side of the critical value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "evaluation.h"
#include "statistics.h"

namespace {

// The critical values G_{0.95}(n) as GB/T 4883 prints them (and Chinese
// lab courses reprint them), to three decimals. The formula, with Boost's
// Student's t, gives these to the table's digits but at five n, where the
// printed value is the old one of Grubbs' tables: at n = 5 (1.6714), 14
// (2.3717) and 19 (2.5312) the events of two values beyond G_crit are
// impossible, so the formula is exact there and the table's last digit
// off by one; at n = 50 (2.9570) and 100 (3.2095) the formula is Bonferroni's
// bound, which the exact value lies under by 0.001 and 0.0025.
struct printed {
    std::int32_t n;
    double g;
    double formula;  // the formula's value to four decimals where the table differs from it; 0 elsewhere
};

constexpr printed table[] = {
    {3, 1.153, 0},  {4, 1.463, 0},  {5, 1.672, 1.6714}, {6, 1.822, 0},  {7, 1.938, 0},       {8, 2.032, 0},
    {9, 2.110, 0},  {10, 2.176, 0}, {11, 2.234, 0},     {12, 2.285, 0}, {13, 2.331, 0},      {14, 2.371, 2.3717},
    {15, 2.409, 0}, {16, 2.443, 0}, {17, 2.475, 0},     {18, 2.504, 0}, {19, 2.532, 2.5312}, {20, 2.557, 0},
    {21, 2.580, 0}, {22, 2.603, 0}, {23, 2.624, 0},     {24, 2.644, 0}, {25, 2.663, 0},      {26, 2.681, 0},
    {27, 2.698, 0}, {28, 2.714, 0}, {29, 2.730, 0},     {30, 2.745, 0}, {50, 2.956, 2.9570}, {100, 3.207, 3.2095},
};

TEST(Grubbs, CriticalValuesAgainstThePrintedTable) {
    for (const printed& row : table) {
        SCOPED_TRACE(row.n);
        const double computed = grubbs_critical(row.n);
        if (row.formula == 0) {
            // (Half a unit of the table's last digit: n = 4 is 1.4625 exactly,
            // which the table rounds up.)
            EXPECT_LE(std::fabs(computed - row.g), 0.0005 + 1e-12);
        } else {
            EXPECT_NEAR(computed, row.formula, 0.00005);
            EXPECT_LE(std::fabs(computed - row.g), 0.003);
        }
    }
    // Any count the program takes.
    EXPECT_TRUE(std::isfinite(grubbs_critical(2147483647)));
    EXPECT_GT(grubbs_critical(2147483647), grubbs_critical(1000000));
}

grubbs_result test_of(const std::vector<double>& values) {
    const auto n = static_cast<std::int32_t>(values.size());
    const grubbs_result r = grubbs_of(values.data(), n, mean_of(n, values.data()));
    return r;
}

// Textbook examples and the edges, each with what it must give (index 0 or
// a null text: not checked).
TEST(Grubbs, TextbookExamples) {
    const struct {
        const char* what;
        std::vector<double> values;
        bool applies;
        bool outlier;
        std::int32_t index;
        const char* g;
        const char* g_crit;
        const char* value;
    } cases[] = {
        {"six readings, 0.91 the suspect: G = 1.890 > 1.822, an outlier",
         {0.82, 0.78, 0.80, 0.91, 0.79, 0.76},
         true,
         true,
         4,
         "1.890",
         "1.822",
         "0.910000"},
        {"without it: G = 1.342 < 1.671, none",
         {0.82, 0.78, 0.80, 0.79, 0.76},
         true,
         false,
         0,
         "1.342",
         "1.671",
         nullptr},
        {"ten determinations, 5.39 the suspect: G = 2.114 < 2.176",
         {4.41, 4.49, 4.50, 4.51, 4.61, 4.75, 4.81, 4.95, 5.01, 5.39},
         true,
         false,
         10,
         "2.114",
         "2.176",
         nullptr},
        {"eight air temperatures, 22.32 the farthest: G = 1.827 < 2.032",
         {22.42, 22.39, 22.32, 22.43, 22.40, 22.41, 22.38, 22.35},
         true,
         false,
         3,
         "1.827",
         "2.032",
         nullptr},
        {"equal readings: none stands out", {12.3, 12.3, 12.3, 12.3}, true, false, 0, nullptr, nullptr, nullptr},
        {"under three values: no test", {1.0, 2.0}, false, false, 0, nullptr, nullptr, nullptr},
        // (Their deviations' squares leave the double range: G from the
        // deviations halved, mpmath: 1.4308.)
        {"values near ±1.8e308",
         {1.547693134862316e+308, -1e+308, -1.7976931348623157e+308, 0.0, 0.0},
         true,
         false,
         0,
         "1.431",
         nullptr,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const grubbs_result r = test_of(c.values);
        EXPECT_EQ(r.applies, c.applies);
        EXPECT_EQ(r.outlier, c.outlier);
        if (c.index != 0) {
            EXPECT_EQ(r.index, c.index);
        }
        for (const auto& [text, want] :
             {std::pair{&r.g_text, c.g}, std::pair{&r.g_crit_text, c.g_crit}, std::pair{&r.value_text, c.value}}) {
            if (want != nullptr) {
                EXPECT_EQ(text->view(), want);
            }
        }
    }
}

// A series whose last value puts G a hair above or below G_crit (the
// thresholds from mpmath at 40 digits): the decision flips there, and G and
// G_crit are written to as many decimals as tell them apart.
TEST(Grubbs, NearMissesOnBothSides) {
    const struct {
        std::vector<double> others;
        double threshold;
    } cases[] = {
        {{10, 10.1, 9.9, 10.05, 9.95}, 10.343014171304499},
        {{9.81, 9.79, 9.83, 9.80, 9.82, 9.78, 9.84, 9.81, 9.79}, 9.878022601591842},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        for (const double step : {-1e-9, 1e-9}) {
            std::vector<double> values = c.others;
            values.push_back(c.threshold + step);
            const grubbs_result r = test_of(values);
            EXPECT_EQ(r.outlier, step > 0);
            EXPECT_EQ(r.index, static_cast<std::int32_t>(values.size()));
            EXPECT_NE(r.g_text.view(), r.g_crit_text.view());
            EXPECT_GT(r.g_text.size, 5u);  // more than three decimals
        }
    }
}

}  // namespace
