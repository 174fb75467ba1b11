#!/usr/bin/env -S node --no-warnings
// The fit's picture's geometry (web/lab/fit_picture.js) under Node, no browser,
// from the lab's own line_fit answers: for arbitrary sets of paired readings
// (fast-check: 2 to 1000 points, lines with noise, falling and rising,
// equal y, x near a large offset with a tiny spread, subnormals, values
// near ±1.8e308) each answer is either refused in one line (the lab's
// fault) or drawn, both as the line and as its residuals, at any width:
// every coordinate finite, every point inside the plot and where its x and
// y put it, the line's ends at the points' least and greatest x where
// a + b·x puts them (to within a pixel, and the rounding of a and b to
// doubles), the zero line at zero, on each axis 2 to 12 ticks whose labels
// are distinct and increasing and stand where their values do, the legend
// above the plot. Where a picture should be is reckoned exactly (BigInt),
// from the axes' ends. Named cases first; answers with a number that is
// not finite are refused in words.
//
//   web_fit_picture.mjs MODULE.wasm [RUNS [SEED]]   (RUNS per property,
//                                                    200 unless told;
//                                                    fast-check's seed,
//                                                    611 unless told)
import { equation_of, fit_layout, model_layout, why_no_fit, why_no_model } from "../web/lab/fit_picture.js";
import { decimals_of, size_for, ulp_of } from "../web/lab/picture.js";
import { fail, fast_check_or_skip, lab_or_skip, non_finite_in } from "./web_common.mjs";

const fc = fast_check_or_skip();
const lab = (await lab_or_skip(process.argv[2])).lab;
const decimals = decimals_of(lab);
const runs = Number(process.argv[3] ?? 200);
const seed = Number(process.argv[4] ?? 611);

// The lab's answer for pairs of doubles, each written as String() writes it.
const fit_of = (pairs) => lab.line_fit({data: pairs.map(([x, y]) => `${String(x)} ${String(y)}`).join("\n"),
                                        y_limit: "", round_up: false, k: "standard", x_unit: "", y_unit: ""});

// Doubles exactly, as m·2^e (m a BigInt).
function exact(v) {
    const view = new DataView(new ArrayBuffer(8));
    view.setFloat64(0, v);
    const bits = view.getBigUint64(0);
    const sign = bits >> 63n === 1n ? -1n : 1n;
    const exponent = Number((bits >> 52n) & 0x7ffn);
    const fraction = bits & ((1n << 52n) - 1n);
    return exponent === 0 ? {m: sign * fraction, e: -1074} : {m: sign * (fraction | (1n << 52n)), e: exponent - 1075};
}
const aligned = (p, q) => {
    const e = Math.min(p.e, q.e);
    return [p.m << BigInt(p.e - e), q.m << BigInt(q.e - e), e];
};
function plus(p, q) {
    const [a, b, e] = aligned(p, q);
    return {m: a + b, e};
}
const minus = (p, q) => plus(p, {m: -q.m, e: q.e});
const times = (p, q) => ({m: p.m * q.m, e: p.e + q.e});
const bits_of = (m) => (m < 0n ? -m : m).toString(2).length;
// p / q as a double (q ≠ 0), to within an ulp or so.
function ratio(p, q) {
    if (p.m === 0n) {
        return 0;
    }
    const shift = 70 + bits_of(q.m) - bits_of(p.m);
    const e = p.e - q.e - shift;
    const quotient = shift >= 0 ? (p.m << BigInt(shift)) / q.m : p.m / (q.m << BigInt(-shift));
    return Number(quotient) * 2 ** Math.trunc(e / 2) * 2 ** (e - Math.trunc(e / 2));
}
// Where an exact value lies on an axis {low, high} drawn from `from` to `to`.
const place = (value, axis, from, to) => from + ratio(minus(value, exact(axis.low)),
                                                      minus(exact(axis.high), exact(axis.low))) * (to - from);

// What must hold of an answer's picture, of the line or of its residuals,
// drawn as wide as `width` allows; a list of what does not.
function faults(answer, width, residuals) {
    const g = fit_layout(answer, decimals, size_for(width), {residuals, equation: equation_of(answer)});
    const found = non_finite_in(g);
    if (found.length > 0) {
        return found;
    }
    const {plot} = g;
    const x_at = (v) => place(v, g.x_axis, plot.left, plot.right);
    const y_at = (v) => place(v, g.y_axis, plot.bottom, plot.top);
    const inside = (x, y) => x >= plot.left && x <= plot.right && y >= plot.top && y <= plot.bottom;
    if (plot.left < 40 || plot.right > g.width || plot.right - plot.left < 60 || plot.bottom > g.height ||
        plot.bottom - plot.top < 60) {
        found.push(`the plot ${JSON.stringify(plot)} in a picture of ${g.width}x${g.height}`);
    }
    if (g.legend.some((item) => item.y + 4 >= plot.top || item.x < 0)) {
        found.push(`the legend ${JSON.stringify(g.legend)} reaches the plot at ${plot.top}`);
    }

    // The points, where their x and y (or residuals) put them.
    const ys = residuals ? answer.residuals : answer.y;
    if (g.marks.length !== answer.x.length) {
        found.push(`${g.marks.length} marks for ${answer.x.length} points`);
    }
    for (const [i, mark] of g.marks.entries()) {
        const x = x_at(exact(answer.x[i]));
        const y = y_at(exact(ys[i]));
        if (!inside(mark.x, mark.y) || Math.abs(mark.x - x) > 0.5 || Math.abs(mark.y - y) > 0.5) {
            found.push(`point ${i + 1} drawn at (${mark.x}, ${mark.y}), not at (${x}, ${y})`);
            break;
        }
    }

    // The ticks: 2 to 12 on each axis, increasing, where their labels' values are.
    for (const [name, ticks, at, along, forward] of [["x", g.x_ticks, x_at, "x", 1], ["y", g.y_ticks, y_at, "y", -1]]) {
        if (ticks.length < 2 || ticks.length > 12) {
            found.push(`${ticks.length} ticks on the ${name} axis`);
        }
        for (const [k, tick] of ticks.entries()) {
            const value = Number(tick.label);
            const where = Number.isFinite(value) ? at(exact(value)) : NaN;
            if (!(Math.abs(where - tick[along]) <= 0.5) || !inside(along === "x" ? tick.x : plot.left,
                                                                   along === "y" ? tick.y : plot.top)) {
                found.push(`${name} tick "${tick.label}" at ${tick[along]}, its value at ${where}`);
            }
            if (k > 0 && !(value > Number(ticks[k - 1].label) && forward * (tick[along] - ticks[k - 1][along]) > 0)) {
                found.push(`${name} tick "${tick.label}" does not follow "${ticks[k - 1].label}"`);
            }
            if (along === "x" && (tick.label_x < 0 || tick.label_x > g.width)) {
                found.push(`x tick "${tick.label}"'s label at ${tick.label_x}`);
            }
        }
    }

    if (residuals) {
        const zero = y_at(exact(0));
        if (g.line !== null || Math.abs(g.zero_y - zero) > 0.5 || !inside(plot.left, g.zero_y)) {
            found.push(`the zero line at ${g.zero_y}, zero at ${zero}`);
        }
        return found;
    }
    // The line's ends at the least and the greatest x, where a + b·x puts
    // them (but where the plot cuts the line).
    if (g.line === null) {
        return [...found, "no line"];
    }
    const {x1, y1, x2, y2} = g.line;
    if (!inside(x1, y1) || !inside(x2, y2) || x1 > x2) {
        found.push(`the line (${x1}, ${y1})–(${x2}, ${y2}) is not inside the plot`);
    }
    const [low, high] = [Math.min(...answer.x), Math.max(...answer.x)];
    const a = exact(answer.a);
    const b = exact(answer.b);
    for (const [end, x, drawn_x, drawn_y] of [["first", low, x1, y1], ["last", high, x2, y2]]) {
        const cut = drawn_y === plot.top || drawn_y === plot.bottom;
        const y = y_at(plus(a, times(b, exact(x))));
        // (What a and b as doubles cannot tell: an ulp of a and x ulps of b.)
        const rounding = Math.abs(y_at(plus(exact(ulp_of(Math.abs(answer.a))),
                                            times(exact(Math.abs(x)), exact(ulp_of(Math.abs(answer.b))))))
                                  - y_at(exact(0)));
        if (cut ? !(drawn_y === plot.top ? y <= plot.top + 1 + rounding : y >= plot.bottom - 1 - rounding)
                : Math.abs(drawn_x - x_at(exact(x))) > 0.5 || Math.abs(drawn_y - y) > 1 + rounding) {
            found.push(`the line's ${end} end at (${drawn_x}, ${drawn_y}), a + b·x at (${x_at(exact(x))}, ${y})` +
                       ` (± ${rounding})`);
        }
    }
    // Equal y: a flat line through every point.
    if (answer.y.every((v) => v === answer.y[0]) &&
        (!g.flat || y1 !== y2 || g.marks.some((mark) => Math.abs(mark.y - y1) > 0.5))) {
        found.push("equal y are not drawn flat on the line");
    }
    return found;
}

// What must hold of a model_fit answer's picture (model_layout), of the
// curve or of the residuals (the weighted ones where the fit is
// weighted): every number finite, the points, the curve's points and the
// error bars' ends where their values put them (cut to the plot), the
// ticks as fit_layout's, the zero line at zero.
function model_faults(answer, width, residuals) {
    const g = model_layout(answer, decimals, size_for(width), {residuals});
    const found = non_finite_in(g);
    if (found.length > 0) {
        return found;
    }
    const {plot} = g;
    const x_at = (v) => place(v, g.x_axis, plot.left, plot.right);
    const y_at = (v) => place(v, g.y_axis, plot.bottom, plot.top);
    const cut = (v, low, high) => Math.min(high, Math.max(low, v));
    const near = (drawn, x, y) => Math.abs(drawn.x - cut(x, plot.left, plot.right)) <= 0.5 &&
                                  Math.abs(drawn.y - cut(y, plot.top, plot.bottom)) <= 0.5;
    const ys = residuals ? (answer.weighted ? answer.weighted_residuals : answer.residuals) : answer.y;
    for (const [i, mark] of g.marks.entries()) {
        if (!near(mark, x_at(exact(answer.x[i])), y_at(exact(ys[i])))) {
            found.push(`point ${i + 1} drawn at (${mark.x}, ${mark.y})`);
            break;
        }
    }
    const along = g.curve.flat();
    const finite_curve = Array.from(answer.curve_x).flatMap((x, i) => (Number.isFinite(answer.curve_y[i])
                                                                           ? [[x, answer.curve_y[i]]] : []));
    if (residuals ? along.length !== 0 : along.length !== finite_curve.length) {
        found.push(`${along.length} points of the curve for ${finite_curve.length}`);
    } else if (!residuals) {
        for (const [k, [x, y]] of finite_curve.entries()) {
            if (!near(along[k], x_at(exact(x)), y_at(exact(y)))) {
                found.push(`the curve's point ${k + 1} at (${along[k].x}, ${along[k].y})`);
                break;
            }
        }
    }
    const wanted_bars = residuals ? 0 : [...answer.u_y, ...answer.u_x].filter((u) => u > 0).length;
    if (g.bars.length !== wanted_bars) {
        found.push(`${g.bars.length} error bars for ${wanted_bars}`);
    }
    for (const bar of g.bars) {
        if ([bar.x1, bar.x2].some((x) => x < plot.left || x > plot.right) ||
            [bar.y1, bar.y2].some((y) => y < plot.top || y > plot.bottom)) {
            found.push(`an error bar ${JSON.stringify(bar)} beyond the plot`);
            break;
        }
    }
    for (const [name, ticks, at, axis] of [["x", g.x_ticks, x_at, "x"], ["y", g.y_ticks, y_at, "y"]]) {
        if (ticks.length < 2 || ticks.length > 12) {
            found.push(`${ticks.length} ticks on the ${name} axis`);
        }
        for (const [k, tick] of ticks.entries()) {
            if (!(Math.abs(at(exact(Number(tick.label))) - tick[axis]) <= 0.5) ||
                (k > 0 && !(Number(tick.label) > Number(ticks[k - 1].label)))) {
                found.push(`${name} tick "${tick.label}" at ${tick[axis]}`);
            }
        }
    }
    if (residuals && Math.abs(g.zero_y - y_at(exact(0))) > 0.5) {
        found.push(`the zero line at ${g.zero_y}`);
    }
    return found;
}

// A fit by model of pairs (each with its u(y), or u(y) and u(x)): drawn
// both ways or refused in one line; what is wrong, or nothing.
function model_checked(points, model, weights, width, degree = 0) {
    const data = points.map((point) => point.map(String).join(" ")).join("\n");
    const answer = lab.model_fit({data, model, degree, formula: "", starts: "", weights, round_up: false, k: "standard"});
    const why = why_no_model(answer);
    if (why !== null) {
        const sound = why !== "" && !why.includes("\n") && answer.fault !== "";
        return {drawn: false, found: sound ? [] : [`refused: "${why}"`]};
    }
    return {drawn: true, found: [...model_faults(answer, width, false), ...model_faults(answer, width, true)]};
}

// Drawn (both ways) or refused in one line; what is wrong, or nothing.
function checked(pairs, width) {
    const answer = fit_of(pairs);
    const why = why_no_fit(answer);
    if (why !== null) {
        // (Refused by the lab itself, in one line.)
        const sound = why !== "" && !why.includes("\n") && answer.fault !== "";
        return {drawn: false, found: sound ? [] : [`refused: "${why}"`]};
    }
    return {drawn: true, found: [...faults(answer, width, false), ...faults(answer, width, true)]};
}

function report(name, pairs, found) {
    if (found.length > 0) {
        const shown = pairs.slice(0, 6).map(([x, y]) => `${x} ${y}`).join(", ") +
                      (pairs.length > 6 ? ` … (${pairs.length})` : "");
        fail(`${name}: [${shown}]:\n  ${found.slice(0, 5).join("\n  ")}`);
    }
}

const range = (n, f) => Array.from({length: n}, (_, i) => f(i));
const named = [
    ["a falling line", true,
     range(8, (i) => [i + 1, 20 - 2.5 * (i + 1) + [0.1, -0.2, 0.05, 0, -0.1, 0.2, -0.05, 0][i]])],
    ["x near 1e6 ± 0.01", true, range(5, (i) => [[999999.99, 999999.995, 1000000, 1000000.005, 1000000.01][i],
                                                 [3.1, 3.3, 3.4, 3.6, 3.9][i]])],
    ["equal y", true, range(4, (i) => [i + 1, 5])],
    ["±1e300 up, on the line", true, [[1, -1e300], [2, 0], [3, 1e300]]],
    ["±1e300 down, x near 1e4", true, [[9999, 1e300], [10000, 0], [10001, -1e300]]],
    ["±1e300 up, off the line (the residuals' squares beyond the double range)", false,
     [[1, -1e300], [2, 1e299], [3, 1e300]]],
    ["±1e140 across", true, [[-1e140, 1], [0, 2], [1e140, 3.5]]],
    ["±1e300 across (its squares beyond the double range, scaled away)", true, [[-1e300, 1], [0, 2], [1e300, 3.5]]],
    ["a line through every point", true, range(6, (i) => [i, 2 * i + 1])],
    ["1000 points", true, range(1000, (i) => [i / 10, Math.sin(i / 50) + i / 100])],
    ["subnormal y (its results below the normal doubles)", false, [[1, 5e-324], [2, 1e-323], [3, 2.5e-323]]],
    ["two points", false, [[1, 2], [2, 3]]],
    ["equal x", false, [[1, 2], [1, 3], [1, 4]]],
];
for (const [name, drawn, pairs] of named) {
    for (const width of [320, 390, 640, 1280]) {
        const outcome = checked(pairs, width);
        report(`${name}, ${width} px`, pairs, outcome.found);
        if (outcome.drawn !== drawn) {
            fail(`${name}: ${drawn ? "refused" : "drawn"}: ${why_no_fit(fit_of(pairs))}`);
        }
    }
}

// Answers with a number that is not finite: refused in one line.
const good = fit_of([[1, 2], [2, 4.1], [3, 5.9]]);
const copy = (change) => ({fault: "", n: 3, x: good.x, y: good.y, residuals: good.residuals, a: good.a, b: good.b,
                           ...change});
for (const [name, answer] of [
    ["no answer", null],
    ["x not finite", copy({x: Float64Array.of(1, NaN, 3)})],
    ["y not finite", copy({y: Float64Array.of(1, 2, Infinity)})],
    ["a residual not finite", copy({residuals: Float64Array.of(-Infinity, 0, 0)})],
    ["b not finite", copy({b: NaN})],
    ["one point", copy({x: Float64Array.of(1), y: Float64Array.of(2), residuals: Float64Array.of(0)})],
]) {
    const why = why_no_fit(answer);
    if (why === null || why.includes("\n")) {
        fail(`${name}: drawn, or not refused in one line: ${why}`);
    }
}

// Arbitrary sets of pairs.
const finite = fc.double({noNaN: true, noDefaultInfinity: true});
const ordinary = fc.double({min: -1e6, max: 1e6, noNaN: true});
const subnormal = fc.double({min: -(2 ** -1022), max: 2 ** -1022, noNaN: true});
const huge = fc.oneof(fc.double({min: 1e306, noNaN: true, noDefaultInfinity: true}),
                      fc.double({max: -1e306, noNaN: true, noDefaultInfinity: true}));
const some = fc.oneof(finite, ordinary, subnormal, huge, fc.constantFrom(0, 1, -1, 1e300, -1e300, 1e6, 0.1));
// Doubles from 10^-140 to 10^141, whose sums of squares the lab can take.
const scaled = fc.oneof(fc.tuple(fc.double({min: -10, max: 10, noNaN: true}), fc.integer({min: -140, max: 140}))
                            .map(([m, e]) => m * 10 ** e),
                        ordinary, fc.constantFrom(0, 1, -1, 1e6, 0.1));
const sure = (v, otherwise) => (Number.isFinite(v) ? v : otherwise);
const count = fc.oneof({arbitrary: fc.integer({min: 2, max: 12}), weight: 4},
                       {arbitrary: fc.integer({min: 13, max: 1000}), weight: 1});
const unit = fc.double({min: 0, max: 1, noNaN: true});
const pairs = fc.oneof(
    // Any doubles.
    {arbitrary: fc.array(fc.tuple(some, some), {minLength: 2, maxLength: 40}), weight: 1},
    // A line a + b·x with noise, x evenly or unevenly apart from anywhere.
    {arbitrary: fc.tuple(scaled, fc.integer({min: -140, max: 140}), scaled, scaled, unit, count, fc.boolean())
        .chain(([x0, dx, a, b, noise, n, even]) => fc.array(fc.tuple(unit, fc.double({min: -1, max: 1, noNaN: true})),
                                                            {minLength: n, maxLength: n})
            .map((steps) => steps.map(([step, e], i) => {
                const x = sure(x0 + (even ? i : i + step) * 10 ** dx, x0);
                return [x, sure(a + b * x + e * noise * (Math.abs(a) + Math.abs(b * 10 ** dx)), a)];
            }))), weight: 4},
    // x and y near offsets, 10^-2 to 10^-15 of them apart.
    {arbitrary: fc.tuple(scaled, scaled, fc.integer({min: 2, max: 15}), fc.integer({min: 2, max: 15}),
                         fc.array(fc.tuple(fc.integer({min: -50, max: 50}), fc.integer({min: -50, max: 50})),
                                  {minLength: 2, maxLength: 60}))
        .map(([x0, y0, dx, dy, steps]) => steps.map(([i, j]) => [sure(x0 + i * Math.abs(x0) * 10 ** -dx, x0),
                                                                 sure(y0 + j * Math.abs(y0) * 10 ** -dy, y0)])),
     weight: 3},
    // Equal y.
    {arbitrary: fc.tuple(some, fc.array(scaled, {minLength: 2, maxLength: 60})).map(([y, xs]) => xs.map((x) => [x, y])),
     weight: 1},
);
const width = fc.integer({min: 240, max: 1400});
let drawn = 0;
let refused = 0;
const outcome = fc.check(fc.property(pairs, width, (p, w) => {
    const result = checked(p, w);
    result.drawn ? ++drawn : ++refused;
    return result.found.length === 0;
}), {numRuns: runs, seed});
if (outcome.failed) {
    const [p, w] = outcome.counterexample;
    report(`fast-check (seed ${seed}, ${outcome.numRuns} runs, shrunk ${outcome.numShrinks} times), ${w} px`, p,
           checked(p, w).found);
    fail(`fast-check: ${fc.defaultReportMessage(outcome)}`);
}
// The fits by model: named ones (the RC discharge's curve, a formula
// without a value across part of the x, York's bars both ways, equal x
// through the origin), then the same arbitrary pairs through the origin,
// as a parabola and as a weighted line (u(y) from the pairs' own spread).
const discharge = [[0, 10.01], [1, 8.065], [2, 6.543], [3, 5.297], [4, 4.259], [5, 3.447], [6, 2.803]];
const formula_fit = (points, formula, starts) => lab.model_fit({
    data: points.map((point) => point.join(" ")).join("\n"), model: "formula", degree: 0, formula, starts,
    weights: "none", round_up: false, k: "standard"});
for (const [name, answer, wanted] of [
    ["an RC discharge", formula_fit(discharge, "U = U0*exp(-x/τ)", "U0 = 10, τ = 5"), (a) => a.curve_x.length === 200],
    ["a curve without a value between x = −2 and 2", formula_fit([[-3, 2.24], [-2.5, 1.49], [2.5, 1.51], [3, 2.23],
                                                                  [4, 3.47]], "y = b*sqrt(x^2-4)", "b = 1"),
     (a) => a.curve_y.some((v) => Number.isNaN(v))],
]) {
    if (why_no_model(answer) !== null || !wanted(answer)) {
        fail(`${name}: ${why_no_model(answer)}`);
    }
    for (const width of [320, 640]) {
        const found = [...model_faults(answer, width, false), ...model_faults(answer, width, true)];
        if (found.length > 0) {
            fail(`${name}, ${width} px:\n  ${found.slice(0, 5).join("\n  ")}`);
        }
    }
}
for (const [name, points, model, weights, degree, drawn_wanted] of [
    ["York's line, bars both ways", range(6, (i) => [i + 1, 2 * i + 1 + [0.1, -0.1, 0.05, 0, -0.05, 0.1][i], 0.1,
                                                      [0.05, 0, 0.1, 0.05, 0, 0.2][i]]), "line", "u_x_u_y", 0, true],
    ["equal x through the origin", range(4, (i) => [2, 4 + i / 10]), "origin", "none", 0, true],
    ["a cubic near x = 1000, weighted", range(8, (i) => [1000 + i, (i - 3) ** 3 + i / 7, 0.5 + i / 10]), "polynomial",
     "u_y", 3, true],
    ["a u(y) of zero", [[1, 2, 0.1], [2, 3, 0], [3, 5, 0.1]], "origin", "u_y", 0, false],
]) {
    for (const width of [320, 1280]) {
        const outcome = model_checked(points, model, weights, width, degree);
        report(`${name}, ${width} px`, points, outcome.found);
        if (outcome.drawn !== drawn_wanted) {
            fail(`${name}: ${drawn_wanted ? "refused" : "drawn"}`);
        }
    }
}
const model_of = fc.constantFrom(["origin", "none", 0], ["polynomial", "none", 2], ["line", "u_y", 0]);
let model_drawn = 0;
const model_outcome = fc.check(fc.property(pairs, width, model_of, (p, w, [model, weights, degree]) => {
    const spread = Math.max(...p.map(([, y]) => Math.abs(y))) / 100;
    const points = weights === "none" ? p : p.map(([x, y], i) => [x, y, sure(spread * (1 + (i % 3)), 1) || 1]);
    const result = model_checked(points, model, weights, w, degree);
    model_drawn += result.drawn ? 1 : 0;
    return result.found.length === 0;
}), {numRuns: runs, seed});
if (model_outcome.failed) {
    const [p, w, chosen] = model_outcome.counterexample;
    report(`fast-check by model ${chosen} (seed ${seed}), ${w} px`, p, ["see below"]);
    fail(`fast-check: ${fc.defaultReportMessage(model_outcome)}`);
}
console.log(`the fit's picture's geometry: ${named.length} named sets of pairs; ${outcome.numRuns} arbitrary ones ` +
            `(${drawn} drawn, ${refused} refused by the lab), all sound; by model, 6 named and ` +
            `${model_outcome.numRuns} arbitrary (${model_drawn} drawn), all sound`);
