// A fit's group of parameters as indirect measurement and the Monte Carlo
// method take it: the covariance matrix of the members a formula uses,
// factored once (budget.cpp), for u_C² = cᵀ·V·c as a sum of squares and
// for the members' joint draws.
#pragma once

#include "double_double.h"
#include "formula.h"

// Some members of a fit's group, count of them (at most
// most_group_members), with their covariance matrix v (count × count, row
// by row; its lower triangle is read), factored as v = D·R·D, D the square
// roots of v's diagonal and R the correlations, R = P·L·Lᵀ·Pᵀ by
// Cholesky's method with diagonal pivoting (the largest pivot left first),
// in double-double: the member at L's row k is order[k], and L has rank
// columns (the pivots left once the largest is no longer above zero are
// dropped: R to within tolerance of them). A member of zero variance has
// no correlation (its covariances must be zero).
struct group_factor {
    int count = 0;
    int rank = 0;
    int order[most_group_members] = {};
    dd scale[most_group_members] = {};  // D, by member
    dd l[most_group_members][most_group_members] = {};
};

// v's factor into f; false where v is not a covariance matrix to within
// tolerance (of the correlations): a diagonal negative or not finite, a
// covariance of a member of zero variance not zero, a pivot below
// −tolerance where the largest is not above zero, or what is left beside
// it beyond ±tolerance (R then has an eigenvalue below zero by more than
// rounding).
bool factor_group(const double* v, int count, double tolerance, group_factor& f);

// The tolerance of a group's correlations (symmetry, u against the
// variance, semi-definiteness) that the fits' rounding stays far within.
inline constexpr double group_tolerance = 1e-10;
