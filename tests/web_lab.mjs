#!/usr/bin/env -S node --no-warnings
// The lab's module through its contract, as the page calls it (web/lab/lab_module.js):
//   - each answer is built whole on each call: every function called twice
//     in a row, the second time on its early path (a fault, no limit of
//     error, u_C zero, too few values), answers exactly as a fresh module
//     does, with nothing of the first call in it;
//   - a misspelt name fails at once: a field an answer does not have, an
//     argument the function does not take or lacks, a choice's value that
//     is not one of its names, a function the contract does not list;
//   - the dialogue's module exports what a run needs, nothing of the lab.
//
//   web_lab.mjs MODULE.wasm   (the dialogue's module; the lab's is beside it)
import fs from "node:fs";
import { fail, lab_or_skip } from "./web_common.mjs";

const {contract, lab} = await lab_or_skip(process.argv[2]);
const fresh = async () => (await lab_or_skip(process.argv[2])).lab;

const d = {symbol: "d", mean: 20.022, u: 0.01332, u_type_a: 0.006633, count: 5, freedom: NaN, partner: "", covariance: 0,
           limit: "0.02", fit_x_mean: NaN, fit_u_y_mean: NaN, unit: "", fit_group: "", fit_index: 0, fit_covariances: []};
const h = {symbol: "h", mean: 50.12, u: 0.01633, u_type_a: 0.011547, count: 3, freedom: NaN, partner: "", covariance: 0,
           limit: "0.02", fit_x_mean: NaN, fit_u_y_mean: NaN, unit: "", fit_group: "", fit_index: 0, fit_covariances: []};
// function, a full answer's arguments, then the early path's.
const cases = [
    ["indirect", {formula: "V = pi*d^2*h/4", quantities: [d, h], round_up: false, k: "two", unit: ""},
     {formula: "2*pi", quantities: [d, h], round_up: false, k: "standard", unit: ""}],
    ["indirect", {formula: "2*d", quantities: [d], round_up: false, k: "student", unit: ""},
     {formula: "2*", quantities: [d], round_up: false, k: "student", unit: ""}],
    ["indirect", {formula: "2*d", quantities: [d], round_up: true, k: "two", unit: ""},
     {formula: "", quantities: [], round_up: false, k: "standard", unit: ""}],
    ["lab_result", {mean: 0.79, u_type_a: 0.01, count: 6, limit: "0.01", round_up: false, k: "student", unit: "°"},
     {mean: 0.79, u_type_a: 0, count: 6, limit: "", round_up: false, k: "standard", unit: ""}],
    ["lab_result", {mean: 123.45, u_type_a: 0.5, count: 3, limit: "1′", round_up: true, k: "two", unit: "mm"},
     {mean: 123.45, u_type_a: NaN, count: 1, limit: "abc", round_up: false, k: "standard", unit: ""}],
    ["unit_said", {unit: "kg/m³"}, {unit: "furlong"}],
    ["read_angle", {text: "19°07′30″"}, {text: "19°67′"}],
    ["grubbs", {values: [0.82, 0.78, 0.80, 0.91, 0.79, 0.76], mean: 0.81},
     {values: [1, 2], mean: 1.5}],
    ["symbol_check", {symbol: "sin"}, {symbol: "d"}],
    ["decimal_labels", {m: 123456789012345678n, power: -30}, {m: 0, power: 0}],
    ["shortest_labels", {v: 1.2345678901234567e-300}, {v: 0.5}],
    ["line_fit", {data: "1 2.1\n2 3.9\n3 6.2\n4 7.8\n5 10.1\n6 12.0", y_limit: "0.1", round_up: false, k: "student", x_unit: "", y_unit: ""},
     {data: "1 2\n2 x", y_limit: "", round_up: false, k: "standard", x_unit: "", y_unit: ""}],
    ["line_fit", {data: "1 2.1\n2 3.9\n3 6.2\n4 7.8", y_limit: "", round_up: true, k: "two", x_unit: "", y_unit: ""},
     {data: "1 2.1\n2 3.9\n3 6.2", y_limit: "x", round_up: false, k: "standard", x_unit: "", y_unit: ""}],
    ["monte_carlo", {formula: "V = pi*d^2*h/4", quantities: [d, {...h, count: 5}], seed: 1, least: 0, blocks: 0,
                     resume: false, unit: ""},
     {formula: "2*", quantities: [d], seed: 1, least: 0, blocks: 0, resume: false, unit: ""}],
    // (A run paused after a block, then another begun: nothing of the first.)
    ["monte_carlo", {formula: "V = pi*d^2*h/4", quantities: [d, {...h, count: 5}], seed: 1, least: 0, blocks: 1,
                     resume: false, unit: ""},
     {formula: "2*d", quantities: [d], seed: 3, least: 0, blocks: 0, resume: false, unit: ""}],
    ["indirect", {formula: "a + b*30", quantities: [{...d, symbol: "a", freedom: 9, partner: "b", covariance: -1e-5},
                                                    {...h, symbol: "b", freedom: 9, partner: "a", covariance: -1e-5}],
                  round_up: false, k: "two", unit: ""},
     {formula: "2*d", quantities: [d], round_up: false, k: "standard", unit: ""}],
];
const plain = (record) => JSON.stringify(record, (key, value) => (typeof value === "bigint" ? `${value}n` : value));
for (const [name, first, second] of cases) {
    lab[name](first);
    const after = plain(lab[name](second));
    const alone = plain((await fresh())[name](second));
    if (after !== alone) {
        fail(`${name} after another call keeps something of it:\n${after}\nalone:\n${alone}`);
    }
}

// A misspelt name throws.
const throws = (what, call) => {
    try {
        call();
    } catch {
        return;
    }
    fail(`${what} did not throw`);
};
const answer = lab.lab_result({mean: 1, u_type_a: 0.1, count: 3, limit: "", round_up: false, k: "standard", unit: ""});
throws("reading a field an answer lacks", () => answer.u_C);
throws("reading a row's field it lacks",
       () => lab.indirect({formula: "2*d", quantities: [d], round_up: false, k: "standard", unit: ""}).rows[0].coefficient);
throws("an argument the function does not take",
       () => lab.grubbs({values: [1, 2, 3], mean: 2, level: 0.05}));
throws("an argument missing", () => lab.grubbs({values: [1, 2, 3]}));
throws("a quantity's field misspelt",
       () => lab.indirect({formula: "2*d", quantities: [{...d, U: 1}], round_up: false, k: "standard", unit: ""}));
throws("a choice's value that is not one of its names",
       () => lab.lab_result({mean: 1, u_type_a: 0.1, count: 3, limit: "", round_up: false, k: "t", unit: ""}));
throws("a function that is not in the contract", () => lab.circle_fit);
// The dialogue's module exports what a run needs and nothing of the lab.
const dialogue = await WebAssembly.compile(fs.readFileSync(process.argv[2]));
const exported = WebAssembly.Module.exports(dialogue).map((e) => e.name).filter((name) => !name.startsWith("asyncify_"))
    .sort().join(" ");
if (exported !== "_start memory typea_async_stack typea_async_stack_size typea_results") {
    fail(`the dialogue's module exports ${exported}`);
}
if (answer.reading !== "none" || !contract.choices.limit_reading.includes(answer.reading)) {
    fail(`a choice read back by its name: ${answer.reading}`);
}
console.log(`the lab's ${Object.keys(contract.functions).length} functions: ${cases.length} answers after another ` +
            "call exactly as alone; misspelt fields, arguments and choices refused");
