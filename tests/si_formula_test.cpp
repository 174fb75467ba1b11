// Formulas over quantities with units: the table of cases
// (si_formula_cases.tsv), the units of a slope and of a budget's
// coefficients, a difference of two °C readings to the bit, the value and
// u_C in SI whatever prefixes the quantities are typed with, and the Monte
// Carlo method in the unit shown.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formula.h"
#include "given_quantity.h"
#include "monte_carlo_report.h"
#include "si_formula_cases.h"
#include "si_quantities.h"
#include "tsv_fields.h"
#include "unit.h"

namespace {

// The distance from v to the next double away from zero.
double ulp_of(double v) { return std::nextafter(std::fabs(v), 1.0 / 0.0) - std::fabs(v); }

std::string joined_c_units(const indirect_result& r) {
    std::string out;
    for (int k = 0; k < r.rows; ++k) {
        out += (k > 0 ? ";" : "");
        out += r.row[k].c_unit.view();
    }
    return out;
}

TEST(SiFormulas, TheTableOfCases) {
    std::istringstream table(si_formula_cases_tsv);
    static indirect_result r;
    int cases = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> f = tsv_fields(line);
        ASSERT_EQ(f.size(), 10u) << line;
        SCOPED_TRACE(f[0]);
        const typed_quantities q = typed_quantities_of(f[3]);
        r = indirect_of(f[1], q.list.data(), static_cast<int>(q.list.size()), false, coverage::standard,
                        f[2] == "-" ? "" : f[2]);
        ++cases;
        EXPECT_EQ(r.fault.view(), f[9] == "-" ? "" : f[9]);
        if (f[9] != "-") {
            EXPECT_EQ(r.unit.view(), "");
            EXPECT_EQ(r.notes.view(), "");
            continue;
        }
        EXPECT_EQ(r.value_text.view(), f[4]);
        EXPECT_EQ(r.unit.view(), f[5]);
        EXPECT_EQ(r.u_c_text.view(), f[6]);
        EXPECT_EQ(joined_c_units(r), f[7]);
        for (int k = 0; k < r.rows; ++k) {
            EXPECT_EQ(r.row[k].u_unit.view(), q.list[static_cast<std::size_t>(r.row[k].quantity)].unit);
        }
        if (f[8] == "-") {
            EXPECT_EQ(r.notes.view(), "");
        } else if (f[8] != "*") {
            EXPECT_NE(r.notes.view().find(f[8]), std::string_view::npos) << r.notes.view();
        }
    }
    EXPECT_GE(cases, 25);
}

// A fitted line's slope's unit, y's over x's, simplified where exact; and a
// coefficient's, the result's over the quantity's, as typed.
TEST(SiFormulas, UnitsOfSlopesAndCoefficients) {
    struct quotient {
        const char* y;
        const char* x;
        const char* slope;
        const char* coefficient;
    };
    const quotient cases[] = {
        {"", "1/K", "K", "1/(1/K)"},        // ln R against 1/T: a thermistor's B
        {"V", "mA", "kΩ", "V/mA"},          // U against I
        {"mV", "A", "mΩ", "mV/A"},          //
        {"V", "A", "Ω", "V/A"},             //
        {"mm", "s", "mm/s", "mm/s"},        // no unit of one symbol: as typed
        {"N", "m", "N/m", "N/m"},           //
        {"N", "cm", "N/cm", "N/cm"},        //
        {"g", "cm^3", "g/cm^3", "g/cm^3"},  //
        {"m", "m", "", ""},                 // like units: a plain number
        {"mm", "m", "mm/m", "mm/m"},        // a plain number, but not 1
        {"°C", "°C", "", ""},               // a slope is of differences: K/K
        {"°C", "s", "K/s", "°C/s"},         //
        {"Pa", "mm", "Pa/mm", "Pa/mm"},     //
        {"", "cm", "1/cm", "1/cm"},         //
        {"Pa", "", "Pa", "Pa"},             //
        {"kg/m³", "mm", "kg/(m³·mm)", "kg/(m³·mm)"},
        {"W/(m·K)", "mm", "W/(m·K·mm)", "W/(m·K·mm)"},
        {"m", "m·s", "1/s", "m/(m·s)"},  // a rate, not Hz
        {"", "s", "1/s", "1/s"},         // ln A against t
        {"mg", "s", "mg/s", "mg/s"},     //
        {"g", "kg", "g/kg", "g/kg"},     // 10⁻³, a plain number: as typed
        {"furlong", "s", "furlong/s", "furlong/s"},
    };
    for (const quotient& c : cases) {
        lab_text slope;
        add_slope_unit(slope, c.y, c.x);
        lab_text coefficient;
        add_unit_quotient(coefficient, c.y, c.x);
        EXPECT_EQ(coefficient.view(), c.coefficient) << c.y << " / " << c.x;
        EXPECT_EQ(slope.view(), c.slope) << c.y << " / " << c.x;
    }
}

// A difference of two readings in °C is their difference in K to the bit
// (not the difference of two values near 293 K, which keeps some 11 bits
// fewer); a mean of them shown in °C, and 1/t, within an ulp or two.
TEST(SiFormulas, DifferencesOfCelsiusKeepTheirDigits) {
    static indirect_result r;
    const quantity q[] = {{"t1", 20.13, 0.01, 1.0 / 0.0, -1, 0.0, plain_precision, NAN, NAN, "°C"},
                          {"t2", 20.11, 0.01, 1.0 / 0.0, -1, 0.0, plain_precision, NAN, NAN, "°C"}};
    r = indirect_of("t1 - t2", q, 2, false);
    ASSERT_EQ(r.fault.view(), "");
    EXPECT_EQ(r.value, 20.13 - 20.11);
    EXPECT_EQ(r.unit.view(), "K");
    r = indirect_of("t1 - t2", q, 2, false, coverage::standard, "mK");
    EXPECT_EQ(r.value, (20.13 - 20.11) / 1e-3);
    r = indirect_of("-(t2 - t1) + (t1 - t1)", q, 2, false);
    EXPECT_EQ(r.value, 20.13 - 20.11);
    r = indirect_of("t1", q, 2, false, coverage::standard, "°C");
    EXPECT_EQ(r.value, 20.13);  // (273.15 K taken in and out again: the reading itself)
    r = indirect_of("(t1 + t2)/2", q, 2, false, coverage::standard, "°C");
    EXPECT_NEAR(r.value, 20.12, 4e-14);
    r = indirect_of("1/t1", q, 2, false);
    EXPECT_NEAR(r.value, 1.0 / 293.28, 2.0 * ulp_of(1.0 / 293.28)) << r.value;
}

struct typed_choice {
    const char* si;
    std::vector<const char*> typed;
};

// The units a quantity of each dimension may be typed in.
const typed_choice length{"m", {"m", "mm", "cm", "km", "μm", "dm", "nm"}};
const typed_choice mass{"kg", {"kg", "g", "mg", "t"}};
const typed_choice duration{"s", {"s", "ms", "min", "h", "μs"}};
const typed_choice force{"N", {"N", "kN", "mN", "kg·m/s²"}};
const typed_choice plane_angle{"rad", {"rad", "°", "′", "″", "mrad"}};
const typed_choice temperature{"K", {"K", "°C", "mK"}};
const typed_choice acceleration{"m/s^2", {"m/s^2", "cm/s²", "mm·ms^-2", "km/h^2"}};

struct property_formula {
    const char* formula;
    std::vector<const typed_choice*> units;
    std::vector<double> low;  // each quantity's mean in SI, drawn from [low, 2·low)
};

// The value in SI and u_C are the same, to the last few ulps, whatever
// units the quantities are typed in: each mean and u converted from SI to
// a unit drawn (convert_unit: the exact value rounded once), the formula
// computed with no unit of its own (its SI unit). (Measured: at most 5
// ulps apart in the value, 7 in u_C.)
TEST(SiFormulas, TheSameInEveryUnit) {
    const property_formula formulas[] = {
        {"E = 8*F*L*D/(pi*d^2*b*Δn)",
         {&force, &length, &length, &length, &length, &length},
         {5.0, 0.5, 1.0, 3e-4, 0.05, 3e-3}},
        {"g = 4*pi^2*L/T^2", {&length, &duration}, {0.5, 1.0}},
        {"ρ = 4*m/(pi*d^2*h)", {&mass, &length, &length}, {0.05, 0.01, 0.02}},
        {"n = sin(i)/sin(r)", {&plane_angle, &plane_angle}, {0.3, 0.2}},
        {"v = sqrt(2*h*g0)", {&length, &acceleration}, {0.5, 9.0}},
        {"y = 1/t + 1/(t + T)", {&temperature, &temperature}, {200.0, 250.0}},
        {"x = r*cos(φ) + r*sin(φ)^2", {&length, &plane_angle}, {1.0, 0.4}},
    };
    std::mt19937_64 engine(936);
    std::uniform_real_distribution<double> unit_interval(1.0, 2.0);
    static indirect_result si;
    static indirect_result typed;
    for (const property_formula& f : formulas) {
        const std::size_t n = f.units.size();
        for (int trial = 0; trial < 200; ++trial) {
            std::vector<std::string> symbols(n);
            std::vector<quantity> in_si(n);
            std::vector<quantity> in_typed(n);
            // (The symbols in the order the formula names them.)
            static const char* const names[][6] = {{"F", "L", "D", "d", "b", "Δn"},
                                                   {"L", "T"},
                                                   {"m", "d", "h"},
                                                   {"i", "r"},
                                                   {"h", "g0"},
                                                   {"t", "T"},
                                                   {"r", "φ"}};
            const auto which = static_cast<std::size_t>(&f - formulas);
            for (std::size_t k = 0; k < n; ++k) {
                const typed_choice& c = *f.units[k];
                const char* unit = c.typed[engine() % c.typed.size()];
                const double mean = f.low[k] * unit_interval(engine);
                const double u = mean * 1e-3 * unit_interval(engine);
                in_si[k] = {names[which][k], mean, u};
                in_si[k].unit = c.si;
                const std::string_view as_typed = unit;
                // (A u in °C is one in K: no offset.)
                const unit_conversion m = convert_unit(mean, c.si, as_typed);
                const unit_conversion w = convert_unit(u, c.si, as_typed == "°C" ? "K" : as_typed);
                ASSERT_EQ(m.fault.view(), "");
                in_typed[k] = {names[which][k], m.value, w.value};
                in_typed[k].unit = as_typed;
            }
            si = indirect_of(f.formula, in_si.data(), static_cast<int>(n), false);
            typed = indirect_of(f.formula, in_typed.data(), static_cast<int>(n), false);
            ASSERT_EQ(si.fault.view(), "") << f.formula;
            ASSERT_EQ(typed.fault.view(), "") << f.formula;
            ASSERT_EQ(si.unit.view(), typed.unit.view());
            const double value_ulps = std::fabs(typed.value - si.value) / ulp_of(si.value);
            const double u_ulps = std::fabs(typed.u_c - si.u_c) / ulp_of(si.u_c);
            EXPECT_LE(value_ulps, 8.0) << f.formula << " " << trial;
            EXPECT_LE(u_ulps, 16.0) << f.formula << " " << trial;
        }
    }
}

// The Monte Carlo method draws the quantities in their own units, and its
// y, u(y), intervals and histogram are in the unit the GUM's result is
// shown in.
TEST(SiFormulas, MonteCarloInTheUnitShown) {
    const double nan = std::nan("");
    const auto readings = [&](const char* symbol, double mean, double u, const char* unit) {
        given_quantity g{symbol, mean, u, u, 10.0, nan, "", 0.0, "", nan, nan};
        g.unit = unit;
        return g;
    };
    const std::vector<given_quantity> given = {
        readings("F", 9.800, 0.001, "N"),  readings("L", 80.00, 0.05, "cm"), readings("D", 150.00, 0.05, "cm"),
        readings("d", 0.600, 0.004, "mm"), readings("b", 7.50, 0.02, "cm"),  readings("Δn", 0.550, 0.010, "cm"),
    };
    static std::vector<double> values(most_trials);
    static monte_carlo_report report;
    report_monte_carlo("E = 8*F*L*D/(pi*d^2*b*Δn)", given.data(), static_cast<int>(given.size()), 7, values.data(),
                       most_trials, report, {}, "GPa");
    ASSERT_EQ(report.fault.view(), "");
    EXPECT_NEAR(report.gum_y, 201.6606, 1e-3);
    EXPECT_NEAR(report.run.y, 201.66, 0.5);
    // (Ten readings each, drawn as t with ν = 9: its standard deviation is
    // √(9/7) times u.)
    EXPECT_NEAR(report.run.u, std::sqrt(9.0 / 7.0) * report.gum_u, 0.05 * report.gum_u);
    EXPECT_LT(report.histogram_low, report.run.low);
    EXPECT_GT(report.histogram_high, report.run.high);
    EXPECT_GT(report.run.low, 190.0);
    EXPECT_LT(report.run.high, 215.0);
}

}  // namespace
