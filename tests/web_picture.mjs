#!/usr/bin/env -S node --no-warnings
// The pictures under Node, no browser. The series' picture's geometry
// (web/lab/picture.js): for
// arbitrary series of finite doubles (fast-check: equal values, values an
// ulp apart, subnormals, values near ±1.8e308, mixed signs and zeros, 1 to
// 10^4 of them) the layout returns, every coordinate is finite, every mark
// lies inside the plot, the value axis has 2 to 12 ticks whose labels are
// distinct and increasing, equal values lie flat on the mean line, and the
// legend stays above the plot, at any width the picture is laid out for.
// The series that once hung the page are named first. The ticks' labels
// are the program's (the lab's functions, as the page has them): each must read
// back as its tick's very double. The saved pictures' colours: the page's
// light scheme (style.css's), each at its contrast; the texts a saved
// picture holds (printable) over arbitrary strings: only characters XML
// holds, nothing else lost. The Monte Carlo method's histogram
// (web/lab/mc_picture.js): its x axis labelled by the lab's decimals, its bars
// and lines inside the plot, over arbitrary answers; where the two
// coverage intervals coincide (the same texts, or ends closer than a
// pixel), the legend says so, and only there.
//
//   web_picture.mjs MODULE.wasm [RUNS [SEED]]   (RUNS per property, 200
//                                                unless told; fast-check's
//                                                seed, 936 unless told)
import fs from "node:fs";
import path from "node:path";
import { printable } from "../web/shared/download.js";
import { coincidence, histogram_layout } from "../web/lab/mc_picture.js";
import * as picture from "../web/lab/picture.js";
import { why_no_result } from "../web/lab/results.js";
import { fail, fast_check_or_skip, here, lab_or_skip, non_finite_in } from "./web_common.mjs";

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
    const found = non_finite_in(g);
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

// The saved pictures' colours: the page's light scheme, as style.css gives
// it; text at 4.5:1 to the background or more, the rest at 3:1 (WCAG 2.1).
const style = fs.readFileSync(path.join(here, "..", "web", "style.css"), "utf8");
const light = style.match(/@media \(prefers-color-scheme: light\) \{\s*:root \{([^}]*)\}/)?.[1] ?? "";
const luminance = (hex) => {
    const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255)
        .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};
const contrast = (a, b) => (Math.max(luminance(a), luminance(b)) + 0.05) / (Math.min(luminance(a), luminance(b)) + 0.05);
for (const [name, least] of [["background", 0], ["text", 4.5], ["axis", 3], ["point", 3], ["mean", 3]]) {
    const want = light.match(new RegExp(`--${name}: (#[0-9a-f]{6});`))?.[1];
    const got = picture.colours[name];
    if (got !== want || contrast(got, picture.colours.background) < least) {
        fail(`the saved pictures' ${name} is ${got}, the page's light scheme's ${want} ` +
             `(contrast ${contrast(got, picture.colours.background).toFixed(2)}, at least ${least})`);
    }
}

// The texts of a saved picture, over arbitrary strings: only characters
// XML 1.0 holds and none without a glyph (a tab or a line end a space);
// every other character kept, in order.
const xml_char = (c) => c === 0x9 || c === 0xa || c === 0xd || (c >= 0x20 && c <= 0xd7ff) ||
                        (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
const texts = fc.check(fc.property(fc.oneof(fc.string({unit: "binary", maxLength: 40}),
                                            fc.string({unit: fc.integer({min: 0, max: 0xffff}).map((c) => String.fromCharCode(c)),
                                                       maxLength: 40})), (text) => {
    const shown = printable(text);
    const kept = [...text].filter((c) => {
        const code = c.codePointAt(0);
        return xml_char(code) && !(code < 0x20 || (code >= 0x7f && code <= 0x9f));
    });
    return [...shown].every((c) => xml_char(c.codePointAt(0)) && !/[\0-\x1f\x7f-\x9f]/.test(c)) &&
           shown.replaceAll(" ", "") === kept.join("").replaceAll(" ", "") &&
           [...shown].length === kept.length + [...text].filter((c) => "\t\n\r".includes(c)).length;
}), {numRuns: 20 * runs, seed: seed + 2});
if (texts.failed) {
    fail(`a saved picture's texts: ${fc.defaultReportMessage(texts)}`);
}

// The Monte Carlo method's histogram. An answer as monte_carlo gives one:
// 60 bins of a normal's counts between low and high, the intervals given.
function answer_of(low, high, intervals, texts, trials = 1000000) {
    const histogram = Float64Array.from({length: 60}, (_, i) => Math.round(trials / 60 * Math.exp(-(((i - 29.5) / 10) ** 2) / 2)));
    const [a, b, c, d] = intervals;
    return {histogram, histogram_low: low, histogram_high: high, trials: BigInt(trials), gum_y: (low + high) / 2,
            gum_u: (high - low) / 6, low: a, high: b, shortest_low: c, shortest_high: d, name: "V",
            low_text: texts[0], high_text: texts[1], shortest_low_text: texts[2], shortest_high_text: texts[3]};
}
// What must hold of a histogram's geometry: a list of what does not.
function histogram_faults(a, width = 600) {
    const g = histogram_layout(a, decimals, {width, height: 300});
    if (g === null) {
        return ["no histogram"];
    }
    const found = non_finite_in(g);
    const {plot} = g;
    const inside_x = (x) => x >= plot.left - 1e-9 && x <= plot.right + 1e-9;
    if (g.x_ticks.length < 2 || g.x_ticks.length > 12) {
        found.push(`${g.x_ticks.length} ticks on the x axis`);
    }
    g.x_ticks.forEach((t, k) => {
        const v = Number(t.label);
        if (!Number.isFinite(v) || !inside_x(t.x) || (k > 0 && !(v > Number(g.x_ticks[k - 1].label) &&
                                                                  t.x > g.x_ticks[k - 1].x))) {
            found.push(`the x tick "${t.label}" at ${t.x}`);
        }
    });
    for (const bar of g.bars) {
        if (!inside_x(bar.x) || !inside_x(bar.x + bar.width) || bar.y < plot.top - 1e-9 || bar.y + bar.height > plot.bottom + 1e-9) {
            found.push(`a bar at ${JSON.stringify(bar)} in the plot ${JSON.stringify(plot)}`);
            break;
        }
    }
    if (/NaN|Infinity/.test(g.curve)) {
        found.push(`the curve at ${g.curve}`);
    }
    if (g.intervals.some((line) => !inside_x(line.x))) {
        found.push(`the intervals at ${g.intervals.map((line) => line.x)}`);
    }
    if (g.legend.some((item) => item.y + 4 >= plot.top || item.x + 30 + picture.text_width(item.text) > g.width)) {
        found.push(`the legend ${JSON.stringify(g.legend)} reaches the plot at ${plot.top}`);
    }
    // Where the intervals coincide, told from their texts or where their
    // lines are drawn, the legend says so.
    const [sym_low, sym_high, short_low, short_high] = g.intervals.map((line) => line.x);
    const low = a.low_text === a.shortest_low_text || Math.abs(sym_low - short_low) < 1;
    const high = a.high_text === a.shortest_high_text || Math.abs(sym_high - short_high) < 1;
    const both = (a.low_text === a.shortest_low_text && a.high_text === a.shortest_high_text) || (low && high);
    const said = g.legend.filter((item) => item.kind === "text").map((item) => item.text).join();
    const want = both ? "两个包含区间重合" : low ? "两个包含区间的左端重合"
               : high ? "两个包含区间的右端重合" : "";
    if (said !== want || g.coincide !== (both ? "both" : low ? "low" : high ? "high" : "")) {
        found.push(`the legend says "${said}", not "${want}"`);
    }
    return found;
}
const histograms = [
    ["the same texts", answer_of(5, 7, [5.72, 6.83, 5.7244, 6.84], ["5.72", "6.83", "5.72", "6.83"]), "both"],
    ["ends closer than a pixel", answer_of(5, 7, [5.72, 6.83, 5.7244, 6.8344], ["5.72", "6.83", "5.73", "6.84"]), "both"],
    ["apart", answer_of(3, 20, [6.07, 14.6, 5.87, 14.4], ["6.1", "14.6", "5.9", "14.4"]), ""],
    ["the left ends alike", answer_of(3, 20, [6.07, 14.6, 6.071, 14.4], ["6.1", "14.6", "6.1", "14.4"]), "low"],
    ["the right ends alike", answer_of(3, 20, [6.07, 14.6, 5.87, 14.6], ["6.1", "14.6", "5.9", "14.6"]), "high"],
    ["near a large offset", answer_of(1e9, 1e9 + 0.004, [1e9 + 0.001, 1e9 + 0.003, 1e9 + 0.001, 1e9 + 0.003],
                                      ["1000000000.001", "1000000000.003", "1000000000.001", "1000000000.003"]), "both"],
    ["subnormal", answer_of(5e-324, 5e-322, [1e-323, 4e-322, 2e-323, 3e-322], ["a", "b", "c", "d"]), ""],
];
for (const [what, a, coincide] of histograms) {
    const found = [240, 320, 600].flatMap((width) => histogram_faults(a, width).map((f) => `${width} px: ${f}`));
    const g = histogram_layout(a, decimals);
    if (g !== null && g.coincide !== coincide) {
        found.push(`coincide "${g.coincide}", not "${coincide}"`);
    }
    if (found.length > 0) {
        fail(`the histogram, ${what}:\n  ${found.join("\n  ")}`);
    }
}
// (coincidence alone: from the texts, whatever the pixels.)
if (coincidence({low_text: "1", high_text: "2", shortest_low_text: "1", shortest_high_text: "2", low: 0, high: 100,
                 shortest_low: 50, shortest_high: 60}, (v) => v) !== "both") {
    fail("equal texts of the two intervals are not said to coincide");
}
const bounds = fc.tuple(some, some).filter(([p, q]) => p !== q).map(([p, q]) => (p < q ? [p, q] : [q, p]))
    .filter(([p, q]) => Number.isFinite(q - p));
const arbitrary_histograms = fc.check(fc.property(bounds, fc.array(fc.double({min: 0, max: 1, noNaN: true}),
                                                                   {minLength: 4, maxLength: 4}),
                                                  fc.boolean(), fc.integer({min: 240, max: 600}),
                                                  ([low, high], at, same, width) => {
    const ends = at.map((t) => Math.min(high, Math.max(low, low + t * (high - low))));
    const texts = same ? ["x", "y", "x", "y"] : ends.map(String);
    return histogram_faults(answer_of(low, high, ends, texts), width).length === 0;
}), {numRuns: runs, seed: seed + 3});
if (arbitrary_histograms.failed) {
    const [[low, high], at, same, width] = arbitrary_histograms.counterexample;
    const ends = at.map((t) => Math.min(high, Math.max(low, low + t * (high - low))));
    fail(`the histogram over arbitrary answers: ${histogram_faults(answer_of(low, high, ends,
        same ? ["x", "y", "x", "y"] : ends.map(String)), width).join("; ")}\n${fc.defaultReportMessage(arbitrary_histograms)}`);
}

console.log(`the picture's geometry: ${named.length} named series, ${outcome.numRuns} arbitrary ones and ` +
            `${axis.numRuns} value axes, all sound; the saved colours the page's light scheme; ${texts.numRuns} ` +
            `arbitrary texts printable; the histogram: ${histograms.length} named answers and ` +
            `${arbitrary_histograms.numRuns} arbitrary ones, its axis the lab's, the coinciding intervals said`);
