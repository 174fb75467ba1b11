// What the lab report's panel (lab_panel.js) says, from the lab's answers
// and the inputs as typed: plain values in, texts out, no page. Its result's
// lines (lab_result's answer; a result in degrees in degrees and minutes
// too, a limit of error typed as an angle), Grubbs' test's line, what is said of the
// run's symbol, the quantity kept under it, the input lines of a run again
// without its outlier. Every number in them is the lab's own text.

import { coverage_lines } from "./coverage.js";
import { one_symbol } from "../shared/keyboard.js";
import { limit_given, limit_refused } from "./limit_reading.js";

const grubbs_head = "格拉布斯检验（GB/T 4883，显著性水平 0.05）：";

// Grubbs' test's line from the lab's answer (test; null where there was no
// memory for it, and then nothing is said) for n values: {text, again},
// again the label of the button that runs the program without the outlier
// (null where there is none).
export function grubbs_said(test, n) {
    if (test === null) {
        return null;
    }
    if (!test.applies) {
        return {text: `${grubbs_head}至少要有三个测量值才能检验。`, again: null};
    }
    if (!test.outlier) {
        return {text: `${grubbs_head}G = ${test.g} ≤ G_crit(${n}) = ${test.g_crit}：没有发现异常值。`, again: null};
    }
    return {text: `${grubbs_head}G = ${test.g} > G_crit(${n}) = ${test.g_crit}：第 ${test.index} 个值 ` +
                  `${test.value} 是异常值。`,
            again: `剔除第${test.index}个值，重新计算`};
}

// The line above the test of a run fed without the value left out before
// (removed: {index, text}), of count values.
export const removed_said = (removed, count) =>
    `已剔除第 ${removed.index} 个值 ${removed.text}（格拉布斯检验判定的异常值）：下面是其余 ${count} 个值的结果。`;

// The input lines of a run of the values as typed (texts) without value
// index (from 1): the count, then a value a line.
export function lines_without(texts, index) {
    return [`${texts.length - 1}\n`, ...texts.filter((_, i) => i !== index - 1).map((text) => `${text}\n`)];
}

// A value's text where it was not typed: the shorter of the lab's shortest
// labels ({plain, exponent}), plain where they are as long.
export const shortest_text = ({plain, exponent}) => (plain.length <= exponent.length ? plain : exponent);

// Another quantity than key's with the symbol name (µ and μ one), or
// undefined.
export const other_quantity = (all, name, key) =>
    all.find((q) => one_symbol(q.symbol) === one_symbol(name) && q.key !== key);

// A unit after a number: apart by a space, but the degree, minute and
// second of arc, which stand close to it (SI Brochure 5.4.3): 19.12°.
export const after_number = (unit) => (unit === "" ? "" : /^[°′″]$/.test(unit) ? unit : ` ${unit}`);

// The result's lines from lab_result's answer a, under the run's results
// (their uncertainty_text as printed); typed: {limit, unit, name}, the
// limit of error and the unit as typed (trimmed), name the symbol that
// names the result ("" for x).
export function result_lines(a, results, {limit, unit, name}, contract) {
    const u = after_number(unit);
    const given = limit_given(contract, a.reading);
    const lines = [u_a_line(a, results, u)];
    const refused = limit_refused(contract, a.reading, limit);
    if (refused !== "") {
        lines.push(`仪器允差${refused}${a.measured_once ? "。" : "：下面只计入A类分量。"}`);
    }
    if (given && a.limit_angle) {
        // (An angle: in degrees, the quantity's unit.)
        lines.push(`仪器允差 Δ仪 = ${limit} ≈ ${a.limit_degrees}°`);
        if (!a.unit_degree) {
            lines.push("仪器允差是角度，按度计入：这个量的单位应填 °。");
        }
        lines.push(`B类不确定度 u_B = Δ仪/√3 = ${a.u_type_b}${u}`);
    } else if (given) {
        // (Δ as typed: the student's own figures.)
        lines.push(`仪器允差 Δ仪 = ${limit}${u}`, `B类不确定度 u_B = Δ仪/√3 = ${a.u_type_b}${u}`);
    }
    if (a.measured_once && !given) {
        lines.push("填写仪器允差 Δ仪，才有这次测量的不确定度和测量结果。");
    } else if (a.u_c_overflows) {
        lines.push("合成不确定度 u_C 超出了双精度的范围：没有测量结果的表达式。");
    } else {
        lines.push(...combined_lines(a, u, given, name));
    }
    return lines;
}

// u_A's line: as the program printed it, or the lab's where that differs;
// none for a quantity measured once.
function u_a_line(a, results, u) {
    if (a.measured_once) {
        return "只测量了一次：A类不确定度没有定义，不确定度只有B类分量 u_B = Δ仪/√3。";
    }
    if (a.u_type_a === results.uncertainty_text) {
        return `A类不确定度 u_A = ${results.uncertainty_text}${u}（程序所印）`;
    }
    return `A类不确定度 u_A = ${a.u_type_a}${u}（程序所印：${results.uncertainty_text}）`;
}

// u_C, u_r, the coverage factor's lines and the result (given: a limit of
// error read as a number; name: as result_lines').
function combined_lines(a, u, given, name) {
    const lines = [a.measured_once ? `合成不确定度 u_C = u_B = ${a.u_c}${u}`
                   : given ? `合成不确定度 u_C = √(u_A² + u_B²) = ${a.u_c}${u}`
                   : `合成不确定度 u_C = u_A = ${a.u_c}${u}（没有仪器允差：只计入A类分量）`,
                   a.relative === "" ? "相对不确定度 u_r：平均值为零，u_r 没有定义。"
                                     : `相对不确定度 u_r = u_C/|x̄| = ${a.relative}%`];
    if (!a.u_c_zero) {
        lines.push(...coverage_lines(a, u, a.measured_once ? "只有B类分量，ν_eff = ∞"
                                                           : "韦尔奇–萨特思韦特公式，ν_A = n − 1，ν_B = ∞"));
    }
    if (a.expression !== "") {
        // (Named by the quantity's symbol, once it has one.)
        const expression = name !== "" ? a.expression.replace(/^x =/, `${name} =`) : a.expression;
        lines.push(`测量结果 ${expression}${u}${a.clause}`);
    }
    if (a.angle !== "") {
        lines.push(`测量结果（度、分）${name !== "" ? name : "x"} = ${a.angle}${a.clause}`);
    }
    if (a.u_c_zero) {
        lines.push("不确定度在双精度下为零：结果是程序所印的平均值。");
    }
    return lines;
}

// What is said of the run's symbol (name, trimmed) before its quantity is
// kept: why: the lab's symbol_check's (""), measurable: the inputs give
// the run an uncertainty, other: another quantity with that symbol, or
// undefined. {keep: true} where the quantity is to be kept; else {keep:
// false, text, button}, button: null, or the label of the one that
// replaces the other quantity.
export function symbol_said({name, why, measurable, other}) {
    if (name === "") {
        return {keep: false, text: "", button: null};
    }
    if (why !== "" || !measurable) {
        return {keep: false, text: why !== "" ? why : "填写仪器允差 Δ仪 后，这个量才有不确定度，才能用于间接测量。",
                button: null};
    }
    if (other !== undefined) {
        return {keep: false,
                text: `符号 ${name} 已是另一个量的符号（${name} = ${other.mean_text}` +
                      `${other.unit === "" ? "" : ` ${other.unit}`}，${other.count} 次测量）：请换一个符号。`,
                button: `或者用这次测量替换量 ${name}`};
    }
    return {keep: true};
}

// What is said of the quantity kept as name: stored, or kept for as long
// as the page lives.
export const kept_said = (name, stored) =>
    (stored ? `已保存为量 ${name}，可用于下面的间接测量。`
            : `量 ${name} 可用于下面的间接测量，但此浏览器没能保存它（存储空间已满，或不允许本页保存）：` +
                  "重新载入页面后它将会丢失。");

// Whether what was said of the symbol is that its quantity is kept.
export const says_kept = (text) => /^(已保存为量|量 \S+ 可用于)/.test(text);

// What is said once the quantity name was removed in another tab.
export const removed_elsewhere = (name) => `量 ${name} 已在另一个标签页里被删除或替换：符号已清空。`;

// The run's quantity as it is kept (quantities.js): key and name its own;
// results: the run's; texts: its values as typed; typed: {limit, unit, k,
// round_up} as the panel has them; a: lab_result's answer; lines: the
// panel's.
export function run_quantity({key, name, results, texts, typed, a, lines}) {
    return {
        key, symbol: name, count: results.count, values: Array.from(results.values), texts, limit: typed.limit,
        unit: typed.unit, mean: results.mean, mean_text: results.mean_text, u_type_a: results.uncertainty,
        u: a.u_c_value, u_text: a.u_c, k: typed.k, round_up: typed.round_up, lines,
    };
}
