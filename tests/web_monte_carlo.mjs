#!/usr/bin/env -S node --no-warnings
// The Monte Carlo method (JCGM 101) in the page's own module against the
// same program natively (monte_carlo_cli): for each case and seed, the same
// number of draws and the same bits of y, u(y) and the intervals' ends;
// and what the inputs' distributions must give, to the tolerance of u's
// two digits: JCGM 101's four normals summed (9.2.2: u = 2.00, ±3.92),
// four rectangulars of standard deviation 1 summed (9.2.3: u = 2, the 95 %
// interval ±3.88, ±3.8794 from the Irwin–Hall distribution), a quantity
// of n readings as Student's t (u = √((n − 1)/(n − 3))·s/√n), a fitted
// line's pair with its covariance (GUM H.3), its slope kept alone (a t
// with the fit's ν = n − 2: √3·u for five points, none for four), a
// quadratic's parameters kept as a group and some of them (a multivariate
// t with ν = n − p: √(ν/(ν − 2)) times the GUM's u), a quantity of three
// readings
// (u(y) undefined, its symbol named); and a run that the module makes
// again, from the same seed, in room for 10^7 draws (the native program
// has that room from the start).
//
//   web_monte_carlo.mjs MODULE.wasm MONTE_CARLO_CLI
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import { monte_carlo_lines } from "../web/lab/mc_lines.js";
import { fail, lab_or_skip, skip } from "./web_common.mjs";

const {lab} = await lab_or_skip(process.argv[2]);
const cli = process.argv[3];
if (!cli || !fs.existsSync(cli)) {
    skip(`the native Monte Carlo program has not been built: ${cli}`);
}

const quantity = (symbol, mean, u, u_type_a, count, limit = "", more = {}) => ({
    symbol, mean, u, u_type_a, count, freedom: NaN, partner: "", covariance: 0, limit, fit_x_mean: NaN,
    fit_u_y_mean: NaN, unit: "", fit_group: "", fit_index: 0, fit_covariances: [], ...more});
const w = Math.sqrt(3);
// GUM H.3's line (as line_fit gives it for t and b, x the readings).
const thermometer = fs.readFileSync(new URL("thermometer_cases.tsv", import.meta.url), "utf8")
                        .split("\n").filter((line) => line !== "" && !line.startsWith("#")).join("\n");
const fit = lab.line_fit({data: thermometer, y_limit: "", round_up: false, k: "standard", x_unit: "", y_unit: ""});
const pair = [quantity("a", fit.a, fit.u_a_value, fit.u_a_value, 10, "", {freedom: fit.line_freedom, partner: "b",
                                                                            covariance: fit.cov_value}),
              quantity("b", fit.b, fit.u_b_value, fit.u_b_value, 10, "", {freedom: fit.line_freedom, partner: "a",
                                                                            covariance: fit.cov_value})];
// A slope kept alone (fit_panel.js keeps it so): a t with the fit's own
// ν = n − 2, not the n − 1 of n readings.
const slope_of = (data) => {
    const f = lab.line_fit({data, y_limit: "", round_up: false, k: "standard", x_unit: "", y_unit: ""});
    return [quantity("b", f.b, f.u_b_value, f.u_b_value, f.n, "", {freedom: f.line_freedom}), f.u_b_value];
};
const [five, u_five] = slope_of("1 2.1\n2 3.9\n3 6.2\n4 7.8\n5 10.1");
// A quadratic's parameters kept as the fit panel keeps them, a group with
// their covariance matrix (the lab's model_fit, x = −5 … 5: ν = 8): drawn
// jointly, a multivariate t whose u is √(ν/(ν − 2)) times the GUM's.
const quadratic = lab.model_fit({data: "-5 -4.045\n-4 -2.737\n-3 -1.697\n-2 -0.550\n-1 0.337\n0 1.187\n1 2.045\n" +
                                       "2 2.608\n3 3.148\n4 3.636\n5 4.006", model: "polynomial", degree: 2,
                                 formula: "", starts: "", weights: "none", round_up: false, k: "standard"});
const group = quadratic.parameters.map((q, k) => quantity(q.symbol, q.value, q.u, q.u, quadratic.n, "", {
    freedom: quadratic.freedom, fit_group: "fit-1", fit_index: k,
    fit_covariances: Array.from(quadratic.covariance.slice(k * quadratic.p, (k + 1) * quadratic.p))}));
const widened = (r) => Math.abs(r.u / (Math.sqrt(8 / 6) * r.gum_u) - 1) <= 0.02 &&
                       r.drawn.every((d) => d.kind === "grouped" && d.freedom === "8");
const [four] = slope_of("1 2.1\n2 3.9\n3 6.2\n4 7.8");
const cases = [
    // JCGM 101 9.2.2: four standard normals (here t with ν = 10^6), its
    // table: y = 0.00, u = 2.00, [−3.92, 3.92] by both methods.
    ["four normals", "a + b + c + d", ["a", "b", "c", "d"].map((s) => quantity(s, 0, 1, 1, 1000001)), 922,
     (r) => Math.abs(r.y) <= 0.05 && Math.abs(r.u - 2) <= 0.05 && Math.abs(r.high - 3.92) <= 0.05 &&
            Math.abs(r.low + 3.92) <= 0.05 && r.verdict === "validated"],
    // JCGM 101 9.2.3: four rectangulars of standard deviation 1: its table
    // gives [−3.88, 3.88] by Monte Carlo against the GUM's [−3.92, 3.92].
    ["four rectangulars", "a + b + c + d", ["a", "b", "c", "d"].map((s) => quantity(s, 0, 1, NaN, 1, String(w))), 101,
     (r) => Math.abs(r.u - 2) <= 0.05 && Math.abs(r.high - 3.8794) <= 0.05 && Math.abs(r.low + 3.8794) <= 0.05 &&
            r.verdict === "validated"],
    ["six readings as t", "x", [quantity("x", 5, 0.02, 0.02, 6)], 7,
     (r) => Math.abs(r.u / (Math.sqrt(5 / 3) * 0.02) - 1) <= 0.02 && r.u_defined],
    ["a cylinder's volume", "V = pi*d^2*h/4",
     [quantity("d", 20.022, 0.01332, 0.006633, 5, "0.02"), quantity("h", 50.12, 0.01633, 0.011547, 5, "0.02")], 936,
     (r) => r.u_defined && r.stable && r.name === "V"],
    ["a fitted line's pair", "a + b*30", pair, 30,
     (r) => Math.abs(r.u / (Math.sqrt(9 / 7) * 0.0041386) - 1) <= 0.03],
    ["a quadratic's group", "y0 = b0 + b1*2.5 + b2*2.5^2", group, 2026, widened],
    ["some of a quadratic's group", "b1 + 6*b2", group.slice(1), 57, widened],
    ["a slope of five points kept alone", "b", [five], 12,
     (r) => Math.abs(r.u / (Math.sqrt(3) * u_five) - 1) <= 0.1 && r.u_defined],
    ["a slope of four points kept alone", "2*b", [four], 13, (r) => !r.u_defined && r.undefined_symbol === "b"],
    // Not stable in the module's first room of 2 × 10^6 draws (five readings:
    // a t of ν = 4, whose u is slow to settle to its two digits, here 0.0099):
    // made again in room for 10^7, it gives what one run in that room gives.
    ["five readings, beyond the first room", "d", [quantity("d", 20.022, 0.007, 0.007, 5)], 2,
     (r) => r.trials > 2000000n && Math.abs(r.u / (Math.sqrt(2) * 0.007) - 1) <= 0.02],
    ["three readings", "2*x + y", [quantity("x", 1, 0.1 / w, NaN, 1, "0.1"), quantity("y", 5, 0.02, 0.02, 3)], 5,
     (r) => !r.u_defined && r.undefined_symbol === "y" && r.u_text === "" && r.trials === 1000000n && r.low < 7 &&
            r.high > 7],
];

const hex = (v) => {
    const b = new BigUint64Array(new Float64Array([v]).buffer)[0];
    return b.toString(16).padStart(16, "0");
};
const input = cases.map(([, formula, qs, seed]) => [`case ${formula}`, `seed ${seed}`,
    ...qs.map((q) => `q ${q.symbol} ${q.mean} ${q.u} ${q.u_type_a} ${q.count} ${q.freedom} ${q.partner || "-"} ` +
                     `${q.covariance} ${q.limit || "-"} ${q.fit_x_mean} ${q.fit_u_y_mean} ${q.fit_group || "-"} ` +
                     `${q.fit_index} ${q.fit_covariances.join(",") || "-"}`), "end"].join("\n")).join("\n") + "\n";
const native = spawnSync(cli, [], {input, encoding: "utf8"});
if (native.status !== 0) {
    fail(`${cli} ended with ${native.status}: ${native.stderr}`);
}
const expected = native.stdout.trim().split("\n");
const wrong = [];
cases.forEach(([what, formula, quantities, seed, holds], k) => {
    const r = lab.monte_carlo({formula, quantities, seed, least: 0, blocks: 0, resume: false, unit: ""});
    if (r.fault !== "") {
        wrong.push(`${what}: ${r.fault}`);
        return;
    }
    const page = [String(r.trials), ...[r.y, r.u, r.low, r.high, r.shortest_low, r.shortest_high].map(hex),
                  r.verdict].join(" ");
    if (page !== expected[k]) {
        wrong.push(`${what}, seed ${seed}: the page's module ${page}, natively ${expected[k]}`);
    }
    if (!holds(r)) {
        wrong.push(`${what}: M ${r.trials}, y ${r.y}, u ${r.u}, [${r.low}, ${r.high}], ` +
                   `shortest [${r.shortest_low}, ${r.shortest_high}], u defined ${r.u_defined} (${r.undefined_symbol}), ` +
                   `verdict ${r.verdict} (d ${r.d_low} ${r.d_high}, δ ${r.tolerance})`);
    }
});
// What the panel says of an answer (monte_carlo_lines, a pure function of
// it): the reason a validation fails from what the draws show, how each
// input was drawn, the ends to the interval's own digits where u(y) runs
// away, a verdict not yet given, intervals that coincide.
const lines_of = (formula, quantities, units = {}, seed = 41) => {
    const a = lab.monte_carlo({formula, quantities, seed, least: 0, blocks: 0, resume: false, unit: ""});
    return {a, lines: monte_carlo_lines(a, {unit: "", seed: String(seed), quantities, units}).join("\n")};
};
const readings = (symbol, values, limit = "") => {
    const n = values.length;
    const mean = values.reduce((s, v) => s + v, 0) / n;
    const u_a = Math.sqrt(values.reduce((s, v) => s + (v - mean) ** 2, 0) / n / (n - 1));
    const u_b = limit === "" ? 0 : Number(limit) / Math.sqrt(3);
    return quantity(symbol, mean, Math.hypot(u_a, u_b), u_a, n, limit);
};
for (const [what, {a, lines}, wanted] of [
    ["a pole within d's spread", lines_of("y = 1/(d - 20)", [readings("d", [20.01, 20.03, 19.99, 20.02, 20.00])]),
     ["远大于包含区间所示的分散", "偏向一侧", "d 按 t 分布（ν = 4，尺度 0.007071）"]],
    ["a rectangular dominant", lines_of("λ = d*sin(θ°)", [readings("d", [1666.67, 1666.66, 1666.68, 1666.67, 1666.66], "0.001"),
                                                          readings("θ", [19.11, 19.11, 19.11, 19.11], "0.0166667")],
                                        {d: "nm", θ: "°"}),
     ["比 GUM 的窄：按矩形分布抽样的部分", "θ 按矩形分布（±0.0166667 °，仪器允差）", "d 按 t 分布（ν = 4"]],
    ["four normals", lines_of("a + b + c + d", ["a", "b", "c", "d"].map((s) => quantity(s, 0, 1, 1, 1000001)), {}, 922),
     ["GUM 的结果通过验证（JCGM 101 8.1）。"]],
]) {
    for (const text of wanted) {
        if (!lines.includes(text)) {
            wrong.push(`${what}: no "${text}" in\n${lines}`);
        }
    }
    if (/\[0, 0\]/.test(lines) || a.fault !== "") {
        wrong.push(`${what}: ${a.fault}\n${lines}`);
    }
}
const not_yet = {...lab.monte_carlo({formula: "2*x", quantities: [quantity("x", 5, 0.02, 0.02, 6)], seed: 1, least: 0,
                                     blocks: 0, resume: false, unit: ""})};
const said = monte_carlo_lines({...not_yet, verdict: "not_yet", low_text: "1", high_text: "2", shortest_low_text: "1",
                                shortest_high_text: "2"},
                               {unit: "", seed: "1", quantities: [], units: {}}).join("\n");
for (const text of ["验证暂无法给出", "与概率对称的区间相同"]) {
    if (!said.includes(text)) {
        wrong.push(`a verdict not yet given, intervals that coincide: no "${text}" in\n${said}`);
    }
}
if (wrong.length > 0) {
    fail(wrong.join("\n"));
}
console.log(`the Monte Carlo method: ${cases.length} cases, the same bits in the page's module as natively from ` +
            "the same seeds, each as its distributions must give");
