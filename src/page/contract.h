// The lab module's contract with the page, listed once: its choices (named
// values), the record types its arguments hold, and its functions, each with
// the record of its named arguments and the record of its answer. The
// module exports typea_NAME(const NAME_arguments*) -> const NAME_answer* for
// each function, and typea_contract, this list as a record, from which the
// build writes the page's module of it (cmake/make-contract.mjs).
#pragma once

#include "model_fit.h"
#include "monte_carlo_report.h"
#include "reading.h"
#include "record.h"
#include "statistics.h"

// The coverage factor: k = 1 (u_C), k = 2, or k = t_0.975(ν_eff).
#define TYPEA_COVERAGE_VALUES(value, type) value(type, standard) value(type, two) value(type, student)
TYPEA_CHOICE(coverage, TYPEA_COVERAGE_VALUES);

// How the limit of error's text was read.
#define TYPEA_LIMIT_READING_VALUES(value, type) \
    value(type, none) value(type, number) value(type, not_a_number) value(type, negative) value(type, not_finite)
TYPEA_CHOICE(limit_reading, TYPEA_LIMIT_READING_VALUES);

// How the Monte Carlo method drew an input: as readings (a t, with its
// limit's rectangular), measured once (the rectangular alone), paired
// with a fitted line's other parameter, or grouped with the other
// parameters of its fit that the formula uses (a multivariate t).
#define TYPEA_DRAW_KIND_VALUES(value, type) \
    value(type, readings) value(type, once) value(type, paired) value(type, grouped)
TYPEA_CHOICE(draw_kind, TYPEA_DRAW_KIND_VALUES);

// The GUM's result beside the Monte Carlo method's: validated, not
// validated, not yet (the draws' cap came before the interval's ends were
// known well enough), or none (no GUM interval).
#define TYPEA_VERDICT_VALUES(value, type) \
    value(type, validated) value(type, not_validated) value(type, not_yet) value(type, none)
TYPEA_CHOICE(verdict, TYPEA_VERDICT_VALUES);

// How the Monte Carlo interval stands beside the GUM's where they differ.
#define TYPEA_COMPARED_VALUES(value, type) \
    value(type, alike) value(type, shifted) value(type, narrower) value(type, wider)
TYPEA_CHOICE(compared, TYPEA_COMPARED_VALUES);

// The fit's model, its weights, and what a weighted fit's χ² says of the
// u(y) given.
#define TYPEA_MODEL_KIND_VALUES(value, type) \
    value(type, line) value(type, origin) value(type, polynomial) value(type, formula)
TYPEA_CHOICE(model_kind, TYPEA_MODEL_KIND_VALUES);
#define TYPEA_WEIGHTING_VALUES(value, type) value(type, none) value(type, u_y) value(type, u_x_u_y)
TYPEA_CHOICE(weighting, TYPEA_WEIGHTING_VALUES);
#define TYPEA_CHI_SQUARE_VERDICT_VALUES(value, type) \
    value(type, consistent) value(type, u_too_small) value(type, u_too_large)
TYPEA_CHOICE(chi_square_verdict, TYPEA_CHI_SQUARE_VERDICT_VALUES);

// The choices, choice(name) each.
#define TYPEA_CHOICES(choice)                                                                                    \
    choice(coverage) choice(limit_reading) choice(draw_kind) choice(verdict) choice(compared) choice(model_kind) \
        choice(weighting) choice(chi_square_verdict)

// A measured quantity as indirect measurement takes it: its symbol, mean and
// u, its Type A part (not-a-number for a single value) and how many values
// it has; its degrees of freedom where they are its own (a fitted line's
// n − 2; not-a-number: from its Type A part and count); the symbol of the
// quantity it is correlated with ("" for none) and their covariance; its
// limit of error as typed ("" for none: the Monte Carlo method's
// rectangular); for a fitted line's intercept kept with its slope, the
// line's x̄ and u(ȳ) = s/√n (not-a-number for any other quantity); its
// unit as typed ("" for a plain number: mean, u and limit are in it); and
// for a fit's parameter kept with the others of its fit, the id its
// group shares with them (fit_group; "" for none, a line's pair too), its
// place in the group (fit_index, 0 … p − 1) and its row of the group's
// covariance matrix (fit_covariances, p numbers in the group's order, its
// own variance at fit_index; empty for none), freedom then ν = n − p, u
// the square root of its variance and count n.
#define TYPEA_QUANTITY(field)                                                                              \
    field(symbol, text) field(mean, number) field(u, number) field(u_type_a, number) field(count, number)  \
        field(freedom, number) field(partner, text) field(covariance, number) field(limit, text)           \
            field(fit_x_mean, number) field(fit_u_y_mean, number) field(unit, text) field(fit_group, text) \
                field(fit_index, number) field(fit_covariances, doubles)
TYPEA_RECORD(quantity_record, TYPEA_QUANTITY);
using page_quantity_records = page_records;

// The record types that arguments hold, type(name, list) each: NAME_records
// is a field of an array of them.
#define TYPEA_ARGUMENT_RECORDS(type) type(quantity, TYPEA_QUANTITY)

// The coverage factor's fields of an answer: k, ν_eff (for k = t), U and the
// clause that ends the expression.
#define TYPEA_COVERAGE(field) \
    field(k, text) field(freedom, text) field(expanded, text) field(clause, text) field(expanded_overflows, flag)

// The result as a lab report writes it, from a run's mean, Type A
// uncertainty and count, the limit of error as typed, whether the
// uncertainty is rounded up, the coverage factor, and the unit as typed.
#define TYPEA_LAB_RESULT_ARGUMENTS(field)                                                                     \
    field(mean, number) field(u_type_a, number) field(count, number) field(limit, text) field(round_up, flag) \
        field(k, coverage) field(unit, text)
// How the limit was read, then lab_result's texts (u_type_a: u_A to four
// significant digits, as u_type_b and u_c are, empty for a single value) and flags, and u_C
// itself; whether the limit was typed as an angle (then limit_degrees, its
// value in degrees to four significant digits), whether the unit is the
// degree, and the result in degrees and minutes (angle: "19°07.4′ ± 0.6′",
// or empty).
#define TYPEA_LAB_RESULT_ANSWER(field)                                                                            \
    field(reading, limit_reading) field(limit, text) field(u_type_a, text) field(u_type_b, text) field(u_c, text) \
        field(relative, text) field(expression, text) field(u_c_zero, flag) field(u_c_overflows, flag)            \
            field(measured_once, flag) field(u_c_value, number) TYPEA_COVERAGE(field) field(limit_angle, flag)    \
                field(limit_degrees, text) field(unit_degree, flag) field(angle, text)

// What a unit's field says of the unit typed there (unit_said): its name
// and what it is in SI units, or why it is none (fault); both empty for an
// empty unit.
#define TYPEA_UNIT_SAID_ARGUMENTS(field) field(unit, text)
#define TYPEA_UNIT_SAID_ANSWER(field) field(said, text) field(fault, text)

// An angle in degrees, minutes and seconds read (read_angle): why not
// (fault, empty: read), its value in degrees and exactly ("n/d").
#define TYPEA_READ_ANGLE_ARGUMENTS(field) field(text, text)
#define TYPEA_READ_ANGLE_ANSWER(field) field(fault, text) field(degrees, number) field(exact, text)

// Grubbs' test on a run's values with their mean (GB/T 4883-2008, one
// outlier at 0.05).
#define TYPEA_GRUBBS_ARGUMENTS(field) field(values, doubles) field(mean, number)
#define TYPEA_GRUBBS_ANSWER(field) \
    field(applies, flag) field(outlier, flag) field(index, number) field(g, text) field(g_crit, text) field(value, text)

// Whether a text can be a quantity's symbol: why not (empty: it can).
#define TYPEA_SYMBOL_CHECK_ARGUMENTS(field) field(symbol, text)
#define TYPEA_SYMBOL_CHECK_ANSWER(field) field(why, text)

// An indirect measurement: the formula over the quantities, whether the
// uncertainty is rounded up, the coverage factor, the formula's unit as
// typed; what is wrong (empty: nothing), or the value, the budget (a row
// for each quantity the formula uses), u_C, u_r and the result's
// expression, in the unit shown (unit: typed, or the SI unit derived),
// with what was done with the units (notes: sentences, "" for none).
#define TYPEA_INDIRECT_ARGUMENTS(field) \
    field(formula, text) field(quantities, quantity_records) field(round_up, flag) field(k, coverage) field(unit, text)
// A quantity's row: its symbol, c_i, u_i, |c_i|·u_i, (c_i·u_i)² (its part of
// u_C²) and its share of u_C²; c_i's unit (the result's over the
// quantity's) and u_i's (the quantity's).
#define TYPEA_BUDGET_ROW(field)                                                                       \
    field(symbol, text) field(c, number) field(c_text, text) field(u, text) field(contribution, text) \
        field(square, text) field(share, text) field(c_unit, text) field(u_unit, text)
// A covariance's row of the budget: the two quantities, 2·c_i·c_j, cov_ij,
// the term 2·c_i·c_j·cov_ij in u_C² and its share of u_C² (negative where
// it takes from it).
// With a fitted line's centre: the intercept's symbol and their part of
// u_C² through ȳ and b, (c_a·u(ȳ))² and ((c_b − x̄·c_a)·u(b))² ("" else);
// whether the two are of one fit's group.
#define TYPEA_COVARIANCE_ROW(field)                                                                                  \
    field(first, text) field(second, text) field(c_text, text) field(cov, text) field(term, text) field(share, text) \
        field(intercept, text) field(y_part, text) field(b_part, text) field(grouped, flag)
#define TYPEA_INDIRECT_ANSWER(field)                                                                       \
    field(fault, text) field(name, text) field(value, number) field(value_text, text) field(rows, records) \
        field(covariances, records) field(u_c, number) field(u_c_text, text) field(relative, text)         \
            field(expression, text) field(u_c_zero, flag) field(freedom_undefined, flag)                   \
                field(covariance_cancels, flag) field(unit, text) field(notes, text) TYPEA_COVERAGE(field)

// m × 10^power exactly, or the
// shortest decimal that reads back as a finite v: in plain decimals and in
// exponent form (the picture's tick labels).
#define TYPEA_DECIMAL_LABELS_ARGUMENTS(field) field(m, whole) field(power, number)
#define TYPEA_SHORTEST_LABELS_ARGUMENTS(field) field(v, number)
#define TYPEA_LABELS_ANSWER(field) field(plain, text) field(exponent, text)

// Paired readings (one pair a line, as typed), y's limit of error as typed
// (for the slope by successive differences), whether the uncertainties are
// rounded up, the coverage factor, x's and y's units as typed (the slope's
// unit, slope_unit, is y's over x's, simplified where that is exact: V/mA
// is kΩ): what is wrong (empty: nothing), or the
// pairs read, the residuals, the line y = a + b·x with r, s, u(a), u(b),
// cov(a, b) and their expressions (the coverage factor's fields are b's;
// a's U apart), and the slope by successive differences where the x allow
// it (or why not).
#define TYPEA_LINE_FIT_ARGUMENTS(field)                                                                 \
    field(data, text) field(y_limit, text) field(round_up, flag) field(k, coverage) field(x_unit, text) \
        field(y_unit, text)
#define TYPEA_LINE_FIT_ANSWER(field)                                                                                   \
    field(fault, text) field(n, number) field(x, doubles) field(y, doubles) field(residuals, doubles) field(a, number) \
        field(b, number) field(r, number) field(s, number) field(u_a_value, number) field(u_b_value, number)           \
            field(cov_value, number) field(line_freedom, number) field(x_mean, number) field(u_y_mean, number)         \
                field(perfect, flag) field(a_text, text) field(b_text, text) field(r_text, text) field(s_text, text)   \
                    field(u_a, text) field(u_b, text) field(cov, text) field(a_expression, text)                       \
                        field(b_expression, text) field(a_expanded, text) TYPEA_COVERAGE(field)                        \
                            field(differences, flag) field(differences_why, text) field(half_count, number)            \
                                field(deltas, doubles) field(spacing, text) field(delta_mean, text)                    \
                                    field(u_delta_type_a, text) field(u_delta_type_b, text) field(u_delta, text)       \
                                        field(differences_slope, text) field(u_differences_slope, text)                \
                                            field(differences_expression, text) field(differences_k, text)             \
                                                field(differences_freedom, text) field(differences_expanded, text)     \
                                                    field(differences_clause, text)                                    \
                                                        field(y_limit_reading, limit_reading) field(slope_unit, text)

// The Monte Carlo method beside the GUM's result (JCGM 101): the formula
// over the quantities, the seed of the draws and the least number of them
// (0: as the adaptive procedure finds), the formula's unit as typed (the
// values in the unit indirect shows them in); what is wrong (empty: nothing), or
// M (and the draws where the formula has no value), whether the adaptive
// procedure reached two stable digits of u(y), whether u(y) is defined
// (not when a quantity whose t has ν ≤ 2 is used: its symbol), the
// formula's name, y, u(y), the symmetric and the shortest 95 % intervals
// (their numbers, and their texts to u(y)'s two digits, or to the
// interval's own where u(y) is far beyond its spread), the GUM's y, u_C, k
// and interval, d_low, d_high, the tolerance, the verdict on the GUM's
// result and how the two intervals differ, how each input the formula uses
// was drawn, and the histogram of the values (counts of equal bins from
// histogram_low to histogram_high).
// A run may be made a piece at a time (in a page that must not wait on
// it): at most `blocks` blocks of draws a call (0: no limit), answered
// with finished unset and only trials until it is done; resume goes on
// from the last call's pause (its own formula and quantities).
#define TYPEA_MONTE_CARLO_ARGUMENTS(field)                                                          \
    field(formula, text) field(quantities, quantity_records) field(seed, whole) field(least, whole) \
        field(blocks, whole) field(resume, flag) field(unit, text)
// An input as drawn: its symbol, how, its t's ν and scale, its rectangular's
// half-width (empty: none).
#define TYPEA_DRAWN(field) \
    field(symbol, text) field(kind, draw_kind) field(freedom, text) field(scale, text) field(half_width, text)
// (Its progress, all that a run in pieces answers until it is done, or one
// with a fault; then its results.)
#define TYPEA_MONTE_CARLO_PROGRESS(field) field(fault, text) field(finished, flag) field(trials, whole)
#define TYPEA_MONTE_CARLO_RESULTS(field)                                                                              \
    field(undefined_draws, whole) field(stable, flag) field(u_defined, flag) field(undefined_symbol, text)            \
        field(name, text) field(y, number) field(u, number) field(low, number) field(high, number)                    \
            field(shortest_low, number) field(shortest_high, number) field(y_text, text) field(u_text, text)          \
                field(low_text, text) field(high_text, text) field(shortest_low_text, text)                           \
                    field(shortest_high_text, text) field(digits_from_interval, flag) field(gum_y, number)            \
                        field(gum_u, number) field(gum_expanded, number) field(gum_k, text) field(gum_low_text, text) \
                            field(gum_high_text, text) field(d_low, text) field(d_high, text) field(tolerance, text)  \
                                field(verdict, verdict) field(compared, compared) field(rectangular_dominates, flag)  \
                                    field(drawn, records) field(histogram, doubles) field(histogram_low, number)      \
                                        field(histogram_high, number)
#define TYPEA_MONTE_CARLO_ANSWER(field) TYPEA_MONTE_CARLO_PROGRESS(field) TYPEA_MONTE_CARLO_RESULTS(field)

// The fit by model (as typed: the points, one a line, x y and u(y), u(x)
// as the weights say; the model, a polynomial's degree, the formula and
// its starting values; the weights; whether the uncertainties are rounded
// up; the coverage factor, at ν = n − p): what is wrong (empty: nothing),
// or what is fitted (y, or the formula's name), n, p, ν, the points read
// (u(y) and u(x) zero where not given), a row for each parameter, their
// covariance matrix row by row, the correlation of every pair, s
// (unweighted; its number not-a-number else) or χ², χ²/ν, Q and the
// verdict (weighted; not-a-number else), r (the straight line
// unweighted), the residuals y − f(x) and the weighted ones (e/u(y);
// York's e·√W; none unweighted), the fitted curve's points for the
// picture, and a formula's iterations and evaluations.
#define TYPEA_MODEL_FIT_ARGUMENTS(field)                                                                      \
    field(data, text) field(model, model_kind) field(degree, number) field(formula, text) field(starts, text) \
        field(weights, weighting) field(round_up, flag) field(k, coverage)
// A parameter's row: its symbol, value and u, its line "b = …，u = …", its
// result's expression and its coverage factor's fields.
#define TYPEA_FIT_PARAMETER(field)                                                                      \
    field(symbol, text) field(value, number) field(u, number) field(line, text) field(expression, text) \
        TYPEA_COVERAGE(field)
// Two parameters' correlation, r = cov/(u·u), and its text.
#define TYPEA_FIT_CORRELATION(field) field(first, text) field(second, text) field(r, number) field(r_text, text)
#define TYPEA_MODEL_FIT_ANSWER(field)                                                                               \
    field(fault, text) field(name, text) field(n, number) field(p, number) field(freedom, number) field(x, doubles) \
        field(y, doubles) field(u_y, doubles) field(u_x, doubles) field(parameters, records)                        \
            field(covariance, doubles) field(correlations, records) field(weighted, flag) field(s, number)          \
                field(s_text, text) field(r_text, text) field(chi_square, number) field(chi_square_text, text)      \
                    field(per_freedom, number) field(per_freedom_text, text) field(probability, number)             \
                        field(probability_text, text) field(verdict, chi_square_verdict) field(verdict_text, text)  \
                            field(residuals, doubles) field(weighted_residuals, doubles) field(curve_x, doubles)    \
                                field(curve_y, doubles) field(iterations, number) field(evaluations, number)

// The functions, function(name, arguments, answer) each.
// clang-format off
#define TYPEA_LAB_FUNCTIONS(function)                                                   \
    function(lab_result, TYPEA_LAB_RESULT_ARGUMENTS, TYPEA_LAB_RESULT_ANSWER)           \
    function(grubbs, TYPEA_GRUBBS_ARGUMENTS, TYPEA_GRUBBS_ANSWER)                       \
    function(symbol_check, TYPEA_SYMBOL_CHECK_ARGUMENTS, TYPEA_SYMBOL_CHECK_ANSWER)     \
    function(indirect, TYPEA_INDIRECT_ARGUMENTS, TYPEA_INDIRECT_ANSWER)                 \
    function(decimal_labels, TYPEA_DECIMAL_LABELS_ARGUMENTS, TYPEA_LABELS_ANSWER)       \
    function(shortest_labels, TYPEA_SHORTEST_LABELS_ARGUMENTS, TYPEA_LABELS_ANSWER)     \
    function(line_fit, TYPEA_LINE_FIT_ARGUMENTS, TYPEA_LINE_FIT_ANSWER)                 \
    function(monte_carlo, TYPEA_MONTE_CARLO_ARGUMENTS, TYPEA_MONTE_CARLO_ANSWER)       \
    function(unit_said, TYPEA_UNIT_SAID_ARGUMENTS, TYPEA_UNIT_SAID_ANSWER)             \
    function(read_angle, TYPEA_READ_ANGLE_ARGUMENTS, TYPEA_READ_ANGLE_ANSWER)           \
    function(model_fit, TYPEA_MODEL_FIT_ARGUMENTS, TYPEA_MODEL_FIT_ANSWER)
// clang-format on

// The records of each function's arguments and answer.
#define TYPEA_FUNCTION_RECORDS(name, arguments, answer) \
    TYPEA_RECORD(name##_arguments, arguments);          \
    TYPEA_RECORD(name##_answer, answer);
TYPEA_LAB_FUNCTIONS(TYPEA_FUNCTION_RECORDS)
TYPEA_RECORD(budget_record, TYPEA_BUDGET_ROW);
TYPEA_RECORD(drawn_record, TYPEA_DRAWN);
TYPEA_RECORD(covariance_record, TYPEA_COVARIANCE_ROW);
TYPEA_RECORD(fit_parameter_record, TYPEA_FIT_PARAMETER);
TYPEA_RECORD(fit_correlation_record, TYPEA_FIT_CORRELATION);
