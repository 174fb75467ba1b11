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
// correlated inputs, the report's quantities, what a unit's field says,
// the named quantities as storage and the page keep them (quantities.js).
// (Monte Carlo's lines are
// web.MonteCarlo's; the budget's table, web.Indirect's.)
//
//   web_panels.mjs MODULE.wasm   (the dialogue's module; the lab's is beside it)
import fs from "node:fs";
import path from "node:path";
import { fail, here, lab_or_skip } from "./web_common.mjs";
import * as fit from "../web/lab/fit_lines.js";
import * as indirect from "../web/lab/indirect_lines.js";
import * as model from "../web/lab/model_lines.js";
import * as panel from "../web/lab/lab_lines.js";
import { run_of, seed_of } from "../web/lab/mc_lines.js";
import { report_quantities } from "../web/lab/report.js";
import { say_unit, unit_said_text } from "../web/lab/unit_said.js";
import * as quantities from "../web/lab/quantities.js";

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

// The fit by another model: model_fit's arguments, the inputs as typed
// ({model, weights, formula, b_name, a_name}), the units ({x, y, b}), then
// the lines. (Ohm's law, Newton's rings and the RC discharge: their
// figures are those of an mpmath model of each fit, at 50 digits.)
const model_fit = (data, model_name, more = {}) =>
    ({data, model: model_name, degree: 0, formula: "", starts: "", weights: "none", round_up: false, k: "standard",
      ...more});
const ohm = "0.100 0.512\n0.200 1.005\n0.300 1.521\n0.400 2.008\n0.500 2.497\n0.600 3.012";
const rings = "5 11.792 0.028\n6 14.100 0.031\n7 16.516 0.033\n8 18.836 0.035\n9 21.243 0.038\n10 23.552 0.040\n" +
              "11 25.959 0.042\n12 28.249 0.043";
const discharge = "0 10.010\n1 8.065\n2 6.543\n3 5.297\n4 4.259\n5 3.447\n6 2.803\n7 2.246\n8 1.829\n9 1.462\n10 1.198";
const rc = "U = U0*exp(-x/τ)";
const typed_model = (model_name, more = {}) => ({model: model_name, weights: "none", formula: "", b_name: "", a_name: "",
                                                 ...more});
const models = [
    ["Ohm's law through the origin, the slope named", model_fit(ohm, "origin"), typed_model("origin", {b_name: "R"}),
     {x: "A", y: "V", b: "Ω"},
     ["6 个点；过原点的直线 y = b·x，最小二乘法", "R = 5.01912 Ω，u = 0.01042 Ω", "残差的标准差 s = 0.009943 V（ν = n − 1 = 5）",
      "测量结果 R = (5.019 ± 0.010) Ω"]],
    ["Newton's rings weighted by u(D²)", model_fit(rings, "line", {weights: "u_y"}), typed_model("line", {weights: "u_y"}),
     {x: "", y: "mm²", b: "mm²"},
     ["8 个点；直线 y = a + b·x，加权最小二乘法（权重 1/u(y)²）", "a = -0.00831324 mm²，u = 0.04471 mm²",
      "b = 2.35753 mm²，u = 0.005476 mm²", "χ² = Σ((y_i − f(x_i))/u(y_i))² = 4.439（ν = n − 2 = 6）", "χ²/ν = 0.7398",
      "χ² 不小于此值的概率 Q = 0.618", "χ² 与自由度相符：所给的 u(y) 与数据的离散程度一致。", "相关系数 r(a, b) = -0.9606",
      "测量结果 a = (-0.01 ± 0.04) mm²", "测量结果 b = (2.358 ± 0.005) mm²"]],
    ["an RC discharge by its formula, units typed", model_fit(discharge, "formula", {formula: rc, starts: "U0 = 10, τ = 5"}),
     typed_model("formula", {formula: rc}), {x: "s", y: "V", b: "V/s"},
     ["11 个点；公式 U = U0*exp(-x/τ)，最小二乘法，列文伯格–马夸特法（精确导数）", "U0 = 10.0022，u = 0.009525",
      "τ = 4.69926，u = 0.007693", "残差的标准差 s = 0.01221 V（ν = n − 2 = 9）", "相关系数 r(U0, τ) = -0.6520",
      "测量结果 U0 = (10.002 ± 0.010)", "测量结果 τ = (4.699 ± 0.008)", "迭代 4 次，公式在各点求值 5 次",
      "多项式和公式的参数不带单位：它们按纯数显示，也按纯数保存为量。"]],
    ["a cubic weighted, k = t: the correlation matrix",
     model_fit("1 2.1 0.1\n2 3.9 0.1\n3 6.2 0.2\n4 7.8 0.1\n5 10.1 0.1\n6 12.3 0.3\n7 13.8 0.1", "polynomial",
               {degree: 3, weights: "u_y", k: "student"}),
     typed_model("polynomial", {weights: "u_y"}), {x: "", y: "", b: ""},
     ["7 个点；3 次多项式 y = b0 + b1·x + b2·x² + b3·x³，加权最小二乘法（权重 1/u(y)²），QR 正交分解", "b0 = 0.650376，u = 0.3371",
      "b1 = 1.27693，u = 0.3607", "b2 = 0.204736，u = 0.1022", "b3 = -0.0169136，u = 0.008328",
      "χ² = Σ((y_i − f(x_i))/u(y_i))² = 6.323（ν = n − 4 = 3）", "χ²/ν = 2.108", "χ² 不小于此值的概率 Q = 0.0969",
      "χ² 与自由度相符：所给的 u(y) 与数据的离散程度一致。", "参数的相关系数矩阵（行、列依次为 b0、b1、b2、b3）：",
      "b0：1  -0.9643  0.9218  -0.8844", "b1：-0.9643  1  -0.9882  0.9661", "b2：0.9218  -0.9882  1  -0.9937",
      "b3：-0.8844  0.9661  -0.9937  1", "包含因子 k = t_0.975(ν) = 3.182（ν = n − p = 3，P = 95%）",
      "测量结果 b0 = (0.7 ± 1.1)，k = 3.182", "测量结果 b1 = (1.3 ± 1.1)，k = 3.182", "测量结果 b2 = (0.2 ± 0.3)，k = 3.182",
      "测量结果 b3 = (-0.017 ± 0.027)，k = 3.182"]],
    ["York's line, k = 2, the slope named",
     model_fit("1 2.1 0.1 0.05\n2 3.9 0.1 0.05\n3 6.2 0.2 0\n4 7.8 0.1 0.1\n5 10.1 0.1 0.05\n6 12.3 0.3 0.1", "line",
               {weights: "u_x_u_y", k: "two"}),
     typed_model("line", {weights: "u_x_u_y", b_name: "v"}), {x: "s", y: "m", b: "m/s"},
     ["6 个点；直线 y = a + b·x，York 法（x 和 y 都有不确定度，权重 1/(u(y)² + b²·u(x)²)）", "a = -0.00899028 m，u = 0.1463 m",
      "v = 2.01696 m/s，u = 0.04336 m/s", "S = ΣW_i·(y_i − a − b·x_i)² = 3.498（ν = n − 2 = 4）", "χ²/ν = 0.8746",
      "χ² 不小于此值的概率 Q = 0.478", "χ² 与自由度相符：所给的 u(y) 与数据的离散程度一致。", "相关系数 r(a, v) = -0.8762",
      "包含因子 k = 2（P ≈ 95%）", "测量结果 a = (-0.01 ± 0.29) m，k = 2", "测量结果 v = (2.02 ± 0.09) m/s，k = 2"]],
    // Faults: a starting value missing, too few points, York for a
    // polynomial, a degree that is none: the lab's words alone.
    ["a starting value missing", model_fit(discharge, "formula", {formula: rc, starts: "U0 = 10"}),
     typed_model("formula", {formula: rc}), {x: "", y: "", b: ""},
     ["公式里的 τ 既不是自变量 x，也没有初值：它若是参数，请在初值里给出它，例如 τ = 1。"]],
    ...[["fewer points than a cubic needs", model_fit("1 2\n2 3\n3 5", "polynomial", {degree: 3})],
        ["York's method for a polynomial", model_fit("1 2 0.1 0.1\n2 3 0.1 0.1\n3 5 0.1 0.1\n4 6 0.1 0.1", "polynomial",
                                                     {degree: 2, weights: "u_x_u_y"})],
        ["a degree of 7", model_fit(ohm, "polynomial", {degree: 7})],
        ["a degree that is no number", model_fit(ohm, "polynomial", {degree: model.degree_of("二")})],
        ["a u(y) of zero", model_fit("1 2 0.1\n2 3 0\n3 5 0.1", "origin", {weights: "u_y"})]]
        .map(([what, args]) => [what, args, typed_model(args.model, {weights: args.weights}), {x: "", y: "", b: ""}, null]),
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
// (Under x's and y's units, what the lab reads in them.)
expect("axis_unit_text", [["x", "A"], ["y", "mm²"], ["x", "furlong"], ["y", ""]]
                             .map(([axis, unit]) => fit.axis_unit_text(axis, unit_said_text(lab.unit_said({unit})))),
       ["x 的单位：安培（A）", "y 的单位：平方毫米（10⁻⁶ m²）", "x：未识别的单位：“furlong”，不作换算。", ""]);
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

for (const [what, args, typed, units, lines] of models) {
    const a = lab.model_fit(args);
    // (A fault: the lab's sentence, and nothing else.)
    expect(`model_lines, ${what}`, model.model_lines(a, typed, units), lines ?? [a.fault]);
    if (lines === null && (a.fault === "" || a.parameters.length > 0)) {
        failures.push(`model_fit, ${what}: no fault, or parameters beside it: ${a.fault}`);
    }
}
expect("degree_of", ["3", " 2 ", "2.0", "1e0", "0x3", "", "三", "3a"].map(model.degree_of), [3, 2, 2, 1, NaN, NaN, NaN, NaN]);
expect("polynomial_text", [1, 2, 6].map((n) => model.polynomial_text("y", n)),
       ["y = b0 + b1·x", "y = b0 + b1·x + b2·x²", "y = b0 + b1·x + b2·x² + b3·x³ + b4·x⁴ + b5·x⁵ + b6·x⁶"]);
// The fields each model uses; today's line alone unweighted.
expect("fields_used", [["line", "none"], ["line", "u_y"], ["origin", "u_y"], ["polynomial", "none"], ["formula", "u_y"]]
           .map(([model_name, weights]) => [model.line_fit_path({model: model_name, weights}),
                                            model.fields_used({model: model_name, weights})]),
       [[true, {degree: false, formula: false, starts: false, y_limit: true, b_symbol: true, a_symbol: true, keep: false}],
        [false, {degree: false, formula: false, starts: false, y_limit: false, b_symbol: true, a_symbol: true, keep: false}],
        [false, {degree: false, formula: false, starts: false, y_limit: false, b_symbol: true, a_symbol: false, keep: false}],
        [false, {degree: true, formula: false, starts: false, y_limit: false, b_symbol: false, a_symbol: false, keep: true}],
        [false, {degree: false, formula: true, starts: true, y_limit: false, b_symbol: false, a_symbol: false, keep: true}]]);
// (Every model and weight a choice of the lab's.)
expect("model choices", [model.model_choices.map(([name]) => name), model.weight_choices.map(([name]) => name)],
       [contract.choices.model_kind, contract.choices.weighting]);

// A model's parameters as quantities: one fit's group, each with its row
// of the covariance matrix, ν = n − p; the straight models' under the
// symbols typed, the others' under their own while kept.
const key_of = (index, symbol) => `fit.t.${index}.${symbol}`;
const cubic = lab.model_fit(models[3][1]);
const cubic_parts = model.model_parts(cubic, {model: "polynomial", weights: "u_y", keep: true}, {x: "", y: "", b: ""},
                                      key_of);
expect("model_quantity, a cubic", cubic_parts.map((part) => model.model_quantity(part, cubic, "fit.t.fit"))
           .map((q) => [q.key, q.symbol, q.unit, q.count, q.freedom, q.partner, q.fit_group, q.fit_index,
                        q.fit_covariances.length, q.fit_covariances[q.fit_index] === q.u ** 2 ||
                            Math.abs(q.fit_covariances[q.fit_index] / q.u ** 2 - 1) < 1e-15,
                        q.fit_covariances.every((c, j) => c === cubic.covariance[q.fit_index * 4 + j]),
                        q.mean === cubic.parameters[q.fit_index].value, q.mean_text, q.u_text, q.from]),
       [["fit.t.0.b0", "b0", "", 7, 3, "", "fit.t.fit", 0, 4, true, true, true, "0.650376", "0.3371",
         "多项式拟合的参数 b0，7 个点，ν = 3"],
        ["fit.t.1.b1", "b1", "", 7, 3, "", "fit.t.fit", 1, 4, true, true, true, "1.27693", "0.3607",
         "多项式拟合的参数 b1，7 个点，ν = 3"],
        ["fit.t.2.b2", "b2", "", 7, 3, "", "fit.t.fit", 2, 4, true, true, true, "0.204736", "0.1022",
         "多项式拟合的参数 b2，7 个点，ν = 3"],
        ["fit.t.3.b3", "b3", "", 7, 3, "", "fit.t.fit", 3, 4, true, true, true, "-0.0169136", "0.008328",
         "多项式拟合的参数 b3，7 个点，ν = 3"]]);
const resistance = lab.model_fit(models[0][1]);
const ohm_parts = model.model_parts(resistance, {model: "origin", weights: "none", b_symbol: "R", a_symbol: "", keep: true},
                                    {x: "A", y: "V", b: "Ω"}, key_of);
expect("model_quantity, through the origin", ohm_parts.map((part) => model.model_quantity(part, resistance, "g"))
           .map((q) => [q.key, q.symbol, q.unit, q.freedom, q.fit_index, Array.from(q.fit_covariances), q.from]),
       [["fit.t.0.b", "R", "Ω", 5, 0, [resistance.covariance[0]], "过原点直线拟合的斜率，6 个点，ν = 5"]]);
const weighted_line = lab.model_fit(models[1][1]);
const line_parts = model.model_parts(weighted_line, {model: "line", weights: "u_y", b_symbol: "k", a_symbol: "", keep: false},
                                     {x: "", y: "mm²", b: "mm²"}, key_of);
expect("model_parts, a weighted line with its slope named", line_parts.map((part) => [part.name, part.symbol, part.unit]),
       [["a_symbol", "", "mm²"], ["b_symbol", "k", "mm²"]]);
expect("model_part_refused", [
    model.model_part_refused(line_parts[0], "", []),
    model.model_part_refused(line_parts[1], "", []),
    model.model_part_refused(line_parts[1], "why", []),
    model.model_part_refused(line_parts[1], "", [{key: "run.1", symbol: "k"}]),
    model.model_part_refused(line_parts[1], "", [{key: line_parts[1].key, symbol: "k"}]),
    model.model_part_refused(cubic_parts[2], "", [{key: "run.1", symbol: "b2"}]),
    model.model_part_refused({...cubic_parts[0], u: 0, u_text: "0"}, "", []),
    model.model_parts(cubic, {model: "polynomial", weights: "u_y", keep: false}, {x: "", y: "", b: ""}, key_of)
        .map((part) => model.model_part_refused(part, "", [])).join("|"),
], ["", null, "why", "符号 k 已是另一个量的符号：请为斜率换一个符号。", null,
    "符号 b2 已是另一个量的符号：拟合的这个参数没有保存为量。", "参数 b0 没有不确定度（u = 0），不能保存为量 b0。", "|||"]);
expect("model_part_kept, group_kept, parameter_removed",
       [model.model_part_kept(cubic_parts[0], true), model.group_kept(cubic_parts.slice(0, 2)),
        model.parameter_removed("b1")],
       ["已保存为量 b0（参数 b0），可用于下面的间接测量。", "b0、b1 一同用于公式时，计入它们之间的协方差（同一次拟合的参数）。",
        "量 b1（拟合的参数）已被删除或替换（在下面的间接测量里，或在另一个标签页里）：拟合的参数不再保存为量。"]);

for (const [formula, quantities, k, said, offered] of formulas) {
    const a = lab.indirect({formula, quantities, round_up: false, k, unit: ""});
    expect(`indirect_lines, ${formula}`, a.fault === "" ? indirect.indirect_lines(a, " mm") : null, said);
    const request = indirect.monte_carlo_request(a, {formula, records: quantities, unit: "mm", all: quantities});
    expect(`monte_carlo_request, ${formula}`, request === null ? null : [request.used, request.units],
           offered ? [quantities.map((q) => q.symbol), Object.fromEntries(quantities.map((q) => [q.symbol, q.unit]))]
                   : null);
}
// An angle from two readings in °, no unit typed: in °, with no space
// before it, as the lab panel writes an angle.
const readings = [{...d, symbol: "a", mean: 359.8, u: 0.01, unit: "°"}, {...d, symbol: "b", mean: 0.2, u: 0.01, unit: "°"}];
const across = lab.indirect({formula: "θ = adiff(a, b)", quantities: readings, round_up: false, k: "standard", unit: ""});
expect("indirect_lines, an angle in °", [across.unit, indirect.indirect_lines(across, indirect.shown_unit(across)).value],
       ["°", "θ = 0.400000°（各量取平均值代入公式）"]);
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

// The named quantities (quantities.js): the list from what storage holds,
// with those kept only in this page; a quantity kept, renamed.
const q_of = (key, symbol = key) => ({key, symbol});
const [qa, qb, qc] = [q_of("run.1", "a"), q_of("fit.t.b", "b"), q_of("run.2", "c")];
const qa_here = {...qa, values: [1, 2]};
expect("quantities.merged", [
    quantities.merged([qa, qb], new Map()),
    quantities.merged(null, new Map([[qc.key, qc]])),
    quantities.merged({}, new Map()),
    quantities.merged([qa, {key: "run.3"}, {symbol: "d"}, null, "x", qb], new Map()),
    quantities.merged([qa, qb], new Map([[qc.key, qc], [qa.key, qa_here]])),
], [[qa, qb], [qc], [], [qa, qb], [qa_here, qb, qc]]);
expect("quantities.with_quantity", [quantities.with_quantity([qa, qb], qc), quantities.with_quantity([qa, qb], qa_here),
                                    quantities.with_quantity([], qa)],
       [[qa, qb, qc], [qa_here, qb], [qa]]);
expect("quantities.rekeyed", [quantities.rekeyed([qa, qb], "fit.t.b", "fit.u.b"), quantities.rekeyed([qa, qb], "x", "y"),
                              quantities.rekeyed([qa, qb], "fit.t.b", "run.1")],
       [[qa, {key: "fit.u.b", symbol: "b"}], null, null]);

// Kept through a browser's storage that takes no text longer than room:
// one kept only in this page until storage takes the list again; another
// tab's change, read as it is told.
{
    const kept = new Map();
    let room = 100;
    let on_storage = null;
    const window = {
        localStorage: {
            getItem: (key) => kept.get(key) ?? null,
            setItem(key, text) {
                if (text.length > room) {
                    throw Object.assign(new Error("full"), {name: "QuotaExceededError"});
                }
                kept.set(key, text);
            },
            removeItem: (key) => kept.delete(key),
        },
        addEventListener: (type, listener) => {
            on_storage = listener;
        },
    };
    const told = [];
    const list = quantities.open(window);
    list.listen((all, from_another_tab) => told.push([all.map((q) => q.symbol).join(" "), from_another_tab]));
    const big = {...qc, values: Array(100).fill(1)};
    const saved = [list.keep(qa), list.keep(big)];
    room = 10000;
    kept.set("typea.quantities", JSON.stringify([qa, qb])); // another tab's
    on_storage({key: "typea.quantities"});
    saved.push(list.keep(qa_here));
    list.rekey("fit.t.b", "fit.u.b");
    list.remove("run.2");
    list.remove("run.2");
    on_storage({key: "typea.other"});
    expect("quantities.open", [saved, told, JSON.parse(kept.get("typea.quantities"))],
           [[true, false, true], [["a", false], ["a c", false], ["a b c", true], ["a b c", false], ["a b c", false],
                                   ["a b", false]],
            [qa_here, {key: "fit.u.b", symbol: "b"}]]);
}

if (failures.length > 0) {
    fail(`${failures.length} of the panels' texts are not as they should be:\n${failures.join("\n")}`);
}
console.log(`the panels' texts: ${results.length} results, ${fits.length} fits, ${models.length} fits by model, ` +
            `${formulas.length} formulas, ` +
            `Grubbs' test, the symbols, the quantities kept and reported, the seed; ${said_cases.length} units said`);
