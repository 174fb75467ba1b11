// The quantities as the page keeps and gives them (a run's, a fitted
// line's, a fit's parameters), made into what indirect measurement and the
// Monte Carlo method take: each one's degrees of freedom, precision and
// partner or group, and its distribution. One rule for the lab's module and
// the native programs that the tests hold it to.
#pragma once

#include <string_view>

#include "formula.h"
#include "line_fit.h"
#include "monte_carlo.h"

// A quantity as given: its symbol, mean and u; its Type A part u_type_a
// (not-a-number: measured once) and count of readings; its degrees of
// freedom where they are its own (a fitted line's n − 2; not-a-number:
// from u_type_a and count); its partner's symbol ("" for none) and their
// covariance; its limit of error as typed ("" for none); and, for a fitted
// line's intercept kept with its slope, the line's x̄ and u(ȳ)
// (not-a-number otherwise); its unit as typed ("" for a plain number).
// A fit's parameter kept with the others of its fit: the id its group's
// members share (fit_group, "" for none: a quantity of no group, a line's
// pair too), its place in the group (fit_index, 0 … p − 1) and its row of
// the group's covariance matrix (fit_covariances, p numbers in the
// group's order, its own variance at fit_index); then u is the square
// root of that variance, freedom ν = n − p and count n.
struct given_quantity {
    std::string_view symbol;
    double mean = 0.0;
    double u = 0.0;
    double u_type_a = 0.0;
    double count = 0.0;
    double freedom = 0.0;
    std::string_view partner;
    double covariance = 0.0;
    std::string_view limit;
    double fit_x_mean = 0.0;
    double fit_u_y_mean = 0.0;
    std::string_view unit = {};
    std::string_view fit_group = {};
    double fit_index = 0.0;
    const double* fit_covariances = nullptr;
    int fit_covariance_count = 0;
};

// A fitted line's intercept and slope kept both, as the page keeps them
// (fit_panel.js): each with its u, ν = n − 2, its partner and their
// covariance, the intercept with its line's x̄ and u(ȳ); into out[0] (a)
// and out[1] (b).
void fitted_pair(const line_fit& fit, std::string_view a_symbol, std::string_view b_symbol, given_quantity* out);

// The first most_quantities of count given into out: each one's ν its own
// or freedom_of_measured's, its precision (precision_of_measured's for
// readings), its partner by its symbol among those given, or its group
// (its first member among those given) with its row. How many.
int quantities_of(const given_quantity* given, int count, quantity* out);

// What is wrong with the groups among the first most_quantities of count
// given, in a sentence that names a group's symbols (empty: nothing): the
// members of one group not of one fit (their p, n or ν not the same, a
// place in the matrix outside 0 … p − 1 or not a whole number, p beyond
// most_group_members, ν not a whole number of at least 1), two of them at
// one place, a covariance not a finite number, the matrix not symmetric,
// a u not the square root of its variance, or the matrix not positive
// semi-definite, each to within rounding (group_tolerance of the
// correlations).
lab_text group_fault(const given_quantity* given, int count);

// Their distributions (JCGM 101, 6.4), from quantities_of's quantities:
// readings as a t of n − 1 degrees with their limit's rectangular; one
// measured once as its rectangular; a fitted line's pair paired; a fitted
// line's slope or intercept kept alone as a t with the fit's own ν = n − 2,
// scaled by its u; a fit's group drawn jointly, a multivariate t with its
// ν = n − p, its scale matrix the group's covariance matrix.
void draw_inputs_of(const given_quantity* given, const quantity* quantities, int count, draw_input* out);
