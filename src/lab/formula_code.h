// The code a formula is parsed into, which its grammar makes
// (formula_parse.cpp), its evaluation runs (formula_run.cpp) and the budget
// uses (budget.cpp).
#pragma once

#include <string_view>

#include "decimal.h"
#include "formula.h"

enum class function : unsigned char { sqrt, sin, cos, tan, asin, acos, atan, ln, lg, exp, abs };

inline constexpr std::string_view function_names[] = {"sqrt", "sin", "cos", "tan", "asin", "acos",
                                                      "atan", "ln",  "lg",  "exp", "abs"};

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
};

// (A character makes at most one step: ° one of its own, not a product;
// the name on the left and the end none.)
struct formula_code {
    step steps[formula_most_characters + 1];
    int count = 0;
    bool uses[most_quantities] = {};  // the quantities it uses
    lab_text name;                    // the name on the formula's left, or y
};

// The formula parsed over count quantities (at most most_quantities): true,
// or false with the first fault found in fault (which is empty before).
bool parse_formula(std::string_view formula, const quantity* quantities, int count, formula_code& p, lab_text& fault);

// "公式第 k 个字符", for what goes wrong at character k.
void add_place(lab_text& text, int at);

// A value and its derivative with respect to one quantity (the one the run
// is for, or none); varies: it depends on some quantity at all.
struct dual {
    double v;
    double d;
    bool varies;
};

// Runs the code at the quantities' values (at: one for each quantity),
// the derivative taken with respect to quantity seed (-1: none): its value
// and derivative, or a fault.
dual run_dual(const formula_code& p, const double* at, int seed, lab_text& fault);
