// The fit as a student asks for it: the points as typed, a model (the
// straight line y = a + b·x, the line through the origin y = b·x, a
// polynomial y = b0 + b1·x + … + bN·x^N of degree 1 to 6, or any formula
// over x and named parameters with their starting values), the weights
// (none; each point's u(y); u(x) and u(y), York's line, the straight line
// only), the rounding and the coverage factor; and all that a panel shows
// of it, as texts: each parameter "NAME = value，u = …" and its result
// expression, s or χ² with its test, the parameters' correlations, and the
// numbers behind them (the values, their u and covariance, the residuals,
// points of the fitted curve for the picture). The fits themselves are
// the engines' (line_fit.*, linear_models.*, curve_fit.*): the straight
// line unweighted is line_fit's, figure for figure.
#pragma once

#include <string_view>

#include "curve_fit.h"
#include "decimal.h"
#include "line_fit.h"
#include "linear_models.h"
#include "statistics.h"

// The model: y = a + b·x; y = b·x; a polynomial of the degree given; a
// formula with its starting values.
enum class model_kind : unsigned char { line, origin, polynomial, formula };

// The weights: none; u(y), a third number on each line; u(y) and u(x), a
// third and a fourth (York's line).
enum class weighting : unsigned char { none, u_y, u_x_u_y };

inline constexpr int model_most_parameters = curve_most_parameters;
inline constexpr int model_most_points = linear_most_points;
inline constexpr int model_curve_points = 200;  // a curve's, for the picture (a straight line's: its two ends)

struct model_parameter {
    fixed_text<64> symbol;
    double value = 0.0;
    double u = 0.0;
    lab_text line;             // "b = 1.00212，u = 0.0004298": six significant digits, u four
    lab_text expression;       // "b = (1.0021 ± 0.0004)", with U; the value alone where u is zero
    coverage_result coverage;  // k (t at ν = n − p), U
};

// Two parameters' correlation r = cov/(u_i·u_j).
struct model_correlation {
    int first = 0;
    int second = 0;
    double r = 0.0;
    lab_text r_text;  // as add_correlation writes it
};

struct model_fit {
    lab_text fault;  // what is wrong, one sentence; empty when nothing is (and then nothing else)
    model_kind model = model_kind::line;
    weighting weights = weighting::none;
    lab_text name;    // what is fitted: y, or the name on the formula's left
    int n = 0;        // the points read
    int p = 0;        // the parameters
    int freedom = 0;  // ν = n − p
    double x[model_most_points];
    double y[model_most_points];
    double u_y[model_most_points];  // (zero where not given)
    double u_x[model_most_points];
    model_parameter parameter[model_most_parameters];
    double covariance[model_most_parameters * model_most_parameters];  // p×p, row by row
    int correlations = 0;                                              // every pair, first < second, where p ≥ 2
    model_correlation correlation[model_most_parameters * (model_most_parameters - 1) / 2];
    bool weighted = false;
    double s = 0.0;                               // unweighted: √(S/ν); weighted: not-a-number
    lab_text s_text;                              // four significant digits
    lab_text r_text;                              // the straight line unweighted: r, as line_fit gives it
    chi_square_test chi_square;                   // weighted (its numbers not-a-number else)
    lab_text chi_square_text;                     // four significant digits
    lab_text per_freedom_text;                    // χ²/ν, four significant digits
    lab_text probability_text;                    // Q, three significant digits
    double residual[model_most_points];           // y_i − f(x_i)
    int weighted_residuals = 0;                   // how many: n when weighted, else none
    double weighted_residual[model_most_points];  // e_i/u_i (York: e_i·√W_i)
    int curve_points = 0;
    double curve_x[model_curve_points];
    double curve_y[model_curve_points];  // not-a-number where the formula has no value
    int iterations = 0;                  // a formula's: Jacobians computed
    int evaluations = 0;                 // and the formula at every point

    // The engines' own results.
    line_fit line;
    polynomial_fit polynomial;
    york_fit york;
    curve_fit curve;
};

// The fit of the points in data (one a line: x y, then u(y) and u(x) as
// the weights say, apart by white space or one comma, each by the
// program's own number rules; empty lines passed over) by model (degree:
// a polynomial's, a whole number from 1 to 6; formula and starts: the
// formula over x and its parameters, "y = b1*(1-exp(-b2*x))", and their
// starting values, "b1 = 500, b2 = 1e-4"), weighted as weights says;
// round_up: the uncertainties rounded up rather than half to even; kind:
// the coverage factor (ν = n − p). The answer goes into fit, which is
// large: keep it apart from the stack.
void fit_model(std::string_view data, model_kind model, double degree, std::string_view formula,
               std::string_view starts, weighting weights, bool round_up, coverage kind, model_fit& fit);
