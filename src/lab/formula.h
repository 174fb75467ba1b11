// Indirect measurement: a quantity computed from measured ones, y = f(x₁, …),
// written as a student writes it, and its uncertainty propagated as the GUM
// (JJF 1059.1-2012, 4.4) does: u_C(y) = √(Σ(c_i·u_i)² + 2·Σ c_i·c_j·cov_ij)
// with the sensitivity coefficients c_i = ∂f/∂x_i at the means, computed
// exactly by forward-mode automatic differentiation (dual numbers), not by
// differences; the covariances those of quantities that come in pairs (a
// fitted line's intercept and slope) or in a fit's group (the parameters of
// one fit with their covariance matrix), GUM 5.2.2, the others
// uncorrelated.
//
// The formula: numbers by the program's own number rules; the quantities'
// symbols; + − * / ^ and parentheses, with unary minus; the constants pi
// (π) and e; the functions sqrt sin cos tan asin acos atan ln lg exp abs,
// each with its argument in parentheses, and adiff(a, b), the difference of
// two angle readings taken the short way round the circle (a spectrometer's
// 359°50′ and 0°10′ are 20′ apart); students' forms too: × and · for *, ÷
// for /, − for -, ² and ³ as powers, and ° after a plain number that is an
// angle in degrees (sin(θ°), sin(30°)): the trigonometric functions take
// radians, and a quantity with an angle unit (° ′ ″ rad) enters in radians,
// as every quantity enters in SI units (formula_units). An
// optional name on the left: "ρ = 4*m/(pi*d^2*h)". A missing operator
// (2m) is an error, not a product. The formula is parsed into code of
// its own, without recursion, and run as often as there are quantities in
// it: its length and its nesting are bounded, and nothing can overflow the
// stack.
#pragma once

#include <cmath>
#include <limits>
#include <string_view>

#include "decimal.h"
#include "statistics.h"

inline constexpr int formula_most_characters = 500;
// What is said of a formula too long even to be taken (beyond what any
// text a caller can hold: longer than the grammar's own limit).
inline constexpr std::string_view formula_beyond_holding = "公式太长。";
inline constexpr int formula_most_depth = 32;  // parentheses (a function's too) inside one another
inline constexpr int most_quantities = 24;
inline constexpr int most_group_members = 12;  // a fit's parameters (model_most_parameters)
// The covariance rows a budget can have: a pair for every two members of a
// group (or a line's pair), with at most most_quantities quantities.
inline constexpr int most_covariance_rows = most_quantities * (most_group_members - 1) / 2;
inline constexpr int symbol_most_characters = 16;

// A measured quantity as the formula uses it: its symbol, its mean, its
// standard uncertainty (both in its unit, as typed: "" for a plain number;
// the formula takes them in SI units) and that uncertainty's degrees of freedom (ν_eff of
// its own, not truncated; infinite when it has no Type A part); the
// quantity it is correlated with (an index among those given, or −1), with
// their covariance; and a bound on its u's relative error (for truncating
// ν_eff: type_a_precision's for readings near a large offset).
//
// A fitted line's intercept a, correlated with its slope b, carries the
// line's centre too: x̄ and u(ȳ) = s/√n, the line's value at x̄ and its
// uncertainty, which is uncorrelated with b. A formula that uses both
// then propagates through ȳ and b (a = ȳ − b·x̄), where nothing cancels:
// through a and b with their covariance, u(a)², (x₀·u(b))² and the
// covariance's term of a + b·x₀ are each some 10¹² times u_C² for x near
// 3·10⁶, and cancel to nothing in doubles.
//
// A fit's parameter kept with the others of its fit (a group) has their
// covariance matrix's row: group is the index of the group's first
// member among those given (−1: none), group_index its place in the
// matrix, group_covariances its row (the group's p numbers, its own
// variance at group_index); partner is then −1.
struct quantity {
    std::string_view symbol;
    double mean = 0.0;
    double u = 0.0;
    double freedom = 1.0 / 0.0;
    int partner = -1;
    double covariance = 0.0;
    double precision = plain_precision;
    double fit_x_mean = std::numeric_limits<double>::quiet_NaN();    // an intercept's line's x̄ (NaN: none)
    double fit_u_y_mean = std::numeric_limits<double>::quiet_NaN();  // and its u(ȳ)
    std::string_view unit = {};  // as typed (a fitted line's slope: y's over x's; its intercept: y's)
    int group = -1;
    int group_index = 0;
    const double* group_covariances = nullptr;
};

// Whether q is a fitted line's intercept that carries its line's centre.
inline bool has_centre(const quantity& q) {
    return q.partner >= 0 && std::isfinite(q.fit_x_mean) && std::isfinite(q.fit_u_y_mean);
}

// Whether text can be a quantity's symbol: a letter (Latin or Greek) or _,
// then letters, digits and _, at most symbol_most_characters of them, and
// not the name of a function or a constant: empty when it can, otherwise
// why not, in a sentence.
lab_text check_symbol(std::string_view text);

// A text quoted in a sentence, “text”, and the invisible characters it
// holds (a control character, a space but ASCII's, a zero-width one, a byte
// order mark …) named after it by their code points, as in “9.81 ”（含不可见字符
// U+00A0）: quoted alone, such a text would look like nothing, or valid.
// add_invisible: that note alone (nothing where there is none).
void add_quoted(lab_text& sentence, std::string_view text);
void add_invisible(lab_text& sentence, std::string_view text);

// One quantity the formula uses: ∂f/∂x_i at the means, its contribution
// |c_i|·u_i and that contribution's share of u_C², with their texts.
struct budget_row {
    int quantity = 0;  // index into the quantities given
    double c = 0.0;
    double contribution = 0.0;
    double share = 0.0;  // a fraction; not-a-number when u_C is zero
    lab_text c_text;
    lab_text u_text;
    fixed_text<512> c_unit;  // c's unit: the result's over the quantity's, as typed ("Pa/mm"; "" for a plain number)
    fixed_text<256> u_unit;  // u's: the quantity's, as typed (at most unit_most_characters characters)
    lab_text contribution_text;
    lab_text square_text;  // (c_i·u_i)², its part of u_C², four significant digits
    lab_text share_text;   // in percent, three significant digits; empty when u_C is zero
};

// A figure's text: a number to a few significant digits, or that it is
// beyond the double range.
using figure_text = fixed_text<64>;

// A pair of correlated quantities the formula uses both of (a line's pair,
// or two of a group): their term 2·c_i·c_j·cov_ij in u_C², and its share
// of u_C² (negative where it takes from it).
struct covariance_row {
    int first = 0;  // indices into the quantities given
    int second = 0;
    double term = 0.0;
    double share = 0.0;
    figure_text c_text;      // 2·c_i·c_j, four significant digits
    figure_text cov_text;    // cov_ij, four significant digits
    figure_text term_text;   // the term, four significant digits
    figure_text share_text;  // in percent, three significant digits; empty when u_C is zero
    // A fitted line's intercept and slope with the line's centre: u_C² has
    // their part from ȳ and b, uncorrelated, (c_a·u(ȳ))² + ((c_b −
    // x̄·c_a)·u(b))², which these give (four significant digits).
    int intercept = -1;  // index into the quantities given (−1: not so)
    figure_text y_part_text;
    figure_text b_part_text;
    bool grouped = false;  // the two are of one fit's group
};

struct indirect_result {
    lab_text fault;  // what is wrong and where, one sentence; empty when nothing is
    lab_text name;   // the name on the formula's left, or y
    lab_text unit;   // the unit the value, u_C and the budget's contributions are in ("" for none)
    lab_text notes;  // what was done with the units, in sentences ("" for nothing to say)
    double value = 0.0;
    lab_text value_text;  // six significant digits
    int rows = 0;         // the quantities the formula uses, in the order given
    budget_row row[most_quantities];
    int covariance_rows = 0;
    covariance_row covariance[most_covariance_rows];
    double u_c = 0.0;
    lab_text u_c_text;                // four significant digits
    lab_text relative_text;           // u_r = u_C/|y| in percent, two significant digits; empty when y is zero
    lab_text expression;              // "ρ = (7.88 ± 0.05) × 10³", the unit (then coverage.clause) left to the page
    bool u_c_zero = false;            // the expression is the value as computed
    coverage_result coverage;         // k, ν_eff over the inputs (Welch–Satterthwaite) and U = k·u_C
    bool freedom_undefined = false;   // k = t asked with correlated inputs: Welch–Satterthwaite does not apply
    bool covariance_cancels = false;  // a covariance takes back more than u_C²: some shares are beyond 100 %
};

// The formula at the quantities' means, its coefficients and its combined
// uncertainty (round_up: rounded up rather than half to even; kind: the
// coverage factor, the expression then with U; unit: the formula's unit as
// typed, "" for none), all computed in SI units and shown in the unit
// formula_units gives; or, with fault set and nothing else, why there is
// none.
indirect_result indirect_of(std::string_view formula, const quantity* quantities, int count, bool round_up,
                            coverage kind = coverage::standard, std::string_view unit = {});
