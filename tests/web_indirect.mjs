#!/usr/bin/env -S node --no-warnings
// Indirect measurement through the page's own module under Node, with
// fast-check: the sensitivity coefficients that the evaluator's dual numbers
// give are the exact derivatives of random polynomials (integer
// coefficients and points: every step exact, so equal to the bit) and of
// random rational functions (to the doubles' own rounding); a linear
// formula gives exactly √Σ(a_i·u_i)², its coefficients exactly a_i; and
// arbitrary text as a formula gives a fault or a result, never anything
// else; a fitted line's pair far from zero in the budget's table; a
// quadratic's parameters kept as a group with their covariance matrix.
//
//   web_indirect.mjs MODULE.wasm [RUNS [SEED]]   (RUNS per property, 300
//                                                 unless told; seed 936)
import { budget_table } from "../web/lab/indirect_lines.js";
import { fail, fast_check_or_skip, lab_or_skip } from "./web_common.mjs";

const fc = fast_check_or_skip();
const {lab} = await lab_or_skip(process.argv[2]);
// The formula over the quantities ({symbol, mean, u}, measured once) as the
// page asks for it.
const indirect = (formula, quantities, round_up) =>
    lab.indirect({formula, quantities: quantities.map((q) => ({symbol: q.symbol, mean: q.mean, u: q.u, u_type_a: NaN,
                                                                count: 1, freedom: NaN, partner: "",
                                                                covariance: 0, limit: "", fit_x_mean: NaN, fit_u_y_mean: NaN,
                                                                unit: "", fit_group: "", fit_index: 0,
                                                                fit_covariances: []})),
                  round_up, k: "standard", unit: ""});
const runs = Number(process.argv[3] ?? 300);
const seed = Number(process.argv[4] ?? 936);
const symbols = ["x", "y", "z"];

// A polynomial: terms {coefficient, powers: [e_x, e_y, e_z]}, written in
// the students' forms as well; its value and its derivatives, exactly, in
// BigInt.
const term = fc.record({
    coefficient: fc.integer({min: -9, max: 9}),
    powers: fc.tuple(fc.integer({min: 0, max: 3}), fc.integer({min: 0, max: 3}), fc.integer({min: 0, max: 3})),
    forms: fc.tuple(fc.constantFrom("*", "×", "·"), fc.constantFrom("^", "sup")),
});
const polynomial = fc.array(term, {minLength: 1, maxLength: 5});

function text_of(terms) {
    return terms.map(({coefficient, powers, forms: [times, power]}) => {
        const factors = [`(${coefficient})`];
        powers.forEach((e, k) => {
            if (e > 0) {
                factors.push(power === "sup" && e >= 2 ? `${symbols[k]}${e === 2 ? "²" : "³"}` : `${symbols[k]}^${e}`);
            }
        });
        return factors.join(` ${times} `);
    }).join(" + ");
}

function value_of(terms, point) {
    return terms.reduce((sum, {coefficient, powers}) =>
        sum + powers.reduce((product, e, k) => product * point[k] ** BigInt(e), BigInt(coefficient)), 0n);
}

function derivative_of(terms, point, along) {
    return terms.reduce((sum, {coefficient, powers}) => {
        if (powers[along] === 0) {
            return sum;
        }
        return sum + powers.reduce((product, e, k) =>
            product * (k === along ? BigInt(e) * point[k] ** BigInt(e - 1) : point[k] ** BigInt(e)),
                                   BigInt(coefficient));
    }, 0n);
}

const point = fc.tuple(fc.integer({min: -9, max: 9}), fc.integer({min: -9, max: 9}), fc.integer({min: -9, max: 9}));
const quantities_at = (p) => symbols.map((symbol, k) => ({symbol, mean: p[k], u: 0.5}));

function check(name, property, numRuns = runs, salt = 0) {
    const outcome = fc.check(property, {numRuns, seed: seed + salt});
    if (outcome.failed) {
        fail(`${name}: ${fc.defaultReportMessage(outcome)}`);
    }
    return outcome.numRuns;
}

// Polynomials: the value and each coefficient c_i exactly.
const polynomials = check("polynomials", fc.property(polynomial, point, (terms, p) => {
    const exact_point = p.map(BigInt);
    const a = indirect(text_of(terms), quantities_at(p), false);
    if (a.fault !== "") {
        throw new Error(`${text_of(terms)} at ${p}: ${a.fault}`);
    }
    if (a.value !== Number(value_of(terms, exact_point))) {
        throw new Error(`${text_of(terms)} at ${p}: ${a.value}, not ${value_of(terms, exact_point)}`);
    }
    for (const row of a.rows) {
        const exact = derivative_of(terms, exact_point, symbols.indexOf(row.symbol));
        if (row.c !== Number(exact)) {
            throw new Error(`${text_of(terms)} at ${p}: ∂/∂${row.symbol} = ${row.c}, not ${exact}`);
        }
    }
    return true;
}));

// Rational functions p/q: each c_i = (p_i·q − p·q_i)/q², to within the
// doubles' rounding of its terms; where q is zero, a division by zero.
const rationals = check("rational functions", fc.property(polynomial, polynomial, point, (top, bottom, p) => {
    const exact_point = p.map(BigInt);
    const formula = `(${text_of(top)}) / (${text_of(bottom)})`;
    const a = indirect(formula, quantities_at(p), false);
    const q = value_of(bottom, exact_point);
    if (q === 0n) {
        if (!a.fault.includes("除以零")) {
            throw new Error(`${formula} at ${p}: "${a.fault}" where the denominator is zero`);
        }
        return true;
    }
    if (a.fault !== "") {
        throw new Error(`${formula} at ${p}: ${a.fault}`);
    }
    const top_value = value_of(top, exact_point);
    for (const row of a.rows) {
        const along = symbols.indexOf(row.symbol);
        const [dp, dq] = [derivative_of(top, exact_point, along), derivative_of(bottom, exact_point, along)];
        const exact = Number(dp * q - top_value * dq) / Number(q * q);
        const scale = Math.abs(Number(dp) / Number(q)) + Math.abs(Number(top_value * dq) / Number(q * q));
        if (Math.abs(row.c - exact) > 1e-13 * scale) {
            throw new Error(`${formula} at ${p}: ∂/∂${row.symbol} = ${row.c}, not ${exact}`);
        }
    }
    return true;
}), runs, 1);

// A linear formula Σ a_i·x_i: c_i is a_i, and u_C is √Σ(|a_i|·u_i)² to the
// bit, summed in order.
const magnitude = fc.double({min: 1e-50, max: 1e50, noNaN: true});
const coefficient = fc.tuple(magnitude, fc.boolean()).map(([m, negative]) => (negative ? -m : m));
const linear = check("linear formulas", fc.property(
    fc.array(fc.record({a: coefficient, mean: fc.double({min: -1e3, max: 1e3, noNaN: true}), u: magnitude}),
             {minLength: 1, maxLength: 3}),
    (terms) => {
        const formula = terms.map((t, k) => `${t.a} * ${symbols[k]}`).join(" + ");
        const a = indirect(formula, terms.map((t, k) => ({symbol: symbols[k], mean: t.mean, u: t.u})), false);
        if (a.fault !== "") {
            throw new Error(`${formula}: ${a.fault}`);
        }
        let sum = 0;
        for (const [k, t] of terms.entries()) {
            const contribution = Math.abs(t.a) * t.u;
            sum = contribution * contribution + sum;
            if (a.rows[k].c !== t.a) {
                throw new Error(`${formula}: c_${k + 1} = ${a.rows[k].c}, not ${t.a}`);
            }
        }
        if (a.u_c !== Math.sqrt(sum)) {
            throw new Error(`${formula}: u_C = ${a.u_c}, not ${Math.sqrt(sum)}`);
        }
        return true;
    }), runs, 2);

// Any text: a fault, or a result with a finite value and u_C.
const any = check("any text", fc.property(fc.string({unit: "binary", maxLength: 80}), (text) => {
    const a = indirect(text, quantities_at([1, 2, 3]), false);
    return a.fault !== "" || (Number.isFinite(a.value) && Number.isFinite(a.u_c) && a.expression !== "");
}), 10 * runs, 3);

// A fitted line's intercept and slope far from zero, kept as the page keeps
// them, with a quantity of their own beside them: the budget's table
// (budget_table, a pure function of the answer) leaves out the pair's
// shares, which the covariance takes far beyond 100 %, keeps L's, and its
// note gives u_C²'s part of the pair through ȳ and b.
const fit = lab.line_fit({data: Array.from({length: 10}, (_, i) => `${3000000 + i / 100} ${1.5 + 25 * i / 100}`)
    .map((line, i) => `${line}${i % 2 ? "1" : "3"}`).join("\n"), y_limit: "", round_up: false, k: "standard", x_unit: "", y_unit: ""});
const kept = (symbol, mean, u, partner, centre) => ({
    symbol, mean, u, u_type_a: u, count: fit.n, freedom: partner === "" ? NaN : fit.line_freedom, partner,
    covariance: partner === "" ? 0 : fit.cov_value, limit: "", fit_x_mean: centre ? fit.x_mean : NaN,
    fit_u_y_mean: centre ? fit.u_y_mean : NaN, unit: "", fit_group: "", fit_index: 0, fit_covariances: []});
const budget = lab.indirect({formula: "E = (c + k*3000000.045)*L", round_up: false, k: "standard", unit: "",
                             quantities: [kept("k", fit.b, fit.u_b_value, "c", false),
                                          kept("c", fit.a, fit.u_a_value, "k", true),
                                          {...kept("L", 2, 0.05, "", false), count: 5}]});
const {rows, note} = budget_table(budget, "E", "");
const row = (symbol) => rows.find((r) => r[0] === symbol);
if (budget.fault !== "" || !budget.covariance_cancels || row("k").at(-1) !== "—" || row("c").at(-1) !== "—" ||
    !/^\d+(\.\d+)?%$/.test(row("L").at(-1)) || !note.includes("按拟合直线在 x̄ 处的值 ȳ 和斜率 k 计算") ||
    !note.includes(`(c_c·u(ȳ))² = ${budget.covariances[0].y_part}`) || budget.covariances[0].b_part === "") {
    fail(`the budget of a line far from zero: ${budget.fault}\n${rows.map((r) => r.join(" | ")).join("\n")}\n${note}`);
}

// A quadratic's parameters kept as the fit panel keeps them, a group with
// their covariance matrix (from the lab's model_fit): y(x₀) through all
// three has the fit's own prediction variance, s²·h(x₀) (x = −5 … 5:
// h(x₀) = (1958 − 220·x₀² + 11·x₀⁴)/9438 + x₀²/110), with a covariance
// row for each pair, and far from the points the budget's note on terms
// that cancel; some of the group with only theirs; a group no fit could
// give refused in words.
const quadratic = lab.model_fit({data: "-5 -4.045\n-4 -2.737\n-3 -1.697\n-2 -0.550\n-1 0.337\n0 1.187\n1 2.045\n" +
                                       "2 2.608\n3 3.148\n4 3.636\n5 4.006", model: "polynomial", degree: 2,
                                 formula: "", starts: "", weights: "none", round_up: false, k: "standard"});
const group = quadratic.parameters.map((q, k) => ({
    symbol: q.symbol, mean: q.value, u: q.u, u_type_a: q.u, count: quadratic.n, freedom: quadratic.freedom, partner: "",
    covariance: 0, limit: "", fit_x_mean: NaN, fit_u_y_mean: NaN, unit: "", fit_group: "fit-1", fit_index: k,
    fit_covariances: Array.from(quadratic.covariance.slice(k * quadratic.p, (k + 1) * quadratic.p))}));
const leverage = (x) => (1958 - 220 * x * x + 11 * x ** 4) / 9438 + x * x / 110;
const group_wrong = [];
for (const x0 of [0, 2.5, -5, 7, -3000]) {
    const a = lab.indirect({formula: `y0 = b0 + b1*(${x0}) + b2*(${x0})^2`, quantities: group, round_up: false,
                            k: "standard", unit: ""});
    const want = quadratic.s * Math.sqrt(leverage(x0));
    const pairs = a.covariances.map((r) => `${r.first} ${r.second} ${r.grouped}`).join(", ");
    if (a.fault !== "" || Math.abs(a.u_c - want) > 1e-13 * want || pairs !== "b0 b1 true, b0 b2 true, b1 b2 true") {
        group_wrong.push(`y0 at ${x0}: ${a.fault} u_C ${a.u_c}, not ${want}; ${pairs}`);
    }
    const {note} = budget_table(a, "y0", "");
    if (a.covariance_cancels !== note.includes("b0、b1、b2 中同一次拟合的参数彼此相关") || note.includes("拟合直线")) {
        group_wrong.push(`y0 at ${x0}: the note “${note}”`);
    }
}
const some = lab.indirect({formula: "b1 + 6*b2", quantities: group.slice(1), round_up: false, k: "standard", unit: ""});
const v = (i, j) => quadratic.covariance[i * 3 + j];
const some_u = Math.sqrt(v(1, 1) + 36 * v(2, 2) + 12 * v(1, 2));
if (some.fault !== "" || Math.abs(some.u_c - some_u) > 1e-14 * some_u || some.covariances.length !== 1) {
    group_wrong.push(`b1 + 6*b2: ${some.fault} u_C ${some.u_c}, not ${some_u}`);
}
const twice = lab.indirect({formula: "b0 + b1", quantities: group.map((q, k) => ({...q, fit_index: Math.min(k, 1)})),
                            round_up: false, k: "standard", unit: ""});
if (twice.fault !== "b1、b2 在同一次拟合的协方差矩阵中占同一个位置：无法使用。" || twice.rows.length !== 0) {
    group_wrong.push(`a place twice: “${twice.fault}”`);
}
if (group_wrong.length > 0) {
    fail(`a fit's group:\n${group_wrong.join("\n")}`);
}

console.log(`indirect measurement: ${polynomials} polynomials and ${rationals} rational functions differentiated ` +
            `exactly, ${linear} linear formulas to the bit, ${any} arbitrary texts; the budget of a fitted pair far ` +
            "from zero, a quadratic's group");
