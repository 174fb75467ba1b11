// What the paired readings' panel (fit_panel.js) says, from the lab's
// line_fit answer and the inputs as typed: plain values in, texts out, no
// page. The fit's lines, the successive differences' lines, the axes'
// names, the slope's unit, and the slope and the intercept as quantities:
// whether each is kept, what is kept, what is said of it. Every number in
// them is the lab's own text.

import { coverage_lines } from "./coverage.js";
import { other_quantity } from "./lab_lines.js";
import { limit_given, limit_refused } from "./limit_reading.js";

export const unsaved_inputs = "此浏览器没能保存这些输入（存储空间已满，或不允许本页保存）：重新载入页面后它们将会丢失。";

// "value unit", the unit after a space when there is one.
export const with_unit = (text, unit) => (unit === "" ? text : `${text} ${unit}`);

// A result's expression with its symbol (name, "" for none) for a or b.
const named_expression = (expression, name) => (name !== "" ? expression.replace(/^[ab] =/, `${name} =`) : expression);

// The fit's lines from line_fit's answer a (one without a fault); typed:
// {y_unit, b_unit, b_name, a_name}, y's unit as typed and the slope's
// (the lab's a.slope_unit: y's over x's, simplified where exact), the symbols that name the slope and the intercept ("" for
// b and a).
export function fit_lines(a, {y_unit, b_unit, b_name, a_name}) {
    const out = [
        `${a.n} 个点；直线 y = a + b·x，最小二乘法`,
        with_unit(`斜率 b = ${a.b_text}`, b_unit),
        with_unit(`截距 a = ${a.a_text}`, y_unit),
        a.r_text === "" ? "相关系数 r 没有定义（所有的 y 都相等）。" : `相关系数 r = ${a.r_text}`,
    ];
    if (a.perfect) {
        out.push("残差的标准差 s = 0：所有的点都在直线上（完全拟合），斜率和截距在双精度下没有不确定度。");
    } else {
        out.push(with_unit(`残差的标准差 s = ${a.s_text}`, y_unit) + `（ν = n − 2 = ${a.line_freedom}）`,
                 with_unit(`u(b) = s/√Sxx = ${a.u_b}`, b_unit),
                 with_unit(`u(a) = u(b)·√(Σx²/n) = ${a.u_a}`, y_unit),
                 with_unit(`cov(a, b) = −x̄·u(b)² = ${a.cov}`,
                           y_unit === "" ? b_unit : b_unit === "" ? y_unit : `${y_unit}·${b_unit}`));
        out.push(...coverage_lines(a, b_unit === "" ? "" : ` ${b_unit}`, "ν = n − 2"));
        if (a.clause !== "" && !a.expanded_overflows) {
            out.push(with_unit(`截距的扩展不确定度 U(a) = ${a.a_expanded}`, y_unit));
        }
    }
    if (a.b_expression !== "") {
        out.push(`测量结果 ${with_unit(named_expression(a.b_expression, b_name), b_unit)}${a.clause}`,
                 `测量结果 ${with_unit(named_expression(a.a_expression, a_name), y_unit)}${a.clause}`);
    }
    return out;
}

// The successive differences' lines, or why there are none (a: as
// fit_lines'; typed: as fit_lines', with y_limit, y's limit of error as
// typed, trimmed).
export function difference_lines(a, {y_limit, y_unit, b_unit, b_name}, contract) {
    const more = [];
    const refused = limit_refused(contract, a.y_limit_reading, y_limit);
    if (refused !== "") {
        more.push(`y 的仪器允差${refused}：逐差法只计入A类分量。`);
    }
    if (!a.differences) {
        more.push(`逐差法：${a.differences_why}`);
        return more;
    }
    more.push(`逐差法：x 等间距（Δx = ${a.spacing}），${2 * a.half_count} 个点分成前后两组（每组 ${a.half_count} 个），` +
                  `δ_i = y_(i+${a.half_count}) − y_i`,
              with_unit(`δ̄ = ${a.delta_mean}`, y_unit),
              with_unit(`u_A(δ̄) = s(δ)/√${a.half_count} = ${a.u_delta_type_a}`, y_unit) +
                  `（ν = ${a.half_count} − 1 = ${a.half_count - 1}）`);
    if (limit_given(contract, a.y_limit_reading)) {
        more.push(with_unit(`u_B(δ̄) = √2·Δ仪/√3 = ${a.u_delta_type_b}`, y_unit) +
                  "（每个 δ_i 是两次读数之差，两次读数各有 Δ仪/√3；仪器的误差不因对各 δ_i 取平均而减小，" +
                  `故不除以 √${a.half_count}，取较稳妥的值）`);
    }
    more.push(with_unit(`u_C(δ̄) = ${a.u_delta}`, y_unit),
              with_unit(`逐差法：b = δ̄/(${a.half_count}·Δx) = ${a.differences_slope}`, b_unit) + "，" +
              with_unit(`u(b) = ${a.u_differences_slope}`, b_unit));
    if (a.differences_expression !== "") {
        more.push(`逐差法：${with_unit(named_expression(a.differences_expression, b_name), b_unit)}` +
                  (a.differences_freedom === "" ? "" : `，ν_eff = ${a.differences_freedom}`) + a.differences_clause);
    }
    return more;
}

// An axis's name: "symbol / unit" (as typed, trimmed), otherwise where
// there is no symbol.
export function axis_label(symbol, unit, otherwise) {
    const s = symbol === "" ? otherwise : symbol;
    return unit === "" ? s : `${s} / ${unit}`;
}

// What is said under x's or y's unit (axis: "x" or "y"), from the lab's
// saying of it (unit_said.js's unit_said_text; "" for an empty unit):
// "x 的单位：安培（A）", or "x：" before why the lab cannot read it.
export const axis_unit_text = (axis, said) =>
    (said === "" ? "" : said.startsWith("单位") ? `${axis} 的${said}` : `${axis}：${said}`);

// The slope's and the intercept's parts as quantities, from the answer a
// (the slope's unit its slope_unit) and the inputs as typed ({b_symbol,
// a_symbol, y_unit}, trimmed); keys:
// {b, a}, their quantities' keys. Each {name, key, symbol, mean,
// mean_text, u, u_text, unit, what}.
export function fit_parts(a, typed, keys) {
    return [
        {name: "b_symbol", key: keys.b, symbol: typed.b_symbol, mean: a.b, mean_text: a.b_text, u: a.u_b_value,
         u_text: a.u_b, unit: a.slope_unit, what: "斜率"},
        {name: "a_symbol", key: keys.a, symbol: typed.a_symbol, mean: a.a, mean_text: a.a_text, u: a.u_a_value,
         u_text: a.u_a, unit: typed.y_unit, what: "截距"},
    ];
}

// Whether a part (fit_parts') is to be kept as a quantity (null), or why
// not (a text; "" where it has no symbol): a is line_fit's answer (a
// fault "no data" where there are none), why the lab's symbol_check's of
// its symbol, all the quantities now.
export function part_refused(part, a, why, all) {
    if (part.symbol === "") {
        return "";
    }
    if (a.fault !== "" || a.perfect) {
        return `${part.what}没有不确定度（${a.fault !== "" ? "没有拟合结果" : "完全拟合"}），不能保存为量 ${part.symbol}。`;
    }
    if (why !== "") {
        return why;
    }
    if (other_quantity(all, part.symbol, part.key) !== undefined) {
        return `符号 ${part.symbol} 已是另一个量的符号：请为${part.what}换一个符号。`;
    }
    return null;
}

// The quantity kept of a part (fit_parts') of answer a; partner: the
// other part when both are kept (null otherwise).
export function part_quantity(part, a, partner) {
    const both = partner !== null;
    // (The intercept kept with its slope carries the line's x̄ and u(ȳ): a
    // formula of both then propagates through ȳ and b, where nothing
    // cancels.)
    const centred = both && part.name === "a_symbol";
    return {
        key: part.key, symbol: part.symbol, count: a.n, values: [], texts: [], limit: "", unit: part.unit,
        mean: part.mean, mean_text: part.mean_text, u: part.u, u_text: part.u_text, u_type_a: part.u, freedom: a.line_freedom,
        partner: both ? partner.symbol : "", covariance: both ? a.cov_value : 0,
        from: `直线拟合的${part.what}，${a.n} 个点，ν = ${a.line_freedom}`, fit_x_mean: centred ? a.x_mean : null,
        fit_u_y_mean: centred ? a.u_y_mean : null, fit_group: "", fit_index: 0, fit_covariances: [], lines: [],
    };
}

// What is said of a part kept: stored, or kept for as long as the page
// lives.
export const part_kept = (part, stored) =>
    (stored ? `已保存为量 ${part.symbol}（${part.what}），可用于下面的间接测量。`
            : `量 ${part.symbol}（${part.what}）可用于下面的间接测量，但此浏览器没能保存它（存储空间已满，` +
                  "或不允许本页保存）：重新载入页面后它将会丢失。");

// What is said when both parts are kept (kept: the two, slope first).
export const both_kept = (kept) => `两者一同用于公式时，计入它们的协方差 cov(${kept[1].symbol}, ${kept[0].symbol})。`;

// What is said of a part's quantity removed elsewhere.
export const part_removed = (symbol, what) =>
    `量 ${symbol}（${what}）已被删除或替换（在下面的间接测量里，或在另一个标签页里）：${what}的符号已清空。`;
