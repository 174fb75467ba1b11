#!/usr/bin/env -S node --no-warnings
// The lab's panels' texts under Node, no browser: the pure functions that
// build what the lab report's panel (web/lab/lab_lines.js), the paired
// readings (fit_lines.js), indirect measurement (indirect_lines.js) and the
// Monte Carlo method's panel (mc_lines.js: the seed and the run) show, each
// case an answer of the lab's module as the page calls it, or a plain
// record where the function reads a few fields, and the exact lines it
// must give: the main paths, the lab's faults and the limit of error it
// refuses, a quantity measured once, u_C zero or beyond the double range,
// a mean of zero, a quantity in degrees (in degrees and minutes too, its
// limit typed as an angle), the symbol refused or taken, a perfect fit,
// correlated inputs, the report's quantities; what a unit's field says. (Monte Carlo's lines are
// web.MonteCarlo's; the budget's table, web.Indirect's.)
//
//   web_panels.mjs MODULE.wasm   (the dialogue's module; the lab's is beside it)
import fs from "node:fs";
import path from "node:path";
import { fail, here, lab_or_skip } from "./web_common.mjs";
import * as fit from "../web/lab/fit_lines.js";
import * as indirect from "../web/lab/indirect_lines.js";
import * as panel from "../web/lab/lab_lines.js";
import { run_of, seed_of } from "../web/lab/mc_lines.js";
import { report_quantities } from "../web/lab/report.js";
import { say_unit, unit_said_text } from "../web/lab/unit_said.js";

const {contract, lab} = await lab_or_skip(process.argv[2]);

// A run's results as the dialogue gives them.
const run = (values, mean, uncertainty, mean_text, uncertainty_text) =>
    ({count: values.length, values: Float64Array.from(values), mean, uncertainty, mean_text, uncertainty_text});
const g_run = run([9.81, 9.79, 9.83], 9.81, 0.011547005383792516, "9.810000", "0.011547");
const once = run([12.3], 12.3, NaN, "12.300000", "nan");
const dms_run = run([19.116666666666667, 19.133333333333333, 19.125], 19.125, 0.004811252243246608, "19.125000",
                    "0.004811");

// The lab panel's result: the run, the inputs as typed ({limit, unit, k,
// round_up, name}), the lines.
const results = [
    ["a limit, a unit, k = 2, named", g_run, {limit: "0.02", unit: "m/s²", k: "two", name: "g"},
     ["A类不确定度 u_A = 0.01155 m/s²（程序所印：0.011547）", "仪器允差 Δ仪 = 0.02 m/s²",
      "B类不确定度 u_B = Δ仪/√3 = 0.01155 m/s²", "合成不确定度 u_C = √(u_A² + u_B²) = 0.01633 m/s²",
      "相对不确定度 u_r = u_C/|x̄| = 0.17%", "扩展不确定度 U = k·u_C = 2 × u_C = 0.03266 m/s²（k = 2，P ≈ 95%）",
      "测量结果 g = (9.81 ± 0.03) m/s²，k = 2"]],
    ["a limit that is no number", g_run, {limit: "abc", unit: "", k: "standard", name: ""},
     ["A类不确定度 u_A = 0.01155（程序所印：0.011547）", "仪器允差“abc”不是一个数：下面只计入A类分量。",
      "合成不确定度 u_C = u_A = 0.01155（没有仪器允差：只计入A类分量）", "相对不确定度 u_r = u_C/|x̄| = 0.12%",
      "测量结果 x = (9.810 ± 0.012)"]],
    ["k = t, rounded up, u_A as printed",
     run([0.82, 0.78, 0.80, 0.81, 0.79, 0.76], 0.7933333333333333, 0.008819171036881973, "0.793333", "0.008819"),
     {limit: "0.01", unit: "s", k: "student", round_up: true, name: ""},
     ["A类不确定度 u_A = 0.008819 s（程序所印）", "仪器允差 Δ仪 = 0.01 s", "B类不确定度 u_B = Δ仪/√3 = 0.005774 s",
      "合成不确定度 u_C = √(u_A² + u_B²) = 0.01054 s", "相对不确定度 u_r = u_C/|x̄| = 1.3%",
      "有效自由度 ν_eff = 10（韦尔奇–萨特思韦特公式，ν_A = n − 1，ν_B = ∞）", "包含因子 k = t_0.975(ν_eff) = 2.228",
      "扩展不确定度 U = k·u_C = 0.02349 s（P = 95%）", "测量结果 x = (0.793 ± 0.024) s，k = 2.228"]],
    ["measured once, no limit", once, {limit: "", unit: "mm", k: "standard", name: ""},
     ["只测量了一次：A类不确定度没有定义，不确定度只有B类分量 u_B = Δ仪/√3。",
      "填写仪器允差 Δ仪，才有这次测量的不确定度和测量结果。"]],
    ["measured once, a negative limit", once, {limit: "-1", unit: "", k: "standard", name: ""},
     ["只测量了一次：A类不确定度没有定义，不确定度只有B类分量 u_B = Δ仪/√3。", "仪器允差“-1”是负数（允差应不小于零）。",
      "填写仪器允差 Δ仪，才有这次测量的不确定度和测量结果。"]],
    ["measured once with a limit, k = t", once, {limit: "0.02", unit: "mm", k: "student", name: "l"},
     ["只测量了一次：A类不确定度没有定义，不确定度只有B类分量 u_B = Δ仪/√3。", "仪器允差 Δ仪 = 0.02 mm",
      "B类不确定度 u_B = Δ仪/√3 = 0.01155 mm", "合成不确定度 u_C = u_B = 0.01155 mm", "相对不确定度 u_r = u_C/|x̄| = 0.094%",
      "有效自由度 ν_eff = ∞（只有B类分量，ν_eff = ∞）", "包含因子 k = t_0.975(ν_eff) = 1.960",
      "扩展不确定度 U = k·u_C = 0.02263 mm（P = 95%）", "测量结果 l = (12.300 ± 0.023) mm，k = 1.960"]],
    ["u_C zero", run([5, 5, 5], 5, 0, "5.000000", "0.000000"), {limit: "", unit: "", k: "two", name: ""},
     ["A类不确定度 u_A = 0（程序所印：0.000000）", "合成不确定度 u_C = u_A = 0（没有仪器允差：只计入A类分量）",
      "相对不确定度 u_r = u_C/|x̄| = 0%", "测量结果 x = 5.000000", "不确定度在双精度下为零：结果是程序所印的平均值。"]],
    ["a mean of zero", run([-1, 1], 0, 1, "0.000000", "1.000000"), {limit: "", unit: "", k: "standard", name: ""},
     ["A类不确定度 u_A = 1（程序所印：1.000000）", "合成不确定度 u_C = u_A = 1（没有仪器允差：只计入A类分量）",
      "相对不确定度 u_r：平均值为零，u_r 没有定义。", "测量结果 x = (0.0 ± 1.0)"]],
    // A quantity in degrees, typed in degrees and minutes (19°07′, 19°08′,
    // 19°07′30″ given as decimal degrees): its result in degrees and
    // minutes too, with u_C or U; Δ仪 typed as an angle, and as a fraction.
    ["in degrees, Δ仪 1′", dms_run, {limit: "1′", unit: "°", k: "standard", name: "θ"},
     ["A类不确定度 u_A = 0.004811°（程序所印）", "仪器允差 Δ仪 = 1′ ≈ 0.01667°", "B类不确定度 u_B = Δ仪/√3 = 0.009623°",
      "合成不确定度 u_C = √(u_A² + u_B²) = 0.01076°", "相对不确定度 u_r = u_C/|x̄| = 0.056%",
      "测量结果 θ = (19.125 ± 0.011)°", "测量结果（度、分）θ = 19°07.5′ ± 0.6′"]],
    ["in degrees, k = t", dms_run, {limit: "", unit: "°", k: "student", name: ""},
     ["A类不确定度 u_A = 0.004811°（程序所印）", "合成不确定度 u_C = u_A = 0.004811°（没有仪器允差：只计入A类分量）",
      "相对不确定度 u_r = u_C/|x̄| = 0.025%", "有效自由度 ν_eff = 2（韦尔奇–萨特思韦特公式，ν_A = n − 1，ν_B = ∞）",
      "包含因子 k = t_0.975(ν_eff) = 4.303", "扩展不确定度 U = k·u_C = 0.02070°（P = 95%）",
      "测量结果 x = (19.125 ± 0.021)°，k = 4.303", "测量结果（度、分）x = 19°07.5′ ± 1.2′，k = 4.303"]],
    ["measured once in degrees, Δ仪 1/60", run([215.6], 215.6, NaN, "215.600000", "nan"),
     {limit: "1/60", unit: "deg", k: "standard", name: ""},
     ["只测量了一次：A类不确定度没有定义，不确定度只有B类分量 u_B = Δ仪/√3。", "仪器允差 Δ仪 = 1/60 deg",
      "B类不确定度 u_B = Δ仪/√3 = 0.009623 deg", "合成不确定度 u_C = u_B = 0.009623 deg",
      "相对不确定度 u_r = u_C/|x̄| = 0.0045%", "测量结果 x = (215.600 ± 0.010) deg",
      "测量结果（度、分）x = 215°36.0′ ± 0.6′"]],
    ["Δ仪 1′ with no unit, k = 2", dms_run, {limit: "1′", unit: "", k: "two", name: ""},
     ["A类不确定度 u_A = 0.004811（程序所印）", "仪器允差 Δ仪 = 1′ ≈ 0.01667°", "仪器允差是角度，按度计入：这个量的单位应填 °。",
      "B类不确定度 u_B = Δ仪/√3 = 0.009623", "合成不确定度 u_C = √(u_A² + u_B²) = 0.01076",
      "相对不确定度 u_r = u_C/|x̄| = 0.056%", "扩展不确定度 U = k·u_C = 2 × u_C = 0.02152（k = 2，P ≈ 95%）",
      "测量结果 x = (19.125 ± 0.022)，k = 2"]],
    ["u_C beyond the double range", run([1, 1, 1], 1, 1.7e308, "1.000000", "x"),
     {limit: "1.7e308", unit: "", k: "two", name: "z"},
     ["A类不确定度 u_A = 1.7 × 10³⁰⁸（程序所印：x）", "仪器允差 Δ仪 = 1.7e308", "B类不确定度 u_B = Δ仪/√3 = 9.815 × 10³⁰⁷",
      "合成不确定度 u_C 超出了双精度的范围：没有测量结果的表达式。"]],
];

// The paired readings: data, y's limit of error, k, the inputs as typed,
// then the fit's lines and the successive differences'.
const fits = [
    ["units, symbols, k = t, differences with Δ仪", "1 2.1\n2 3.9\n3 6.2\n4 7.8\n5 10.1\n6 12.0", "0.1", "student",
     {x_unit: "s", y_unit: "cm", b_symbol: "v", a_symbol: "s0"},
     ["6 个点；直线 y = a + b·x，最小二乘法", "斜率 b = 1.99143 cm/s", "截距 a = 0.0466667 cm", "相关系数 r = 0.9992",
      "残差的标准差 s = 0.1636 cm（ν = n − 2 = 4）", "u(b) = s/√Sxx = 0.03911 cm/s", "u(a) = u(b)·√(Σx²/n) = 0.1523 cm",
      "cov(a, b) = −x̄·u(b)² = -0.005352 cm·cm/s", "有效自由度 ν_eff = 4（ν = n − 2）", "包含因子 k = t_0.975(ν_eff) = 2.776",
      "扩展不确定度 U = k·u_C = 0.1086 cm/s（P = 95%）", "截距的扩展不确定度 U(a) = 0.4228 cm",
      "测量结果 v = (1.99 ± 0.11) cm/s，k = 2.776", "测量结果 s0 = (0.0 ± 0.4) cm，k = 2.776"],
     ["逐差法：x 等间距（Δx = 1），6 个点分成前后两组（每组 3 个），δ_i = y_(i+3) − y_i", "δ̄ = 5.90000 cm",
      "u_A(δ̄) = s(δ)/√3 = 0.1528 cm（ν = 3 − 1 = 2）",
      "u_B(δ̄) = √2·Δ仪/√3 = 0.08165 cm（每个 δ_i 是两次读数之差，两次读数各有 Δ仪/√3；仪器的误差不因对各 δ_i " +
          "取平均而减小，故不除以 √3，取较稳妥的值）",
      "u_C(δ̄) = 0.1732 cm", "逐差法：b = δ̄/(3·Δx) = 1.96667 cm/s，u(b) = 0.05774 cm/s",
      "逐差法：v = (1.97 ± 0.18) cm/s，ν_eff = 3，k = 3.182"]],
    ["a perfect fit, too few points for differences", "1 2\n2 4\n3 6", "", "standard",
     {x_unit: "", y_unit: "", b_symbol: "", a_symbol: ""},
     ["3 个点；直线 y = a + b·x，最小二乘法", "斜率 b = 2", "截距 a = 0", "相关系数 r = 1.0000",
      "残差的标准差 s = 0：所有的点都在直线上（完全拟合），斜率和截距在双精度下没有不确定度。", "测量结果 b = 2", "测量结果 a = 0"],
     ["逐差法：逐差法要有至少 4 个点（偶数个）。"]],
    ["x's unit of two words, k = 2, a limit that is no number", "1 2.1\n2 3.9\n3 6.2\n4 7.8", "x", "two",
     {x_unit: "m s", y_unit: "", b_symbol: "k", a_symbol: ""},
     ["4 个点；直线 y = a + b·x，最小二乘法", "斜率 b = 1.94 1/(m·s)", "截距 a = 0.150000", "相关系数 r = 0.9978",
      "残差的标准差 s = 0.2025（ν = n − 2 = 2）", "u(b) = s/√Sxx = 0.09055 1/(m·s)", "u(a) = u(b)·√(Σx²/n) = 0.2480",
      "cov(a, b) = −x̄·u(b)² = -0.02050 1/(m·s)", "扩展不确定度 U = k·u_C = 2 × u_C = 0.1811 1/(m·s)（k = 2，P ≈ 95%）",
      "截距的扩展不确定度 U(a) = 0.4960", "测量结果 k = (1.94 ± 0.18) 1/(m·s)，k = 2", "测量结果 a = (0.2 ± 0.5)，k = 2"],
     ["y 的仪器允差“x”不是一个数：逐差法只计入A类分量。",
      "逐差法：x 等间距（Δx = 1），4 个点分成前后两组（每组 2 个），δ_i = y_(i+2) − y_i", "δ̄ = 4",
      "u_A(δ̄) = s(δ)/√2 = 0.1000（ν = 2 − 1 = 1）", "u_C(δ̄) = 0.1000",
      "逐差法：b = δ̄/(2·Δx) = 2 1/(m·s)，u(b) = 0.05000 1/(m·s)", "逐差法：k = (2.00 ± 0.10) 1/(m·s)，k = 2"]],
    ["the same unit: a slope of no unit; a negative limit", "1 2.1\n2 3.9\n4 6.2", "-2", "standard",
     {x_unit: "kg", y_unit: "kg", b_symbol: "", a_symbol: ""},
     ["3 个点；直线 y = a + b·x，最小二乘法", "斜率 b = 1.33571", "截距 a = 0.95 kg", "相关系数 r = 0.9928",
      "残差的标准差 s = 0.3474 kg（ν = n − 2 = 1）", "u(b) = s/√Sxx = 0.1608", "u(a) = u(b)·√(Σx²/n) = 0.4255 kg",
      "cov(a, b) = −x̄·u(b)² = -0.06036 kg", "测量结果 b = (1.34 ± 0.16)", "测量结果 a = (1.0 ± 0.4) kg"],
     ["y 的仪器允差“-2”是负数（允差应不小于零）：逐差法只计入A类分量。", "逐差法：逐差法要有至少 4 个点（偶数个）。"]],
];

const d = {symbol: "d", mean: 20.022, u: 0.01332, u_type_a: 0.006633, count: 5, freedom: NaN, partner: "", covariance: 0,
           limit: "0.02", fit_x_mean: NaN, fit_u_y_mean: NaN, unit: "", fit_group: "", fit_index: 0, fit_covariances: []};
const h = {...d, symbol: "h", mean: 50.12, u: 0.01633, u_type_a: 0.011547, count: 3};
const paired = [{...d, symbol: "a", freedom: 9, partner: "b", covariance: -1e-5},
                {...h, symbol: "b", freedom: 9, partner: "a", covariance: -1e-5}];
// Indirect measurement: formula, quantities, k, then its lines (" mm":
// the formula's unit) and whether the Monte Carlo method is offered.
const formulas = [
    ["V = pi*d^2*h/4", [d, h], "two",
     {value: "V = 15780.3 mm（各量取平均值代入公式）",
      lines: ["合成不确定度 u_C(V) = √Σ(c_i·u_i)² = 21.62 mm", "相对不确定度 u_r(V) = u_C/|V| = 0.14%",
              "扩展不确定度 U = k·u_C = 2 × u_C = 43.23 mm（k = 2，P ≈ 95%）", "测量结果 V = (1.578 ± 0.004) × 10⁴ mm，k = 2"],
      correlated: null}, true],
    ["a + b*30", paired, "student",
     {value: "y = 1523.62 mm（各量取平均值代入公式）",
      lines: ["合成不确定度 u_C(y) = √(Σ(c_i·u_i)² + 2·Σc_i·c_j·cov_ij) = 0.4895 mm", "相对不确定度 u_r(y) = u_C/|y| = 0.032%"],
      correlated: "a 和 b 相关（同一条拟合直线的截距和斜率）：韦尔奇–萨特思韦特公式只适用于互不相关的输入量，" +
                  "有效自由度 ν_eff 没有定义，k = t 无法给出。"}, true],
    ["2*d - 2*d", [d], "student",
     {value: "y = 0 mm（各量取平均值代入公式）",
      lines: ["合成不确定度 u_C(y) = √Σ(c_i·u_i)² = 0 mm", "相对不确定度 u_r(y)：y 为零，u_r 没有定义。", "测量结果 y = 0 mm",
              "不确定度在双精度下为零：结果是公式的值。"],
      correlated: null}, false],
    ["2*", [d], "two", null, false],
];

const failures = [];
const plain = (value) => JSON.stringify(value, (key, v) => (typeof v === "bigint" ? `${v}n` : v), 1);
function expect(what, got, wanted) {
    if (plain(got) !== plain(wanted)) {
        failures.push(`${what}:\n  got    ${plain(got)}\n  wanted ${plain(wanted)}`);
    }
}

for (const [what, results_of_run, typed, lines] of results) {
    const a = lab.lab_result({mean: results_of_run.mean, u_type_a: results_of_run.uncertainty, count: results_of_run.count,
                              limit: typed.limit, round_up: typed.round_up ?? false, k: typed.k, unit: typed.unit});
    expect(`result_lines, ${what}`, panel.result_lines(a, results_of_run, typed, contract), lines);
}

// Grubbs' test: too few values, none, an outlier; no memory for a test.
const grubbs = [
    [[1, 2], {text: "格拉布斯检验（GB/T 4883，显著性水平 0.05）：至少要有三个测量值才能检验。", again: null}],
    [[1, 2, 3, 4], {text: "格拉布斯检验（GB/T 4883，显著性水平 0.05）：G = 1.162 ≤ G_crit(4) = 1.462：没有发现异常值。",
                    again: null}],
    [[0.82, 0.78, 0.80, 0.91, 0.79, 0.76],
     {text: "格拉布斯检验（GB/T 4883，显著性水平 0.05）：G = 1.890 > G_crit(6) = 1.822：第 4 个值 0.910000 是异常值。",
      again: "剔除第4个值，重新计算"}],
];
for (const [values, said] of grubbs) {
    const mean = values.reduce((sum, v) => sum + v, 0) / values.length;
    expect(`grubbs_said, ${values}`, panel.grubbs_said(lab.grubbs({values, mean}), values.length), said);
}
expect("grubbs_said, no test", panel.grubbs_said(null, 9), null);
expect("lines_without", panel.lines_without(["0.82", "0.91", "7.8e-1"], 2), ["2\n", "0.82\n", "7.8e-1\n"]);
expect("removed_said", panel.removed_said({index: 4, text: "0.91"}, 5),
       "已剔除第 4 个值 0.91（格拉布斯检验判定的异常值）：下面是其余 5 个值的结果。");
expect("shortest_text", [{v: 0.5}, {v: 1e-300}, {v: 123456789}].map((v) => panel.shortest_text(lab.shortest_labels(v))),
       ["0.5", "1e-300", "123456789"]);

// The run's symbol: none, refused by the lab, no uncertainty, another
// quantity's (µ and μ one), kept.
const other = {key: "run.2", symbol: "μ", mean_text: "1.500000", unit: "kg", count: 4};
const symbols = [
    [{name: "", why: "", measurable: true, other: undefined}, {keep: false, text: "", button: null}],
    [{name: "sin", why: lab.symbol_check({symbol: "sin"}).why, measurable: true, other: undefined},
     {keep: false, text: lab.symbol_check({symbol: "sin"}).why, button: null}],
    [{name: "m", why: "", measurable: false, other: undefined},
     {keep: false, text: "填写仪器允差 Δ仪 后，这个量才有不确定度，才能用于间接测量。", button: null}],
    [{name: "µ", why: "", measurable: true, other: panel.other_quantity([other], "µ", "run.1")},
     {keep: false, text: "符号 µ 已是另一个量的符号（µ = 1.500000 kg，4 次测量）：请换一个符号。", button: "或者用这次测量替换量 µ"}],
    [{name: "μ", why: "", measurable: true, other: panel.other_quantity([other], "μ", "run.2")}, {keep: true}],
];
if (lab.symbol_check({symbol: "sin"}).why === "") {
    fail("the lab takes sin for a symbol: the case of a refused symbol holds nothing");
}
for (const [asked, said] of symbols) {
    expect(`symbol_said, ${asked.name || "none"}`, panel.symbol_said(asked), said);
}
expect("kept_said", [true, false].map((stored) => panel.kept_said("g", stored)).concat(
           [true, false].map((stored) => panel.says_kept(panel.kept_said("g", stored)))),
       ["已保存为量 g，可用于下面的间接测量。",
        "量 g 可用于下面的间接测量，但此浏览器没能保存它（存储空间已满，或不允许本页保存）：重新载入页面后它将会丢失。",
        true, true]);

for (const [what, data, y_limit, k, typed, lines, differences] of fits) {
    const a = lab.line_fit({data, y_limit, round_up: false, k, x_unit: typed.x_unit, y_unit: typed.y_unit});
    const shown = {y_unit: typed.y_unit, b_unit: a.slope_unit, b_name: typed.b_symbol,
                   a_name: typed.a_symbol, y_limit};
    expect(`fit_lines, ${what}`, fit.fit_lines(a, shown), lines);
    expect(`difference_lines, ${what}`, fit.difference_lines(a, shown, contract), differences);
}
// (The slope's unit is the lab's: y's over x's, simplified where exact.)
expect("slope_unit", [["s", "m"], ["", "m"], ["s", ""], ["", ""], ["m/s", "N"], ["s^2", "m"], ["K", "K"], ["mA", "V"],
                      ["1/K", ""]]
                         .map(([x_unit, y_unit]) => lab.line_fit({data: "1 2\n2 3\n3 5", y_limit: "", round_up: false,
                                                                  k: "standard", x_unit, y_unit}).slope_unit),
       ["m/s", "m", "1/s", "", "kg/s", "m/s²", "", "kΩ", "K"]);
expect("axis_label", [fit.axis_label("", "", "x"), fit.axis_label("t", "", "x"), fit.axis_label("", "s", "x"),
                      fit.axis_label("t", "s", "x")], ["x", "t", "x / s", "t / s"]);

// The slope and the intercept as quantities: kept both (with their
// covariance, the intercept with the line's x̄ and u(ȳ)), or why not.
const line = lab.line_fit({data: "1 2.1\n2 3.9\n3 6.2\n4 7.8\n5 10.1\n6 12.0", y_limit: "", round_up: false, k: "standard",
                           x_unit: "s", y_unit: "cm"});
const parts = fit.fit_parts(line, {x_unit: "s", y_unit: "cm", b_symbol: "v", a_symbol: "s0"}, {b: "fit.t.b", a: "fit.t.a"});
expect("part_quantity, both kept", [fit.part_quantity(parts[1], line, parts[0]), fit.part_quantity(parts[0], line, null)]
           .map((q) => [q.key, q.symbol, q.unit, q.count, q.freedom, q.partner, q.covariance === line.cov_value,
                        q.fit_x_mean, q.fit_u_y_mean === line.u_y_mean, q.from]),
       [["fit.t.a", "s0", "cm", 6, 4, "v", true, 3.5, true, "直线拟合的截距，6 个点，ν = 4"],
        ["fit.t.b", "v", "cm/s", 6, 4, "", false, null, false, "直线拟合的斜率，6 个点，ν = 4"]]);
const perfect = lab.line_fit({data: "1 2\n2 4\n3 6", y_limit: "", round_up: false, k: "standard", x_unit: "", y_unit: ""});
expect("part_refused", [
    fit.part_refused({...parts[0], symbol: ""}, line, "", []),
    fit.part_refused(parts[0], line, "", []),
    fit.part_refused(parts[0], perfect, "", []),
    fit.part_refused(parts[1], {...line, fault: "no data"}, "", []),
    fit.part_refused(parts[0], line, "why", []),
    fit.part_refused(parts[0], line, "", [{key: "run.1", symbol: "v"}]),
    fit.part_refused(parts[0], line, "", [{key: "fit.t.b", symbol: "v"}]),
], ["", null, "斜率没有不确定度（完全拟合），不能保存为量 v。", "截距没有不确定度（没有拟合结果），不能保存为量 s0。", "why",
    "符号 v 已是另一个量的符号：请为斜率换一个符号。", null]);
expect("part_kept, both_kept", [fit.part_kept(parts[0], true), fit.part_kept(parts[1], false), fit.both_kept(parts)],
       ["已保存为量 v（斜率），可用于下面的间接测量。",
        "量 s0（截距）可用于下面的间接测量，但此浏览器没能保存它（存储空间已满，或不允许本页保存）：重新载入页面后它将会丢失。",
        "两者一同用于公式时，计入它们的协方差 cov(s0, v)。"]);

for (const [formula, quantities, k, said, offered] of formulas) {
    const a = lab.indirect({formula, quantities, round_up: false, k, unit: ""});
    expect(`indirect_lines, ${formula}`, a.fault === "" ? indirect.indirect_lines(a, " mm") : null, said);
    const request = indirect.monte_carlo_request(a, {formula, records: quantities, unit: "mm", all: quantities});
    expect(`monte_carlo_request, ${formula}`, request === null ? null : [request.used, request.units],
           offered ? [quantities.map((q) => q.symbol), Object.fromEntries(quantities.map((q) => [q.symbol, q.unit]))]
                   : null);
}
// (Quantities kept by earlier versions: without a fitted line's fields; with
// the Type A part under its old name, u_a.)
expect("lab_records", indirect.lab_records([{symbol: "t", mean: 2, u: 0.1, count: 3, unit: "s"},
                                            {symbol: "m", mean: 5, u: 0.2, u_a: 0.1, count: 4, unit: "g"}]),
       [{symbol: "t", mean: 2, u: 0.1, u_type_a: NaN, count: 3, freedom: NaN, partner: "", covariance: 0, limit: "",
         fit_x_mean: NaN, fit_u_y_mean: NaN, unit: "s", fit_group: "", fit_index: 0, fit_covariances: []},
        {symbol: "m", mean: 5, u: 0.2, u_type_a: 0.1, count: 4, freedom: NaN, partner: "", covariance: 0, limit: "",
         fit_x_mean: NaN, fit_u_y_mean: NaN, unit: "g", fit_group: "", fit_index: 0, fit_covariances: []}]);
expect("quantity_line", [{symbol: "d", mean_text: "20.022000", u_text: "0.01332", unit: "mm", count: 5},
                         {symbol: "b", mean_text: "1.99", u_text: "0.04", unit: "", from: "直线拟合的斜率，6 个点，ν = 4"}]
                            .map(indirect.quantity_line),
       [{text: "d = 20.022000 mm，u = 0.01332 mm（5 次测量）", remove: "删除量 d"},
        {text: "b = 1.99，u = 0.04（直线拟合的斜率，6 个点，ν = 4）", remove: "删除量 b"}]);
expect("earlier_k", ["1", "2", "t", "two", "3", undefined].map((k) => indirect.earlier_k(contract, k)),
       ["standard", "two", "student", "two", "3", undefined]);

// The Monte Carlo method's seed as typed, and a run's arguments.
expect("seed_of", ["0", "18446744073709551615", "18446744073709551616", "-1", "1.5", "", "123456789012345678901"]
                      .map(seed_of),
       [{seed: 0n}, {seed: 18446744073709551615n}, ...Array(5).fill({why: "种子应是 0 到 18446744073709551615 之间的整数。"})]);
const asked = {formula: "2*d", quantities: [d, h], typed_unit: "cm", unit: "mm", used: ["d"], units: {d: "mm", h: "mm"}};
expect("run_of", run_of(asked, 18446744073709551615n),
       {args: {formula: "2*d", quantities: [d, h], seed: -1n, least: 0n, blocks: 0n, resume: false, unit: "cm"},
        said: {unit: "mm", seed: "18446744073709551615", units: {d: "mm", h: "mm"}, quantities: [d]}});

// The report's quantities: one an earlier version kept (no texts, no
// lines), a fitted slope, and the run under the dialogue, named or not.
const kept = [{key: "run.1", symbol: "d", values: [20.02, 20.03], mean_text: "20.025000", u_text: "0.005"},
              {key: "fit.t.b", symbol: "v", unit: "cm/s", limit: "", texts: [], lines: [], mean_text: "1.99143",
               u_text: "0.03911", from: "直线拟合的斜率，6 个点，ν = 4"}];
const now = {key: "run.2", symbol: "t", unit: "s", limit: "0.01", texts: ["1.5"], lines: ["A类……"]};
expect("report_quantities", [report_quantities(kept, now), report_quantities(kept, {...now, key: "run.1"}).length,
                             report_quantities([], null)],
       [[{symbol: "d", unit: "", limit: "", texts: ["20.02", "20.03"], lines: [], from: null},
         {symbol: "v", unit: "cm/s", limit: "", texts: [], lines: [],
          from: "直线拟合的斜率，6 个点，ν = 4：v = 1.99143，u = 0.03911"},
         {key: "run.2", symbol: "", unit: "s", limit: "0.01", texts: ["1.5"], lines: ["A类……"], from: null}], 2, []]);

// What a unit's field says: the table of names worked by hand
// (unit_said_cases.tsv, which the unit test gives the lab natively), each
// case through the page's module and the note under the field.
const said_cases = fs.readFileSync(path.join(here, "unit_said_cases.tsv"), "utf8").split("\n")
    .filter((line) => line !== "" && !line.startsWith("#")).map((line) => line.split("\t"));
const note = {textContent: "", hidden: false};
for (const [what, unit, said = ""] of said_cases) {
    expect(`unit_said_text, ${what}`, unit_said_text(lab.unit_said({unit})), said);
    say_unit(note, lab, unit);
    expect(`say_unit, ${what}`, [note.textContent, note.hidden], [said, said === ""]);
}

if (failures.length > 0) {
    fail(`${failures.length} of the panels' texts are not as they should be:\n${failures.join("\n")}`);
}
console.log(`the panels' texts: ${results.length} results, ${fits.length} fits, ${formulas.length} formulas, ` +
            `Grubbs' test, the symbols, the quantities kept and reported, the seed; ${said_cases.length} units said`);
