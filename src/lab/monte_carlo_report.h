// The Monte Carlo method beside the GUM's result, as the page shows it: the
// GUM's result of the formula (k = t_0.975(ν_eff), or the normal's 1.960
// with correlated inputs), the draws of the inputs as JCGM 101 assigns them
// (given_quantity.h), the adaptive procedure to two digits of u(y) and,
// for the validation of the GUM's interval, its ends to a fifth of the
// GUM's tolerance (8.2); the results' texts to the digits that the draws
// determine; the validation (8.1) or why it cannot be given yet; how the
// two intervals differ where it fails; how each input was drawn; and a
// histogram of the values.
#pragma once

#include <cstdint>
#include <string_view>

#include "formula.h"
#include "given_quantity.h"
#include "monte_carlo.h"

// The GUM's result beside the draws': validated, not validated, not yet
// (the draws reached their cap before the interval's ends were known to a
// fifth of the tolerance), or none (the GUM's u_C is zero or beyond the
// double range).
enum class verdict : unsigned char { validated, not_validated, not_yet, none };

// How the Monte Carlo interval stands beside the GUM's where they differ:
// shifted (its middle off the GUM's y by more than the tolerance: the
// formula curves, the distribution is not symmetric), narrower (a bounded
// input such as a rectangular dominates), wider (heavy tails of few
// readings' t, or curvature), or alike.
enum class compared : unsigned char { alike, shifted, narrower, wider };

// How one input the formula uses is drawn, for the lines that say so.
struct drawn_input {
    int quantity = 0;  // index into those given
    draw_kind kind = draw_kind::readings;
    lab_text freedom_text;     // ν of its t (none measured once)
    lab_text scale_text;       // its t's scale, four significant digits: s/√n, u(b), u(ȳ)
    lab_text half_width_text;  // its rectangular's half-width Δ (empty: none)
};

inline constexpr int histogram_bins = sizeof monte_carlo_result{}.histogram / sizeof(double);

struct monte_carlo_report {
    lab_text fault;          // what is wrong, one sentence; empty when nothing is
    monte_carlo_result run;  // (run.finished false: paused, and nothing below is made yet)
    lab_text name;
    lab_text y_text;  // empty where the inputs' t give Y no mean
    lab_text u_text;  // empty where u(y) is not defined
    lab_text low_text, high_text, shortest_low_text, shortest_high_text;
    bool digits_from_interval = false;  // u(y) far beyond the interval's spread: the texts to its digits
    lab_text undefined_symbol;          // the quantity whose t has no finite variance
    double gum_y = 0.0;
    double gum_u = 0.0;
    double gum_expanded = 0.0;
    lab_text gum_k_text, gum_low_text, gum_high_text, d_low_text, d_high_text, tolerance_text;
    verdict verdict_given = verdict::none;
    compared compared_to_gum = compared::alike;
    bool rectangular_dominates = false;  // the inputs' rectangulars (limits of error) hold most of u_C²
    int inputs = 0;                      // those the formula uses, in the order given
    drawn_input input[most_quantities];
    double histogram[histogram_bins] = {};  // counts of equal bins over the middle 99.8 % of the values
    double histogram_low = 0.0;
    double histogram_high = 0.0;
};

// The formula over count quantities given, from seed, the values kept in
// values (room of them, a multiple of trials_in_a_block, at most
// most_trials); options as monte_carlo's (their GUM interval is the
// formula's own, made here): a run resumed goes on with the formula and
// quantities it began with. The values in the unit the formula is shown in
// (unit: as typed, "" for none; as indirect_of shows it). Into out (which
// is large: keep it apart from the stack).
void report_monte_carlo(std::string_view formula, const given_quantity* given, int count, std::uint64_t seed,
                        double* values, std::int64_t room, monte_carlo_report& out, monte_carlo_options options = {},
                        std::string_view unit = {});

// The room for a run's values, which its caller keeps from call to call (a
// run in pieces goes on in it) and run_monte_carlo grows as the run needs:
// values (count of them) and, for a run in pieces, scratch (scratch_count).
// resize(p, n): room for n values in place of p's (p null: none yet), the
// values there kept, or null where no memory can be had (p then as it
// was); the page's module gives its heap, a native program its own.
struct monte_carlo_room {
    double* (*resize)(double* values, std::int64_t count) = nullptr;
    double* values = nullptr;
    std::int64_t count = 0;
    double* scratch = nullptr;
    std::int64_t scratch_count = 0;
};

// The first room a run is given: 2 × 10⁶ values (16 MB), or 10⁶ where that
// cannot be had; a run that fills it before the end goes on in room for
// all of the adaptive procedure's draws, most_trials (80 MB, asked for only
// then).
inline constexpr std::int64_t first_room = 200 * trials_in_a_block;
inline constexpr std::int64_t smaller_first_room = 100 * trials_in_a_block;

// What is said where a run can have no room for its values.
inline constexpr std::string_view no_room_for_values = "内存不足，无法用蒙特卡洛法计算。";

// How the page asks a run to go: at least `least` draws; at most `blocks`
// blocks of them in this call (0, or less: no limit), then paused; resume:
// go on from the last call's pause; after_block(trials), when given, told
// of each block done; unit: the formula's unit as typed ("" for none).
struct monte_carlo_request {
    std::int64_t least = 0;
    std::int64_t blocks = 0;
    bool resume = false;
    void (*after_block)(std::int64_t trials) = nullptr;
    std::string_view unit = {};
};

// The Monte Carlo method as the page runs it, report_monte_carlo's in the
// room given: the first room where it has none; the room full before the
// end, room for most_trials values and on with the same draws (the same
// results as one run with all the room), or, where none can be had, the
// results from those made; a run in pieces finished in pieces too, in
// scratch room as large as its values' (or whole, where none can be had).
// Without room for the values, out says so (no_room_for_values).
void run_monte_carlo(std::string_view formula, const given_quantity* given, int count, std::uint64_t seed,
                     const monte_carlo_request& request, monte_carlo_room& room, monte_carlo_report& out);
