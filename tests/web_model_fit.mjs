#!/usr/bin/env -S node --no-warnings
// The fit by model through the lab's module, as the page calls it:
//   - its answer is built whole on each call: called after another fit
//     (each model, weighted and not), a second call (a fault, another
//     model) answers exactly as a fresh module does;
//   - a misspelt name fails at once: an argument it does not take or
//     lacks, a model or a weighting that is not one of its names, a field
//     of its answer or of a parameter's row that it does not have;
//   - NIST's Misra1a and MGH09 through the texts a student types (数据,
//     拟合公式, 初值), from both starts, to the certified digits: the
//     parameters to 6 significant digits, their u to 3;
//   - the answer's parts agree: a row for each parameter, p × p
//     covariances, p(p − 1)/2 correlations, n residuals and n weighted ones
//     where the fit is weighted (none where not), the curve across the x.
//
//   web_model_fit.mjs MODULE.wasm   (the dialogue's module; the lab's is beside it)
import { fail, lab_or_skip } from "./web_common.mjs";
import { nist_arguments, nist_problem } from "./nist_problem.mjs";

const {lab} = await lab_or_skip(process.argv[2]);
const fresh = async () => (await lab_or_skip(process.argv[2])).lab;
const plain = (record) => JSON.stringify(record, (key, value) => (typeof value === "bigint" ? `${value}n` : value));

const fit = (data, model, more = {}) =>
    ({data, model, degree: 0, formula: "", starts: "", weights: "none", round_up: false, k: "standard", ...more});
const points = "1 2.1\n2 3.9\n3 6.2\n4 7.8\n5 10.1\n6 12.3\n7 13.8";
const weighted_points = "1 2.1 0.1\n2 3.9 0.1\n3 6.2 0.2\n4 7.8 0.1\n5 10.1 0.1\n6 12.3 0.3\n7 13.8 0.1";
const york_points = "1 2.1 0.1 0.05\n2 3.9 0.1 0.05\n3 6.2 0.2 0\n4 7.8 0.1 0.1\n5 10.1 0.1 0.05\n6 12.3 0.3 0.1";
const rise = {formula: "y = b1*(1-exp(-b2*x))", starts: "b1 = 30, b2 = 0.1"};
// A full answer, then a second call; the second as a fresh module answers it.
const cases = [
    [fit(points, "line", {k: "student"}), fit("1 2\n2 x", "line")],
    [fit(points, "line"), fit(weighted_points, "origin", {weights: "u_y"})],
    [fit(weighted_points, "polynomial", {degree: 3, weights: "u_y", round_up: true}), fit(points, "origin")],
    [fit(york_points, "line", {weights: "u_x_u_y", k: "two"}), fit(points, "line")],
    [fit(points, "formula", rise), fit(points, "formula", {...rise, starts: "b1 = 30"})],
    [fit(weighted_points, "formula", {...rise, weights: "u_y"}), fit(points, "polynomial", {degree: 7})],
    [fit(points, "polynomial", {degree: 6 - 1}), fit(points, "polynomial", {degree: 2, k: "student"})],
];
for (const [first, second] of cases) {
    lab.model_fit(first);
    const after = plain(lab.model_fit(second));
    const alone = plain((await fresh()).model_fit(second));
    if (after !== alone) {
        fail(`model_fit after another call keeps something of it:\n${after}\nalone:\n${alone}`);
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
const answer = lab.model_fit(fit(points, "polynomial", {degree: 2}));
throws("reading a field the answer lacks", () => answer.chi2);
throws("reading a row's field it lacks", () => answer.parameters[0].sd);
throws("an argument the function does not take", () => lab.model_fit({...fit(points, "line"), order: 2}));
throws("an argument missing", () => {
    const {degree, ...rest} = fit(points, "line");
    return lab.model_fit(rest);
});
throws("a model that is not one of its names", () => lab.model_fit(fit(points, "straight")));
throws("weights that are not one of their names", () => lab.model_fit(fit(points, "line", {weights: "york"})));

// The answer's parts, one with another.
for (const [arguments_of] of cases) {
    const a = lab.model_fit(arguments_of);
    if (a.fault !== "") {
        fail(`${plain(arguments_of)}: ${a.fault}`);
    }
    const weighted = arguments_of.weights !== "none";
    const straight = arguments_of.model !== "polynomial" && arguments_of.model !== "formula";
    if (a.parameters.length !== a.p || a.covariance.length !== a.p * a.p ||
        a.correlations.length !== a.p * (a.p - 1) / 2 || a.freedom !== a.n - a.p || a.x.length !== a.n ||
        a.residuals.length !== a.n || a.weighted_residuals.length !== (weighted ? a.n : 0) ||
        a.weighted !== weighted || a.curve_x.length !== (straight ? 2 : 200) ||
        a.curve_x[0] !== Math.min(...a.x) || a.curve_x.at(-1) !== Math.max(...a.x) ||
        (weighted ? a.chi_square_text === "" || a.verdict_text === "" || !Number.isNaN(a.s)
                  : a.s_text === "" || !Number.isNaN(a.chi_square))) {
        fail(`the parts of the answer do not agree: ${plain(a)}`);
    }
    for (const row of a.parameters) {
        if (!row.line.startsWith(`${row.symbol} = `) || !row.line.includes("，u = ") ||
            !row.expression.startsWith(`${row.symbol} = `)) {
            fail(`a parameter's row: ${plain(row)}`);
        }
    }
}

// NIST's problems through the page's module, to their certified digits.
const digits = (q, c) => (q === c ? 17 : -Math.log10(Math.abs(q - c) / Math.abs(c)));
const seen = [];
for (const name of ["Misra1a", "MGH09"]) {
    const problem = nist_problem(name);
    for (const start of [0, 1]) {
        const a = lab.model_fit(nist_arguments(problem, start));
        if (a.fault !== "") {
            fail(`${name} from start ${start + 1}: ${a.fault}`);
        }
        let least = 17;
        a.parameters.forEach((row, k) => {
            least = Math.min(least, digits(row.value, problem.certified[k]));
            if (row.symbol !== problem.symbols[k] || digits(row.value, problem.certified[k]) < 6 ||
                digits(row.u, problem.certified_sd[k]) < 3) {
                fail(`${name} from start ${start + 1}: ${row.symbol} = ${row.value} (u ${row.u}), certified ` +
                     `${problem.certified[k]} (${problem.certified_sd[k]})`);
            }
        });
        seen.push(`${name} from start ${start + 1}: ${least.toFixed(1)} digits`);
    }
}
console.log(`model_fit: ${cases.length} answers after another call exactly as alone; misspelt names refused; ` +
            seen.join(", "));
