#include "monte_carlo_report.h"

#include <algorithm>
#include <cmath>

#include "formula_units.h"

namespace {

// k of the GUM's 95 % interval where ν_eff is undefined: the normal's.
constexpr double normal_k = 1.959963984540054;

// The texts of y, u(y) and the intervals' ends: to the place of u(y)'s two
// significant digits, or, where u(y) is not defined or is far beyond what
// the interval shows of the values' spread (a variance that does not exist:
// a pole of the formula within an input's spread, where u(y) grows without
// end as the draws go on), to that of a quarter of the interval's width.
void add_texts(const monte_carlo_result& r, monte_carlo_report& out) {
    const double quarter = (r.high - r.low) / 4.0;
    out.digits_from_interval = !r.u_defined || !(r.u <= 10.0 * quarter);
    const double scale = out.digits_from_interval ? quarter : r.u;
    lab_text y;
    if (scale > 0.0 && std::isfinite(scale)) {
        add_to_place_of(y, r.y, scale);
        add_to_place_of(out.low_text, r.low, scale);
        add_to_place_of(out.high_text, r.high, scale);
        add_to_place_of(out.shortest_low_text, r.shortest_low, scale);
        add_to_place_of(out.shortest_high_text, r.shortest_high, scale);
    } else {
        add_significant(y, r.y, 6);
        add_significant(out.low_text, r.low, 6);
        add_significant(out.high_text, r.high, 6);
        add_significant(out.shortest_low_text, r.shortest_low, 6);
        add_significant(out.shortest_high_text, r.shortest_high, 6);
    }
    // (Only what stays defined: no u(y) without a finite variance, no y
    // without a mean.)
    if (r.least_freedom > 1.0) {
        out.y_text = y;
    }
    if (r.u_defined) {
        add_significant(out.u_text, r.u, 2);
    }
}

// How the inputs the formula uses were drawn.
void describe_inputs(const formula_code& p, const draw_input* inputs, int count, monte_carlo_report& out) {
    out.inputs = 0;
    for (int k = 0; k < count; ++k) {
        if (!p.uses[k]) {
            continue;
        }
        const draw_input& in = inputs[k];
        drawn_input& d = out.input[out.inputs++];
        d = drawn_input{};
        d.quantity = k;
        d.kind = in.kind;
        if (in.kind != draw_kind::once && in.scale > 0.0) {
            add_significant(d.freedom_text, in.freedom, 17);
            add_significant(d.scale_text, in.kind == draw_kind::paired && in.u_centre > 0.0 ? in.u_centre : in.scale,
                            4);
        }
        if (in.half_width > 0.0) {
            add_significant(d.half_width_text, in.half_width, 17);
        }
    }
}

}  // namespace

void report_monte_carlo(std::string_view formula, const given_quantity* given, int count, std::uint64_t seed,
                        double* values, std::int64_t room, monte_carlo_report& out, monte_carlo_options options,
                        std::string_view unit) {
    // (As large as the longest formula needs, and the GUM's result too:
    // kept apart from the stack, and for a run resumed.)
    static formula_code p;
    static indirect_result gum;
    static quantity quantities[most_quantities];
    static draw_input inputs[most_quantities];
    static int quantity_count = 0;
    static gum_interval target;
    static double k = 0.0;
    for (lab_text* t :
         {&out.fault, &out.name, &out.y_text, &out.u_text, &out.low_text, &out.high_text, &out.shortest_low_text,
          &out.shortest_high_text, &out.undefined_symbol, &out.gum_k_text, &out.gum_low_text, &out.gum_high_text,
          &out.d_low_text, &out.d_high_text, &out.tolerance_text}) {
        t->size = 0;
    }
    out.digits_from_interval = false;
    out.rectangular_dominates = false;
    out.verdict_given = verdict::none;
    out.compared_to_gum = compared::alike;
    out.inputs = 0;
    if (!options.resume) {
        quantity_count = quantities_of(given, count, quantities);
        // The GUM's result first (its faults are the formula's, or the
        // groups').
        gum.fault = group_fault(given, count);
        if (gum.fault.size == 0) {
            gum = indirect_of(formula, quantities, quantity_count, false, coverage::student, unit);
        }
        if (gum.fault.size > 0) {
            out.fault.add(gum.fault.view());
            out.run = monte_carlo_result{};
            out.run.finished = true;
            return;
        }
        k = gum.freedom_undefined || gum.u_c_zero ? normal_k : gum.coverage.k;
        target = {};
        if (gum.u_c > 0.0 && std::isfinite(k * gum.u_c)) {
            target = {gum.value - k * gum.u_c, gum.value + k * gum.u_c, tolerance_of(gum.u_c)};
        }
        // (The code as indirect_of ran it: the same units.)
        static lab_text ignored, shown, notes;
        ignored.size = 0;
        parse_formula(formula, quantities, quantity_count, p, ignored);
        formula_units(p, formula, quantities, quantity_count, unit, shown, notes, ignored);
        draw_inputs_of(given, quantities, quantity_count, inputs);
    }
    out.gum_y = gum.value;
    out.gum_u = gum.u_c;
    out.gum_expanded = k * gum.u_c;
    const bool gum_has_interval = target.tolerance > 0.0;
    options.gum = target;
    monte_carlo_result& r = out.run;
    monte_carlo(p, inputs, quantity_count, seed, values, room, r, options);
    if (r.fault.size > 0) {
        out.fault.add(r.fault.view());
        return;
    }
    if (!r.finished) {
        return;  // (paused)
    }
    if (r.u_defined && !std::isfinite(r.u)) {
        out.fault.add("抽样所得的值相差超出了双精度数的范围（约 1.8 × 10³⁰⁸）：无法给出 u(y)。");
        return;
    }
    out.name.add(gum.name.view());
    if (!r.u_defined) {
        out.undefined_symbol.add(quantities[r.undefined_input].symbol);
    }
    add_texts(r, out);
    describe_inputs(p, inputs, quantity_count, out);
    std::copy(std::begin(r.histogram), std::end(r.histogram), out.histogram);
    out.histogram_low = r.histogram_low;
    out.histogram_high = r.histogram_high;

    // The GUM's y ± k·u_C, and its validation (8.1), where it is settled
    // (8.2).
    add_significant(out.gum_k_text, k, 4);
    if (!gum_has_interval) {
        return;
    }
    add_to_place_of(out.gum_low_text, gum.value - out.gum_expanded, gum.u_c);
    add_to_place_of(out.gum_high_text, gum.value + out.gum_expanded, gum.u_c);
    const validation v = validate(gum.value, gum.u_c, out.gum_expanded, r.low, r.high);
    add_significant(out.d_low_text, v.d_low, 2);
    add_significant(out.d_high_text, v.d_high, 2);
    add_significant(out.tolerance_text, v.tolerance, 1);
    // (Settled as the draws stopped, or by the ends of all the values, each
    // known to its spread.)
    const bool settled = r.ends_stable || validation_settled(target, r.low, r.high, r.low_spread, r.high_spread, 1.0);
    out.verdict_given = !settled ? verdict::not_yet : v.passed ? verdict::validated : verdict::not_validated;
    if (out.verdict_given == verdict::validated) {
        return;
    }
    // Where they differ: the Monte Carlo interval's middle off the GUM's y,
    // or its width beside the GUM's 2U; and whether the inputs'
    // rectangulars hold most of u_C² (Σ(c_i·Δ_i/√3)² over it).
    double rectangular = 0.0;
    for (int j = 0; j < gum.rows; ++j) {
        const double half_width = inputs[gum.row[j].quantity].half_width;
        const double part = std::fabs(gum.row[j].c) * half_width / std::sqrt(3.0) / gum.u_c;
        rectangular += part * part;
    }
    out.rectangular_dominates = rectangular > 0.5;
    if (std::fabs((r.low / 2.0 + r.high / 2.0) - gum.value) > v.tolerance) {
        out.compared_to_gum = compared::shifted;
    } else if (r.high - r.low < 2.0 * out.gum_expanded) {
        out.compared_to_gum = compared::narrower;
    } else {
        out.compared_to_gum = compared::wider;
    }
}

namespace {

// A run in pieces' scratch room, as large as its values' (null: none, or
// not in pieces).
double* scratch_for(monte_carlo_room& room, int blocks) {
    if (blocks > 0 && room.scratch_count < room.count) {
        double* more = room.resize(room.scratch, room.count);
        if (more != nullptr) {
            room.scratch = more;
            room.scratch_count = room.count;
        }
    }
    return blocks > 0 && room.scratch_count >= room.count ? room.scratch : nullptr;
}

}  // namespace

void run_monte_carlo(std::string_view formula, const given_quantity* given, int count, std::uint64_t seed,
                     const monte_carlo_request& request, monte_carlo_room& room, monte_carlo_report& out) {
    for (const std::int64_t asked : {first_room, smaller_first_room}) {
        if (room.values == nullptr) {
            room.values = room.resize(nullptr, asked);
            room.count = room.values != nullptr ? asked : 0;
        }
    }
    if (room.values == nullptr) {
        out.fault.size = 0;
        out.fault.add(no_room_for_values);
        out.run = monte_carlo_result{};
        return;
    }
    monte_carlo_options options;
    options.least = request.least;
    options.after_block = request.after_block;
    options.resume = request.resume;
    options.blocks = static_cast<int>(std::clamp<std::int64_t>(request.blocks, 0, most_trials / trials_in_a_block));
    options.scratch = scratch_for(room, options.blocks);
    report_monte_carlo(formula, given, count, seed, room.values, room.count, out, options, request.unit);
    if (out.run.finished || !out.run.room_full) {
        return;
    }
    // The room full before the end: room for all of the adaptive
    // procedure's draws, and on with them; or, where none can be had, the
    // results from those made.
    double* more = room.resize(room.values, most_trials);
    options.resume = true;
    if (more != nullptr) {
        room.values = more;
        room.count = most_trials;
    } else {
        options.finish = true;
    }
    options.scratch = scratch_for(room, options.blocks);
    report_monte_carlo(formula, given, count, seed, room.values, room.count, out, options, request.unit);
}
