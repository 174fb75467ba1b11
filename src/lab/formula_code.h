// The code a formula is parsed into, which its grammar makes
// (formula_parse.cpp), its evaluation runs (formula_run.cpp) and the budget
// uses (budget.cpp).
#pragma once

#include <string_view>

#include "decimal.h"
#include "formula.h"

// (adiff takes two arguments, the others one.)
enum class function : unsigned char { sqrt, sin, cos, tan, asin, acos, atan, ln, lg, exp, abs, adiff };

inline constexpr std::string_view function_names[] = {"sqrt", "sin", "cos", "tan", "asin", "acos",
                                                      "atan", "ln",  "lg",  "exp", "abs",  "adiff"};

// The code a formula is parsed into: its steps in postfix order.
enum class op : unsigned char {
    number,
    quantity,
    add,
    subtract,
    multiply,
    divide,
    power,
    power_of,
    negate,
    degrees,
    call
};

struct step {
    op code;
    function f = function::sqrt;  // op::call
    int at = 0;                   // the character it stands at, counted from 1, for what goes wrong there
    int index = 0;                // op::quantity: which
    double value = 0.0;           // op::number; op::power_of: the exponent
    int from = 0;                 // the bytes of the formula it and its operands stand for: [from, to)
    int to = 0;
};

// (A character makes at most one step: ° one of its own, not a product;
// the name on the left and the end none.)
struct formula_code {
    step steps[formula_most_characters + 1];
    int count = 0;
    bool uses[most_quantities] = {};  // the quantities it uses
    lab_text name;                    // the name on the formula's left, or y
    // Each quantity's value in SI units: the value as given times scale,
    // plus 273.15 K where celsius (both as parse_formula leaves them: 1 and
    // false, the value as it stands); and the formula's value in the unit
    // it is shown in: the SI value less 273.15 K where result_celsius, over
    // result_scale (formula_units.h sets them).
    double scale[most_quantities] = {};
    bool celsius[most_quantities] = {};
    double result_scale = 1.0;
    bool result_celsius = false;
};

// The formula parsed over count quantities (at most most_quantities): true,
// or false with the first fault found in fault (which is empty before).
bool parse_formula(std::string_view formula, const quantity* quantities, int count, formula_code& p, lab_text& fault);

// "公式第 k 个字符", for what goes wrong at character k.
void add_place(lab_text& text, int at);

// A value and its derivative with respect to one quantity (the one the run
// is for, or none); varies: it depends on some quantity at all; kelvins:
// the value is v + kelvins × 273.15 K, the offsets of quantities in °C kept
// apart through sums and differences, so that t₁ − t₂ is (t₁ − t₂) K
// exactly as the readings' difference is, not the difference of two
// values near 293 K.
struct dual {
    double v;
    double d;
    bool varies;
    int kelvins = 0;        // offsets of 273.15 K kept apart from v (a value in °C taken in K)
    bool absolute = false;  // such offsets taken into v: a temperature, not a difference of two
};

// Runs the code at the quantities' values (at: one for each quantity, in
// its own unit), the derivative taken with respect to quantity seed (-1:
// none, else with respect to its value in its own unit): the formula's
// value and derivative in the unit it is shown in, or a fault.
dual run_dual(const formula_code& p, const double* at, int seed, lab_text& fault);
