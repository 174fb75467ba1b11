// The propagation of distributions by a Monte Carlo method (JCGM 101:2008,
// the GUM's supplement 1), beside the law of propagation of uncertainty:
// the inputs' distributions as JCGM 101 assigns them, draws that are the
// same on every platform from the same seed, the adaptive procedure of its
// 7.9, the output's estimate, standard uncertainty and 95 % coverage
// intervals, and the validation of the GUM's result by its 8.1.
//
// The draws: std::mt19937_64 (its algorithm and output fixed by the C++
// standard) for the bits; a uniform on [0, 1) from the top 53 of them; the
// standard normal by Marsaglia's polar method; χ² of up to ten degrees
// from uniforms (and a normal's square for an odd one), beyond by Marsaglia
// and Tsang's gamma method; every logarithm the
// program's own (its series in plain double arithmetic, no library call),
// so that the same seed gives the same draws wherever IEEE double is
// rounded to nearest without fused multiply-add. (The formula itself runs
// as the dual numbers run it, with the C library's functions: a formula
// with sin, exp and the like may differ in its last bits between
// platforms' libraries, and so may what follows from them.)
#pragma once

#include <cstdint>

#include "decimal.h"
#include "formula_code.h"

// An input quantity's distribution (JCGM 101, 6.4):
//   readings   n readings: a t with ν = n − 1 degrees of freedom, shifted to
//              the mean and scaled by s/√n (6.4.9), plus, with a limit of
//              error Δ, a rectangular of half-width Δ (6.4.2);
//   once       measured once: the rectangular alone (mean ± Δ);
//   paired     a fitted line's intercept or slope: with its partner, a
//              bivariate t with ν = n − 2 degrees of freedom, scales u(a),
//              u(b) and their correlation (6.4.9, for a vector); where the
//              intercept carries its line's centre, drawn as ȳ and b,
//              uncorrelated, with scales u(ȳ) and u(b), a = ȳ − b·x̄ (far
//              from zero, ρ(a, b) is −1 to a dozen digits, and drawing a
//              and b by it would leave little of a + b·x₀'s spread);
//   grouped    a fit's parameter kept with the others of its fit: with
//              those the formula uses, a multivariate t with ν = n − p
//              degrees of freedom whose scale matrix is their covariance
//              matrix V as the fit gives it (6.4.9, for a vector: as a
//              mean's t is scaled by s/√n, by the fit's own u, so that the
//              draws' covariance is ν/(ν − 2)·V), drawn as μ + D·P·L·z·w
//              by the factor of V (factor_group), z standard normals, one
//              for each of L's columns in its order, then w = √(ν/χ²_ν)
//              (w = 1, a normal, for an infinite ν).
enum class draw_kind : unsigned char { readings, once, paired, grouped };

struct draw_input {
    draw_kind kind = draw_kind::readings;
    double mean = 0.0;
    double scale = 0.0;                   // s/√n, or u(a), u(b)
    double freedom = 0.0;                 // ν: a whole number, at least 1
    double half_width = 0.0;              // Δ (0: none)
    int partner = -1;                     // paired: the other's index
    double correlation = 0.0;             // paired: ρ(a, b)
    double centre = 0.0;                  // paired, an intercept with its line's centre: x̄
    double u_centre = 0.0;                // and u(ȳ) (0: drawn by ρ)
    int group = -1;                       // grouped: its group's first member among the inputs,
    int group_index = 0;                  // its place in the group's matrix
    const double* covariances = nullptr;  // and its row of that matrix
};

// A draw of the inputs and the formula's value at it, the source of the
// draws, ready for the next: its engine and what the polar method keeps.
struct draw_source;

inline constexpr int trials_in_a_block = 10000;
inline constexpr std::int64_t most_trials = 10'000'000;

struct monte_carlo_result {
    lab_text fault;              // what is wrong, one sentence; empty when nothing is
    std::int64_t trials = 0;     // M
    std::int64_t undefined = 0;  // draws at which the formula has no value (left out)
    double y = 0.0;              // the mean of the values
    double u = 0.0;              // their standard deviation
    double low = 0.0;            // the 95 % probabilistically symmetric coverage interval
    double high = 0.0;
    double shortest_low = 0.0;  // the shortest 95 % coverage interval
    double shortest_high = 0.0;
    bool u_defined = true;             // false: an input has ν ≤ 2 (its t has no finite variance)
    double least_freedom = 1.0 / 0.0;  // the least ν of the inputs' t (1: not even a mean)
    int undefined_input = -1;          // that input
    bool finished = false;             // false: paused (blocks drawn, or room_full); the figures below not yet made
    bool room_full = false;            // paused for more room
    bool stable = false;               // the adaptive procedure reached its own tolerance (two digits of u(y))
    bool ends_stable = false;          // and the interval's ends settled beside the GUM's (validation_settled)
    double low_spread = 0.0;           // twice the standard deviation of the blocks' interval ends (each
    double high_spread = 0.0;          // end's numerical uncertainty, 7.9.4), at the last block
    double histogram[60] = {};         // counts of equal bins over the middle 99.8 % of the values
    double histogram_low = 0.0;
    double histogram_high = 0.0;

    // Where a run made in pieces is in its finish (the draws made): the
    // values' sort as a merge of their sorted blocks, a piece at a time,
    // then the sums for y and u(y), then the histogram.
    struct finish_state {
        int phase = 0;           // 0: not begun
        std::int64_t width = 0;  // the merge: the sorted runs' width,
        std::int64_t low = 0;    // the pair of runs being merged,
        std::int64_t left = 0;   // the next of each run,
        std::int64_t right = 0;
        std::int64_t out = 0;     // and the next place in the other buffer
        bool in_scratch = false;  // the runs are in the scratch buffer
        std::int64_t at = 0;      // a pass over the values: the next
        double largest = 0.0;
        double scale = 1.0;
        double sum = 0.0;
        double squares = 0.0;
    } finish;
};

// The GUM's 95 % interval that the Monte Carlo interval is to validate
// (8.1), with its tolerance δ (0: none to validate).
struct gum_interval {
    double low = 0.0;
    double high = 0.0;
    double tolerance = 0.0;
};

// Whether the validation of the GUM's interval by the Monte Carlo ends low
// and high, each known to within its spread (twice its blocks' standard
// deviation), is settled, margin times over: the ends known to a fifth of
// δ (JCGM 101 8.2), or each d = |GUM's end − Monte Carlo's end| farther
// from δ than margin times its end's spread on the side of the verdict
// (every d within δ: validated; one beyond: not), so that no more draws
// could change it.
bool validation_settled(const gum_interval& gum, double low, double high, double low_spread, double high_spread,
                        double margin);

// How a run goes: at least `least` trials; after_block(trials), when
// given, told of each block done; the GUM's interval to validate; and, for
// a run made a piece at a time (in a page that must not wait on it): at
// most `blocks` blocks in this call (0: no limit), then paused; resume: go
// on from the last call's pause (the same code, inputs, values and
// result); finish: no more draws, the results from those made.
struct monte_carlo_options {
    std::int64_t least = 0;
    void (*after_block)(std::int64_t trials) = nullptr;
    gum_interval gum;
    bool resume = false;
    int blocks = 0;
    bool finish = false;
    // A run in pieces (blocks above zero) with room of its own for as
    // many values as values has (or null): its finish is made in pieces
    // too, each of at most finish_steps values' work, so that no call is
    // long (the sort of 10⁷ values in one piece takes most of a second in
    // a page); the same results as a run finished whole.
    double* scratch = nullptr;
};

// A piece of a finish: this many values merged, summed or counted.
inline constexpr std::int64_t finish_steps = 250'000;

// y = f(inputs) by the formula's code p over count inputs, from seed, block by
// block (ten at least) until two significant digits of u(y) (and y and both
// interval ends, to the same tolerance) are stable (7.9.4), and, where the
// GUM's interval has a tolerance, its validation settled (twice over); at
// most most_trials, at least options.least. The values go into values
// (room of them, a multiple of trials_in_a_block, at most most_trials):
// where they fill it before the end, the run pauses with room_full (more
// room, then resume, goes on with the same draws as one run with all the
// room; or finish). Finished, the values are left there, sorted.
void monte_carlo(const formula_code& p, const draw_input* inputs, int count, std::uint64_t seed, double* values,
                 std::int64_t room, monte_carlo_result& r, const monte_carlo_options& options = {});

// The distributions of quantities as indirect measurement has them (their
// means, u and ν_eff, partners and covariances), with each one's t: its
// scale (s/√n of readings; not-a-number: measured once) and its degrees of
// freedom (n − 1 of n readings; below 1: none, measured once), and its
// limit of error (0: none): a fitted line's pair paired, a fit's group
// grouped, a quantity with a t that t with its limit's rectangular, one
// measured once its rectangular; into out (count of them).
void inputs_of(const quantity* quantities, const double* scale, const double* freedom, const double* limit, int count,
               draw_input* out);

// The numerical tolerance of a standard uncertainty u (above zero) to two
// significant digits: ½·10^l where u = c × 10^l, c a two-digit whole number
// (7.9.2).
double tolerance_of(double u);

// Whether the GUM's y ± U (95 %) is validated by the Monte Carlo interval
// [low, high] (8.1): d_low = |y − U − low| and d_high = |y + U − high|, each
// at most the tolerance of the GUM's u_C.
struct validation {
    double d_low = 0.0;
    double d_high = 0.0;
    double tolerance = 0.0;
    bool passed = false;
};
validation validate(double y, double u_c, double expanded, double low, double high);

// v to the place of the last of u's two significant digits (u above zero,
// both finite), every digit to that place, zeros too, in add_significant's
// form.
void add_to_place_of(lab_text& text, double v, double u);

// The program's own natural logarithm of x (finite, above zero), in plain
// double arithmetic: within three ulps of the true value, the same bits on
// every platform.
double plain_log(double x);
