#!/usr/bin/env -S node --no-warnings
// The lab panel's figures through the page's own module under Node, with
// fast-check: for any finite mean (zero, subnormals, ±1e308 among them), any
// Type A uncertainty (finite, or not-a-number for a single value) and
// count, any limit of error as typed, either rounding and every coverage
// factor, each text of lab_result's answer is empty or a number as the
// panel writes one (a decimal, or d.ddd × 10ⁿ; the expression
// x = (x̄ ± u) with its power of ten, or the mean as printed), whole, and
// never "inf", "nan" or the like; E is there whenever the mean is not zero
// and u_C is, at the right power of ten however far beyond the double
// range; u_C beyond that range means no expression. And a few answers
// exactly: E beside a limit of 1e308, wavelengths in metres.
//
//   web_lab_writers.mjs MODULE.wasm [RUNS [SEED]]   (3000 runs unless told;
//                                                    seed 1059)
import { fail, fast_check_or_skip, lab_or_skip } from "./web_common.mjs";
import { named } from "../web/lab/lab_module.js";

const fc = fast_check_or_skip();
const {contract, lab} = await lab_or_skip(process.argv[2]);
const runs = Number(process.argv[3] ?? 3000);
const seed = Number(process.argv[4] ?? 1059);
const factors = named(contract, "coverage", "standard", "two", "student");

// A number as the panel writes one: at most 40 digits in a row but in the
// expression, whose mean is kept to its uncertainty's place.
const power = "(?: × 10⁻?[⁰¹²³⁴⁵⁶⁷⁸⁹]+)?";
const number = new RegExp(`^\\d+(?:\\.\\d+)?${power}$`);
const expression = new RegExp(`^x = (?:\\(-?\\d+(?:\\.\\d+)? ± \\d+(?:\\.\\d+)?\\)${power}|-?\\d+\\.\\d{6})$`);
const longest_run = (text) => Math.max(0, ...(text.match(/\d+/g) ?? []).map((run) => run.length));

// log10 of a text that `number` matches.
const superscript = "⁰¹²³⁴⁵⁶⁷⁸⁹";
function log10_of(text) {
    const [mantissa, ten] = text.split(" × 10");
    const n = ten === undefined ? 0 : Number([...ten].map((c) => (c === "⁻" ? "-" : superscript.indexOf(c))).join(""));
    return Math.log10(Number(mantissa)) + n;
}

// What is wrong with an answer to these arguments (empty: nothing).
function faults(args, a) {
    const wrong = [];
    for (const name of ["limit", "u_type_a", "u_type_b", "u_c", "relative", "k", "expanded"]) {
        if (a[name] !== "" && (!number.test(a[name]) || longest_run(a[name]) > 40)) {
            wrong.push(`${name} "${a[name]}"`);
        }
    }
    if (a.freedom !== "" && a.freedom !== "∞" && (!number.test(a.freedom) || longest_run(a.freedom) > 40)) {
        wrong.push(`freedom "${a.freedom}"`);
    }
    if (a.expression !== "" && !expression.test(a.expression)) {
        wrong.push(`expression "${a.expression}"`);
    }
    if (a.clause !== "" && a.clause !== `，k = ${a.k}`) {
        wrong.push(`clause "${a.clause}"`);
    }
    for (const [name, text] of Object.entries(a)) {
        if (typeof text === "string" && /inf|nan|io/i.test(text)) {
            wrong.push(`${name} "${text}"`);
        }
    }
    if ((a.u_type_a === "") !== Number.isNaN(args.u_type_a)) {
        wrong.push(`u_a "${a.u_type_a}" for ${args.u_type_a}`);
    }
    if (a.u_c_overflows && (a.expression !== "" || a.u_c !== "" || a.relative !== "")) {
        wrong.push("u_C beyond the double range, yet an expression or its figures");
    }
    // E (in percent, two significant digits) wherever u_C is and the mean
    // is not zero, at its magnitude: from the shortest decimals where a
    // double has fewer digits than they show, so looser among the
    // subnormals.
    const u_c = a.u_c_value;
    if (a.u_c !== "" && (a.relative === "") !== (args.mean === 0)) {
        wrong.push(`relative "${a.relative}" for a mean of ${args.mean}`);
    }
    if (a.relative !== "" && u_c > 0 && number.test(a.relative)) {
        const want = Math.log10(u_c) - Math.log10(Math.abs(args.mean)) + 2;
        const room = Math.min(u_c, Math.abs(args.mean)) < 2.2250738585072014e-308 ? 0.3 : 0.03;
        if (!(Math.abs(log10_of(a.relative) - want) <= room)) {
            wrong.push(`relative "${a.relative}", not about 10^${want}`);
        }
    }
    return wrong;
}

const edges = [0, -0, 5e-324, -5e-324, 1.5e-323, 2.2250738585072014e-308, 2.225073858507201e-308, 1e-300, 1,
               9.81, 1e300, 1e308, -1e308, 1.7976931348623157e308, -1.7976931348623157e308];
const finite = fc.oneof(fc.double({noNaN: true, noDefaultInfinity: true}), fc.constantFrom(...edges));
const magnitude = finite.map(Math.abs);
// The Type A part and count: finite from two values up (or an odd count),
// or not-a-number for a single value.
const type_a = fc.oneof(
    fc.record({u_type_a: magnitude, count: fc.integer({min: 0, max: 2 ** 31 - 1})}),
    fc.constant({u_type_a: NaN, count: 1}));
const limit = fc.oneof(finite.map(String), magnitude.map((v) => v.toExponential()),
                       fc.constantFrom("", "0", "-0", "1e308", "1.7976931348623157e308", "1e400", "1e-400", "abc"),
                       fc.string({maxLength: 12}));
const outcome = fc.check(fc.property(finite, type_a, limit, fc.boolean(), fc.constantFrom(...factors),
                                     (mean, {u_type_a, count}, limit_text, round_up, k) => {
    const args = {mean, u_type_a, count, limit: limit_text, round_up, k, unit: ""};
    const wrong = faults(args, lab.lab_result(args));
    if (wrong.length > 0) {
        throw new Error(wrong.join("; "));
    }
    return true;
}), {numRuns: runs, seed});
if (outcome.failed) {
    fail(`lab_result's texts: ${fc.defaultReportMessage(outcome)}`);
}

// Exactly: a limit of 1e308 with a mean of 9.81 (E in percent beyond the
// double range); wavelengths in metres, 589.3 nm ± 0.23 nm (the program
// printed u_A as 0.000000).
const exact = [
    [{mean: 9.81, u_type_a: 0.01, count: 3, limit: "1e308", round_up: false, k: "standard", unit: ""},
     {limit: "1 × 10³⁰⁸", u_type_a: "0.01", u_type_b: "5.774 × 10³⁰⁷", u_c: "5.774 × 10³⁰⁷", relative: "5.9 × 10³⁰⁸",
      expression: "x = (0 ± 6) × 10³⁰⁷"}],
    [{mean: 5.893e-7, u_type_a: 2.3094010767586767e-10, count: 3, limit: "", round_up: false, k: "standard", unit: ""},
     {limit: "", u_type_a: "2.309 × 10⁻¹⁰", u_type_b: "", u_c: "2.309 × 10⁻¹⁰", relative: "0.039",
      expression: "x = (5.8930 ± 0.0023) × 10⁻⁷"}],
];
for (const [args, want] of exact) {
    const a = lab.lab_result(args);
    for (const [name, text] of Object.entries(want)) {
        if (a[name] !== text) {
            fail(`a mean of ${args.mean}, u_A ${args.u_type_a}, limit "${args.limit}": ${name} "${a[name]}", not "${text}"`);
        }
    }
}
// The other answers' figures, by the same writers, over arbitrary doubles:
// indirect measurement's (its value, u_C, E, the budget's cells, the
// covariance's row and the expression), Grubbs' test's G and G_crit, and
// the line fit's. Each text is empty or a number as the page writes one
// (signed where it may be), or said in words, never "inf" or the like; or
// there is a fault.
const signed = new RegExp(`^-?\\d+(?:\\.\\d+)?${power}$`);
const in_words = /^[\u4e00-\u9fff]+$/u;
const readable = (texts) => texts.filter(([, text]) => text !== "" && !in_words.test(text) &&
                                         (!signed.test(text) || longest_run(text) > 40 || /inf|nan|io/i.test(text)))
    .map(([name, text]) => `${name} "${text}"`);
const quantity = (symbol, partner) => fc.record({mean: finite, u: magnitude, covariance: finite}).map((q) => ({
    symbol, mean: q.mean, u: q.u, u_type_a: NaN, count: 1, freedom: NaN, partner, covariance: q.covariance, limit: "",
    fit_x_mean: NaN, fit_u_y_mean: NaN, unit: "", fit_group: "", fit_index: 0, fit_covariances: []}));
const others = fc.check(fc.property(
    quantity("a", "b"), quantity("b", "a"), fc.constantFrom("a*b", "a/b", "a + 30*b", "a - b", "sqrt(a^2 + b^2)"),
    fc.constantFrom(...factors), fc.array(finite, {minLength: 3, maxLength: 12}), fc.array(fc.tuple(finite, finite),
                                                                                             {minLength: 3, maxLength: 8}),
    (qa, qb, formula, k, values, pairs) => {
        const wrong = [];
        const i = lab.indirect({formula, quantities: [qa, qb], round_up: false, k, unit: ""});
        if (i.fault === "") {
            wrong.push(...readable([["value", i.value_text], ["u_c", i.u_c_text], ["relative", i.relative],
                                    ["k", i.k], ["expanded", i.expanded],
                                    ...i.rows.flatMap((r) => [["c", r.c_text], ["u", r.u], ["contribution", r.contribution],
                                                              ["share", r.share]]),
                                    ...i.covariances.flatMap((r) => [["2cc", r.c_text], ["cov", r.cov], ["term", r.term],
                                                                     ["cov share", r.share]])]));
            if (i.expression !== "" && !/^y = (?:\(-?\d+(?:\.\d+)? ± \d+(?:\.\d+)?\)(?: × 10⁻?[⁰¹²³⁴⁵⁶⁷⁸⁹]+)?|-?\d+(?:\.\d+)?(?: × 10⁻?[⁰¹²³⁴⁵⁶⁷⁸⁹]+)?)$/.test(i.expression)) {
                wrong.push(`expression "${i.expression}"`);
            }
        }
        const mean = values.reduce((sum, v) => sum + v, 0) / values.length;
        if (Number.isFinite(mean)) {
            const g = lab.grubbs({values, mean});
            if (g !== null && g.applies) {
                wrong.push(...readable([["g", g.g], ["g_crit", g.g_crit]]));
            }
        }
        const fit = lab.line_fit({data: pairs.map(([x, y]) => `${x} ${y}`).join("\n"), y_limit: "", round_up: false, k,
                                  x_unit: "", y_unit: ""});
        if (fit.fault === "") {
            wrong.push(...readable([["a", fit.a_text], ["b", fit.b_text], ["r", fit.r_text], ["s", fit.s_text],
                                    ["u(a)", fit.u_a], ["u(b)", fit.u_b], ["cov", fit.cov], ["a's U", fit.a_expanded]]));
        }
        if (wrong.length > 0) {
            throw new Error(wrong.join("; "));
        }
        return true;
    }), {numRuns: Math.ceil(runs / 3), seed});
if (others.failed) {
    fail(`the other answers' texts: ${others.errorInstance?.message ?? others.error}\n${fc.defaultReportMessage(others)}`);
}

console.log(`lab_result's texts: ${outcome.numRuns} arbitrary answers each a number as the panel writes one, ` +
            `${exact.length} exactly; indirect measurement's, Grubbs' test's and the line fit's: ${others.numRuns} ` +
            "arbitrary answers each");
