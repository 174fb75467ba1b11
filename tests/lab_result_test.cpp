// The result as a lab report writes it: the table of cases worked by hand
// (lab_cases.tsv, which the page's tests give to the WebAssembly program in
// every browser engine too): the uncertainty's rounding to one or two
// significant digits and the mean's to its place, ties, rounding up, a mean
// coarser than the uncertainty, powers of ten, u_B, u_C and E; and the
// limit of error read by the program's own number rules.
#include "lab_result.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "lab_cases.h"
#include "reading.h"
#include "tsv_fields.h"

namespace {

TEST(LabResult, TheTableOfCasesWorkedByHand) {
    std::istringstream table(lab_cases_tsv);
    int cases = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> f = tsv_fields(line);
        ASSERT_TRUE(f.size() == 9u || f.size() == 14u) << line;
        SCOPED_TRACE(f[0]);
        const double limit = f[3] == "-" ? 0.0 : std::strtod(f[3].c_str(), nullptr);
        const bool covered = f.size() == 14u;
        const coverage factor = !covered ? coverage::standard : f[9] == "2" ? coverage::two : coverage::student;
        const lab_result r =
            lab_result_of(std::strtod(f[1].c_str(), nullptr), std::strtod(f[2].c_str(), nullptr),
                          f[3] == "-" ? nullptr : &limit, f[4] == "1", factor, covered ? std::stoi(f[10]) : 0);
        EXPECT_EQ(r.expression.view(), f[5]);
        if (covered) {
            const std::string_view texts[] = {r.coverage.k_text.view(), r.coverage.freedom_text.view(),
                                              r.coverage.expanded_text.view()};
            for (std::size_t k = 0; k < 3; ++k) {
                if (f[11 + k] != "*") {
                    EXPECT_EQ(texts[k], f[11 + k]) << "column " << 12 + k;
                }
            }
            EXPECT_EQ(r.coverage.clause.view(), "，k = " + f[11]);
        }
        const std::string_view texts[] = {r.u_type_b_text.view(), r.u_c_text.view(), r.relative_text.view()};
        for (std::size_t k = 0; k < 3; ++k) {
            if (f[6 + k] != "*") {
                EXPECT_EQ(texts[k], f[6 + k]) << "column " << 7 + k;
            }
        }
        EXPECT_EQ(r.type_a_only, f[3] == "-");
        ++cases;
    }
    EXPECT_GT(cases, 20);
}

TEST(LabResult, CombinedUncertaintyAndItsEdges) {
    // Without a limit of error u_C is u_A exactly; with Δ, u_B is Δ/√3.
    EXPECT_EQ(lab_result_of(9.81234, 0.0123, nullptr, false).u_c, 0.0123);
    const double limit = 0.02;
    EXPECT_EQ(lab_result_of(9.81, 0.0, &limit, false).u_type_b, 0.02 / std::sqrt(3.0));
    EXPECT_EQ(lab_result_of(9.81, 0.0, &limit, false).limit_text.view(), "0.02");
    // Zero uncertainty: said so, the mean as printed.
    EXPECT_TRUE(lab_result_of(2.0, 0.0, nullptr, false).u_c_zero);
    // Squares beyond the double range, u_C within it: u_C all the same.
    const lab_result large = lab_result_of(1.0, 1e200, nullptr, false);
    EXPECT_FALSE(large.u_c_overflows);
    EXPECT_EQ(large.u_c, 1e200);
    const double huge_limit = 1e200;
    EXPECT_NEAR(lab_result_of(1.0, 1e200, &huge_limit, false).u_c / std::hypot(1e200, 1e200 / std::sqrt(3.0)), 1.0,
                1e-15);
    // U = 2·u_C beyond the double range, u_C within it: no expression.
    const lab_result expanded = lab_result_of(1.0, 1e308, nullptr, false, coverage::two);
    EXPECT_TRUE(expanded.coverage.overflows);
    EXPECT_FALSE(expanded.u_c_overflows);
    EXPECT_EQ(expanded.expression.view(), "");
    // u_C itself beyond the double range: no expression.
    const double largest_limit = 1.7e308;
    const lab_result r = lab_result_of(1.0, 1.7e308, &largest_limit, false);
    EXPECT_TRUE(r.u_c_overflows);
    EXPECT_EQ(r.expression.view(), "");
    // Measured once (the program's u_A is not-a-number): u_C is u_B, and
    // without a limit of error there is none.
    const double nan = std::nan("");
    const lab_result once = lab_result_of(123.45, nan, nullptr, false);
    EXPECT_TRUE(once.measured_once);
    EXPECT_TRUE(std::isnan(once.u_c));
    EXPECT_EQ(once.expression.view(), "");
    const double limit_of_error = 0.01;
    const lab_result once_with_limit = lab_result_of(123.45, nan, &limit_of_error, false);
    EXPECT_EQ(once_with_limit.u_c, 0.01 / std::sqrt(3.0));
    EXPECT_EQ(once_with_limit.u_c_text.view(), "0.005774");
    EXPECT_EQ(once_with_limit.expression.view(), "x = (123.450 ± 0.006)");
}

// Every text a number at any magnitude the doubles reach: E where the
// fraction or its percentage leaves the double range, or falls among the
// subnormals (from the two shortest decimals, exactly: a tie to even, a hair
// above one up), u_A beside the others, the limit of error with a power of
// ten. "*" is not checked; a limit of "-" is none.
TEST(LabResult, TextsAtTheEdgesOfTheDoubleRange) {
    const struct {
        const char* what;
        double mean;
        double u_type_a;
        const char* limit;
        const char* limit_text;
        const char* u_type_a_text;
        const char* u_type_b_text;
        const char* u_c_text;
        const char* relative;
        const char* expression;
    } cases[] = {
        {"a limit of 1e308: E in percent beyond the double range", 9.81, 0.01, "1e308", "1 × 10³⁰⁸", "0.01",
         "5.774 × 10³⁰⁷", "5.774 × 10³⁰⁷", "5.9 × 10³⁰⁸", "x = (0 ± 6) × 10³⁰⁷"},
        {"wavelengths in metres", 5.893e-07, 2.3094010767586767e-10, "2e-10", "2 × 10⁻¹⁰", "2.309 × 10⁻¹⁰",
         "1.155 × 10⁻¹⁰", "2.582 × 10⁻¹⁰", "0.044", "x = (5.8930 ± 0.0026) × 10⁻⁷"},
        {"the fraction itself beyond the double range", 1e-300, 1e10, "-", "", "1 × 10¹⁰", "", "1 × 10¹⁰", "1 × 10³¹²",
         "x = (0.0 ± 1.0) × 10¹⁰"},
        {"a subnormal mean", 5e-324, 1, "-", "", "1", "", "1", "2 × 10³²⁵", "*"},
        {"a fraction below the subnormals", 3, 5e-324, "-", "", "5 × 10⁻³²⁴", "", "5 × 10⁻³²⁴", "1.7 × 10⁻³²²", "*"},
        {"a tie beyond the range, to even", 1e-100, 1.25e300, "-", "", "1.25 × 10³⁰⁰", "", "1.25 × 10³⁰⁰",
         "1.2 × 10⁴⁰²", "*"},
        {"a tie beyond the range, up to even", -1e-100, 1.35e300, "-", "", "1.35 × 10³⁰⁰", "", "1.35 × 10³⁰⁰",
         "1.4 × 10⁴⁰²", "*"},
        {"a hair above a tie beyond the range", 3e-100, 3.7500000000000006e300, "-", "", "3.750 × 10³⁰⁰", "",
         "3.750 × 10³⁰⁰", "1.3 × 10⁴⁰²", "*"},
        {"a single value: no u_A", 2.5, std::nan(""), "0.5", "0.5", "", "0.2887", "0.2887", "12", "x = (2.50 ± 0.29)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double limit = std::strtod(c.limit, nullptr);
        const lab_result r = lab_result_of(c.mean, c.u_type_a, c.limit[0] == '-' ? nullptr : &limit, false);
        EXPECT_EQ(r.limit_text.view(), c.limit_text);
        EXPECT_EQ(r.u_type_a_text.view(), c.u_type_a_text);
        EXPECT_EQ(r.u_type_b_text.view(), c.u_type_b_text);
        EXPECT_EQ(r.u_c_text.view(), c.u_c_text);
        EXPECT_EQ(r.relative_text.view(), c.relative);
        if (std::string_view(c.expression) != "*") {
            EXPECT_EQ(r.expression.view(), c.expression);
        }
    }
    // The longest expression, the mean of the widest range to the place of
    // the smallest uncertainty, whole: "-1." and 632 digits, "0." and 632.
    const lab_result widest = lab_result_of(-1.7976931348623157e308, 1.5e-323, nullptr, false);
    EXPECT_EQ(widest.relative_text.view(), "8.3 × 10⁻⁶³⁰");
    EXPECT_EQ(widest.expression.size, 1293u);
    EXPECT_EQ(widest.expression.view().substr(0, 22), "x = (-1.79769313486231");
    EXPECT_TRUE(widest.expression.view().ends_with("00015) × 10³⁰⁸"));
}

TEST(LabResult, TheLimitOfErrorByTheProgramsNumberRules) {
    const struct {
        const char* text;
        limit_reading reading;
        double value;
    } cases[] = {
        {"", limit_reading::none, 0},
        {"  \t", limit_reading::none, 0},
        {"0.02", limit_reading::number, 0.02},
        {" 2e-2 ", limit_reading::number, 0.02},
        {".5", limit_reading::number, 0.5},
        {"-0", limit_reading::number, 0.0},
        {"0.02mm", limit_reading::not_a_number, 0},
        {"abc", limit_reading::not_a_number, 0},
        {"1e", limit_reading::not_a_number, 0},
        {"inf", limit_reading::not_a_number, 0},
        {"-0.01", limit_reading::negative, 0},
        {"1e400", limit_reading::not_finite, 0},
        // A fraction of two whole numbers, one division.
        {"1/60", limit_reading::number, 1.0 / 60},
        {" 1 / 3 ", limit_reading::number, 1.0 / 3},
        {"+2/3", limit_reading::number, 2.0 / 3},
        {"0/7", limit_reading::number, 0.0},
        {"999999999999999/7", limit_reading::number, 999999999999999.0 / 7},
        {"-1/60", limit_reading::negative, 0},
        {"1/0", limit_reading::not_a_number, 0},
        {"1/", limit_reading::not_a_number, 0},
        {"/60", limit_reading::not_a_number, 0},
        {"1.5/60", limit_reading::not_a_number, 0},
        {"1/60/2", limit_reading::not_a_number, 0},
        {"1/60mm", limit_reading::not_a_number, 0},
        {"1000000000000000/7", limit_reading::not_a_number, 0},  // (16 digits)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = -1.0;
        EXPECT_EQ(read_limit(c.text, value), c.reading);
        if (c.reading == limit_reading::number) {
            EXPECT_EQ(value, c.value);
            EXPECT_FALSE(std::signbit(value));
        }
    }
}

// The limit of error as an angle: in degrees, "1′" 1/60° (the double
// nearest to it, the one IEEE division of 1 by 60 gives), read_angle's
// forms; a number or a fraction stays one; what is neither stays no number.
TEST(LabResult, TheLimitOfErrorAsAnAngle) {
    const struct {
        const char* text;
        limit_reading reading;
        bool angle;
        double value;
        const char* degrees_text;
    } cases[] = {
        {"1′", limit_reading::number, true, 1.0 / 60, "0.01667"},
        {"1'", limit_reading::number, true, 1.0 / 60, "0.01667"},
        {" 1’ ", limit_reading::number, true, 1.0 / 60, "0.01667"},
        {"30″", limit_reading::number, true, 30.0 / 3600, "0.008333"},
        {"30\"", limit_reading::number, true, 30.0 / 3600, "0.008333"},
        {"0°1′", limit_reading::number, true, 1.0 / 60, "0.01667"},
        {"0.5°", limit_reading::number, true, 0.5, "0.5"},
        {"1′30″", limit_reading::number, true, 90.0 / 3600, "0.025"},
        {"0′", limit_reading::number, true, 0.0, "0"},
        {"-0′", limit_reading::number, true, 0.0, "0"},
        {"-1′", limit_reading::negative, true, 0, ""},
        {"0.02", limit_reading::number, false, 0.02, ""},
        {"1/60", limit_reading::number, false, 1.0 / 60, ""},
        {"1e400", limit_reading::not_finite, false, 0, ""},
        {"", limit_reading::none, false, 0, ""},
        {"1′′′", limit_reading::not_a_number, false, 0, ""},
        {"1°70′", limit_reading::not_a_number, false, 0, ""},
        {"abc", limit_reading::not_a_number, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const lab_limit l = read_lab_limit(c.text);
        EXPECT_EQ(l.reading, c.reading);
        EXPECT_EQ(l.angle, c.angle);
        if (c.reading == limit_reading::number) {
            EXPECT_EQ(l.value, c.value);
            EXPECT_FALSE(std::signbit(l.value));
            EXPECT_EQ(l.degrees_text.view(), c.degrees_text);
        }
    }
}

// A result in degrees also in degrees and minutes, with U (u_C for k = 1)
// in minutes, rounded as the expression is; nothing for another unit, nor
// where there is no expression or u_C is zero.
TEST(LabResult, AResultInDegreesInDegreesAndMinutes) {
    const double limit = 1.0 / 60;
    const double nan = std::nan("");
    const struct {
        const char* what;
        double mean;
        double u_type_a;
        const double* limit;
        bool round_up;
        coverage k;
        const char* unit;
        bool unit_degree;
        const char* text;
    } cases[] = {
        {"u_C of 0.6′", 19.1235, 0.01, nullptr, false, coverage::standard, "°", true, "19°07.4′ ± 0.6′"},
        {"typed deg", 19.1235, 0.01, nullptr, false, coverage::standard, " deg ", true, "19°07.4′ ± 0.6′"},
        {"rounded up", 19.1235, 0.01, nullptr, true, coverage::standard, "°", true, "19°07.4′ ± 0.6′"},
        {"U with k = 2", 19.1235, 0.01, nullptr, false, coverage::two, "°", true, "19°07.4′ ± 1.2′"},
        {"Δ仪 1′ measured once", 215.6, nan, &limit, false, coverage::standard, "°", true, "215°36.0′ ± 0.6′"},
        {"a carry into the degrees", 19.9999, 0.01, nullptr, false, coverage::standard, "°", true, "20°00.0′ ± 0.6′"},
        {"below zero", -0.5, 0.01, nullptr, false, coverage::standard, "°", true, "-0°30.0′ ± 0.6′"},
        {"in radians: none", 0.3, 0.01, nullptr, false, coverage::standard, "rad", false, ""},
        {"in minutes: none", 30, 1, nullptr, false, coverage::standard, "′", false, ""},
        {"no unit: none", 19.1235, 0.01, nullptr, false, coverage::standard, "", false, ""},
        {"u_C zero: none", 19.5, 0, nullptr, false, coverage::standard, "°", true, ""},
        {"measured once, no limit: none", 19.5, nan, nullptr, false, coverage::standard, "°", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const lab_result r = lab_result_of(c.mean, c.u_type_a, c.limit, c.round_up, c.k, 5);
        const lab_angle a = angle_result(r, c.mean, c.unit, c.round_up);
        EXPECT_EQ(a.unit_degree, c.unit_degree);
        EXPECT_EQ(a.text.view(), c.text);
    }
}

// The picture's tick labels: m × 10^power exactly, in plain decimals and in
// exponent form; and the shortest decimal of a double, for the axis's ends.
TEST(Decimal, ExactDecimalsWrittenPlainAndInExponentForm) {
    const struct {
        std::int64_t m;
        int power;
        std::string plain;
        const char* exponent;
    } cases[] = {
        {0, 0, "0", "0"},
        {0, -2, "0.00", "0"},
        {-15, -3, "-0.015", "-1.5e-2"},
        {15, -1, "1.5", "1.5e+0"},
        {120, 2, "12000", "1.2e+4"},
        {-5, 0, "-5", "-5e+0"},
        {25, -8, "0.00000025", "2.5e-7"},
        {1, 307, "1" + std::string(307, '0'), "1e+307"},
        {INT64_MIN, 0, "-9223372036854775808", "-9.223372036854775808e+18"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exponent);
        const decimal d = whole_times_ten_to(c.m, c.power);
        lab_text plain;
        add_plain(plain, d, 0);
        lab_text exponent;
        add_exponent_form(exponent, d);
        EXPECT_EQ(plain.view(), c.plain);
        EXPECT_EQ(exponent.view(), c.exponent);
    }
    lab_text largest;
    add_exponent_form(largest, shortest(1.7976931348623157e308));
    EXPECT_EQ(largest.view(), "1.7976931348623157e+308");
}

}  // namespace
