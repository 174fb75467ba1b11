#!/usr/bin/env -S node --no-warnings
// The picture's geometry (web/picture.js) under Node, no browser: for
// arbitrary series of finite doubles (fast-check: equal values, values an
// ulp apart, subnormals, values near ±1.8e308, mixed signs and zeros, 1 to
// 10^4 of them) the layout returns, every coordinate is finite, every mark
// lies inside the plot, the value axis has 2 to 12 ticks whose labels are
// distinct and increasing, equal values lie flat on the mean line, and the
// legend stays above the plot, at any width the picture is laid out for.
// The series that once hung the page are named first. The ticks' labels
// are the program's (the lab's functions, as the page has them): each must read
// back as its tick's very double.
//
//   web_picture.mjs MODULE.wasm [RUNS [SEED]]   (RUNS per property, 200
//                                                unless told; fast-check's
//                                                seed, 936 unless told)
import * as picture from "../web/picture.js";
import { why_no_result } from "../web/results.js";
import { fail, fast_check_or_skip, lab_or_skip } from "./web_common.mjs";

const fc = fast_check_or_skip();
const decimals = picture.decimals_of((await lab_or_skip(process.argv[2])).lab);
const runs = Number(process.argv[3] ?? 200);
const seed = Number(process.argv[4] ?? 936);

// The program's arithmetic: two passes in entry order, every step a double.
function results_of(values) {
    const n = values.length;
    let s = 0;
    for (const v of values) {
        s += v;
    }
    const mean = s / n;
    let q = 0;
    for (const v of values) {
        const d = v - mean;
        q = d * d + q;
    }
    const u = Math.sqrt(q / n / (n - 1));
    return {count: n, values: Float64Array.from(values), mean, uncertainty: u, mean_text: mean.toFixed(6),
            uncertainty_text: u.toFixed(6)};
}

// What must hold of any series' geometry, drawn as wide as `width` allows;
// a list of what does not.
function faults(results, width = 640) {
    const g = picture.layout(results, decimals, picture.size_for(width));
    const found = [];
    const numbers = [];
    (function collect(value, where) {
        if (typeof value === "number") {
            numbers.push([value, where]);
        } else if (value !== null && typeof value === "object") {
            for (const [key, inner] of Object.entries(value)) {
                collect(inner, `${where}.${key}`);
            }
        }
    })(g, "layout");
    for (const [value, where] of numbers) {
        if (!Number.isFinite(value)) {
            found.push(`${where} is ${value}`);
        }
    }
    const {plot} = g;
    const inside_y = (y) => y >= plot.top && y <= plot.bottom;
    const inside_x = (x) => x >= plot.left && x <= plot.right;
    for (const [i, mark] of (g.marks ?? []).entries()) {
        if (!inside_x(mark.x) || !inside_y(mark.y)) {
            found.push(`mark ${i + 1} at (${mark.x}, ${mark.y}) is outside the plot`);
        }
    }
    for (const column of g.columns ?? []) {
        if (!inside_x(column.x) || !inside_y(column.top) || !inside_y(column.bottom) || column.top > column.bottom) {
            found.push(`the column at ${column.x} reaches ${column.top}..${column.bottom}`);
        }
    }
    if (g.marks !== null && g.marks.length !== results.values.length) {
        found.push(`${g.marks.length} marks for ${results.values.length} values`);
    }
    if (!inside_y(g.mean_y) || !inside_y(g.band.top) || !inside_y(g.band.bottom) || g.band.top > g.band.bottom) {
        found.push(`the mean line at ${g.mean_y}, the band ${g.band.top}..${g.band.bottom}`);
    }
    const ticks = g.y_ticks;
    if (ticks.length < 2 || ticks.length > 12) {
        found.push(`${ticks.length} value ticks`);
    }
    for (let k = 0; k < ticks.length; ++k) {
        const value = Number(ticks[k].label);
        if (!Number.isFinite(value) || !inside_y(ticks[k].y)) {
            found.push(`tick "${ticks[k].label}" at ${ticks[k].y}`);
        }
        if (k > 0 && !(value > Number(ticks[k - 1].label) && ticks[k].y < ticks[k - 1].y)) {
            found.push(`tick "${ticks[k].label}" does not follow "${ticks[k - 1].label}"`);
        }
    }
    if (g.x_ticks.length < 1 || g.x_ticks.some((t) => !inside_x(t.x))) {
        found.push(`measurement ticks ${JSON.stringify(g.x_ticks)}`);
    }
    // The legend above the plot, clear of the marks; the plot in the picture.
    if (g.legend.some((item) => item.y + 4 >= plot.top || item.x < 0)) {
        found.push(`the legend ${JSON.stringify(g.legend)} reaches the plot at ${plot.top}`);
    }
    if (plot.left < 40 || plot.right > g.width || plot.right - plot.left < 60 || plot.bottom > g.height) {
        found.push(`the plot ${JSON.stringify(plot)} in a picture of ${g.width}x${g.height}`);
    }
    // Equal values lie flat on the mean line.
    const values = results.values;
    if (values.every((v) => v === values[0]) && g.marks !== null &&
        (!g.flat || g.marks.some((mark) => Math.abs(mark.y - g.mean_y) > 0.5))) {
        found.push("equal values are not drawn flat on the mean line");
    }
    // A larger value is never drawn lower.
    if (g.marks !== null) {
        for (let i = 1; i < values.length; ++i) {
            if (values[i] > values[i - 1] && g.marks[i].y > g.marks[i - 1].y) {
                found.push(`value ${i + 1} is larger than value ${i} but drawn lower`);
                break;
            }
        }
    }
    return found;
}

// A series with its own results where they are finite; else (a sum or a
// square beyond the double range: no picture is drawn) its first value as
// the mean and a zero uncertainty, so that the geometry is still checked.
function checked(values, width) {
    let results = results_of(values);
    const why = why_no_result(results);
    if (why !== null) {
        if (values.length >= 2 && Number.isFinite(results.mean) && Number.isFinite(results.uncertainty)) {
            return [`no picture for a drawable series: ${why}`];
        }
        results = {...results, mean: values[0], uncertainty: 0};
    }
    return faults(results, width);
}

function report(name, values, found) {
    if (found.length > 0) {
        const shown = values.length > 8 ? `${values.slice(0, 8).join(", ")} … (${values.length})` : values.join(", ");
        fail(`${name}: [${shown}]:\n  ${found.slice(0, 5).join("\n  ")}`);
    }
}

// The series that hung the tab: equal readings, values an ulp apart, large
// integers a few ulps apart; and the extremes of the double range.
const named = [
    ["seven equal readings", Array(7).fill("12.3")],
    ["0.1 three times", ["0.1", "0.1", "0.1"]],
    ["an ulp apart", ["1", "1.0000000000000002"]],
    ["large integers a few ulps apart", ["9007199254740993", "9007199254740995", "9007199254740997"]],
    ["the speed of light, an ulp apart", ["299792458", "299792458.00000006"]],
    ["zeros", ["0", "-0", "0"]],
    ["subnormals", ["5e-324", "1e-323", "1.5e-323"]],
    ["equal subnormals", ["5e-324", "5e-324"]],
    ["near the largest double", ["8.9e307", "8.9e307"]],
    ["the largest and its neighbour", ["1.7976931348623157e308", "1.7976931348623155e308"]],
    ["both ends of the range", ["-1.7976931348623157e308", "1.7976931348623157e308"]],
    ["ordinary", ["9.81", "9.79", "9.83", "9.80", "9.95"]],
];
for (const [name, texts] of named) {
    const values = texts.map(Number);
    for (const width of [320, 390, 640, 1280]) {
        report(`${name}, ${width} px`, values, checked(values, width));
    }
}

// Arbitrary series.
const finite = fc.double({noNaN: true, noDefaultInfinity: true});
const subnormal = fc.double({min: -(2 ** -1022), max: 2 ** -1022, noNaN: true});
const huge = fc.oneof(fc.double({min: 1e306, noNaN: true, noDefaultInfinity: true}),
                      fc.double({max: -1e306, noNaN: true, noDefaultInfinity: true}));
const some = fc.oneof(finite, subnormal, huge, fc.constantFrom(0, -0, 1, -1, Number.MAX_VALUE, -Number.MAX_VALUE,
                                                              Number.MIN_VALUE, 12.3, 0.1));
// The double k units in the last place above x.
function ulps_above(x, k) {
    const bits = new BigInt64Array(new Float64Array([x]).buffer);
    bits[0] += BigInt(k) * (x < 0 ? -1n : 1n);
    const next = new Float64Array(bits.buffer)[0];
    return Number.isFinite(next) ? next : x;
}
const series = fc.oneof(
    {arbitrary: fc.array(some, {minLength: 1, maxLength: 600}), weight: 4},
    {arbitrary: fc.tuple(some, fc.integer({min: 1, max: 10000})).map(([x, n]) => Array(n).fill(x)), weight: 2},
    {arbitrary: fc.tuple(some, fc.array(fc.integer({min: 0, max: 40}), {minLength: 1, maxLength: 700}))
        .map(([x, steps]) => steps.map((k) => ulps_above(x, k))), weight: 3},
    // A spread small or tiny next to the values' size: lab readings near a
    // large offset, 10^-1 to 10^-17 of it.
    {arbitrary: fc.tuple(some, fc.integer({min: 1, max: 17}), fc.array(fc.integer({min: -9, max: 9}),
                                                                        {minLength: 2, maxLength: 400}))
        .map(([x, digits, steps]) => steps.map((k) => x + k * (Math.abs(x) * 10 ** -digits))
            .map((v) => (Number.isFinite(v) ? v : x))), weight: 3},
    {arbitrary: fc.array(subnormal, {minLength: 1, maxLength: 300}), weight: 1},
    {arbitrary: fc.array(huge, {minLength: 1, maxLength: 300}), weight: 1},
    {arbitrary: fc.array(fc.oneof(fc.constantFrom(0, -0), some), {minLength: 501, maxLength: 10000}), weight: 1},
);
const width = fc.integer({min: 200, max: 1400});
const outcome = fc.check(fc.property(series, width, (values, w) => checked(values, w).length === 0),
                         {numRuns: runs, seed});
if (outcome.failed) {
    const [values, w] = outcome.counterexample;
    report(`fast-check (seed ${seed}, ${outcome.numRuns} runs, shrunk ${outcome.numShrinks} times), ${w} px`,
           values, checked(values, w));
    fail(`fast-check: ${fc.defaultReportMessage(outcome)}`);
}

// The value axis alone, over any two finite doubles.
const axis = fc.check(fc.property(some, some, (a, b) => {
    const [low, high] = a < b ? [a, b] : [b, a];
    if (low === high) {
        return true;
    }
    const result = picture.value_axis(low, high, decimals);
    const read = result.ticks.map((t) => Number(t.label));
    return result.low <= low && result.high >= high && Number.isFinite(result.low) && Number.isFinite(result.high) &&
           result.ticks.length >= 2 && result.ticks.length <= 12 &&
           read.every((v, k) => v === result.ticks[k].value && (k === 0 || v > read[k - 1]));
}), {numRuns: 20 * runs, seed: seed + 1});
if (axis.failed) {
    fail(`the value axis: ${fc.defaultReportMessage(axis)}`);
}
console.log(`the picture's geometry: ${named.length} named series, ${outcome.numRuns} arbitrary ones and ` +
            `${axis.numRuns} value axes, all sound`);
