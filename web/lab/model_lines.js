// What the fit panel (fit_panel.js) says of a fit by model other than the
// straight line unweighted (whose lines are fit_lines.js's, from line_fit):
// the line through the origin, the straight line weighted by u(y) or by
// York's method, a polynomial, a formula. From the lab's model_fit answer
// and the inputs as typed: plain values in, texts out, no page. Each
// parameter's line and result, s or χ² with its test, the correlations,
// the parameters as quantities: whether each is kept, what is kept, what
// is said of it. Every number in them is the lab's own text (but counts:
// the points, the degree).

import { other_quantity } from "./lab_lines.js";
import { with_unit } from "./fit_lines.js";

// The models and weights, each [the lab's name, what the control shows].
export const model_choices = [
    ["line", "直线 y = a + b·x"],
    ["origin", "过原点 y = b·x"],
    ["polynomial", "多项式"],
    ["formula", "公式"],
];
export const weight_choices = [
    ["none", "不加权"],
    ["u_y", "按 u(y)（每行第三个数）"],
    ["u_x_u_y", "按 u(x) 和 u(y)（每行第四个数为 u(x)；York 法，只用于直线）"],
];

// Whether the fit is today's straight line, unweighted (line_fit's, with
// 逐差法), from the inputs as typed ({model, weights}).
export const line_fit_path = (typed) => typed.model === "line" && typed.weights === "none";

// Which of the panel's fields each model uses: the degree, the formula
// and its starting values, y's limit (逐差法), the slope's and the
// intercept's symbols, the box that keeps the parameters.
export function fields_used(typed) {
    const line = typed.model === "line";
    const straight = line || typed.model === "origin";
    const formula = typed.model === "formula";
    return {degree: typed.model === "polynomial", formula, starts: formula, y_limit: line_fit_path(typed),
            b_symbol: straight, a_symbol: line, keep: !straight};
}

// What is said under the model's and the weights' controls: where the
// weights go in 数据 ("" for none).
export function model_note(typed) {
    if (typed.weights === "u_y") {
        return "按 u(y) 加权：数据的每行写 x y u(y)，u(y) 是该点 y 的标准不确定度（绝对权重 1/u(y)²，参数的不确定度不按 χ²/ν 缩放）。";
    }
    if (typed.weights === "u_x_u_y") {
        return "按 u(x) 和 u(y)：数据的每行写 x y u(y) u(x)，用 York 法拟合直线（x 和 y 都有误差）。";
    }
    return "";
}

// A degree as typed: its number where it is written as a decimal, else
// not-a-number (which the lab refuses in words).
export function degree_of(text) {
    const t = text.trim();
    return /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(t) ? Number(t) : NaN;
}

const superscripts = "⁰¹²³⁴⁵⁶⁷⁸⁹";

// The polynomial of degree n (1 to 6) as written: y = b0 + b1·x + b2·x².
export function polynomial_text(name, n) {
    const terms = ["b0", "b1·x"];
    for (let k = 2; k <= n; ++k) {
        terms.push(`b${k}·x${superscripts[k]}`);
    }
    return `${name} = ${terms.join(" + ")}`;
}

// The model's equation, for the picture.
export function model_equation(a, typed) {
    return typed.model === "line" ? "y = a + b·x" : typed.model === "origin" ? "y = b·x"
         : typed.model === "polynomial" ? polynomial_text(a.name, a.p - 1) : typed.formula;
}

// What was fitted, by what, from the answer a and the inputs as typed.
function heading(a, typed) {
    const points = `${a.n} 个点；`;
    if (typed.weights === "u_x_u_y") {
        return `${points}直线 y = a + b·x，York 法（x 和 y 都有不确定度，权重 1/(u(y)² + b²·u(x)²)）`;
    }
    const how = a.weighted ? "加权最小二乘法（权重 1/u(y)²）" : "最小二乘法";
    if (typed.model === "line") {
        return `${points}直线 y = a + b·x，${how}`;
    }
    if (typed.model === "origin") {
        return `${points}过原点的直线 y = b·x，${how}`;
    }
    if (typed.model === "polynomial") {
        return `${points}${a.p - 1} 次多项式 ${polynomial_text(a.name, a.p - 1)}，${how}，QR 正交分解`;
    }
    return `${points}公式 ${typed.formula}，${how}，列文伯格–马夸特法（精确导数）`;
}

// A parameter's name as the lines show it: for the straight models the
// slope's and the intercept's symbols typed ({b_name, a_name}, "" for none),
// else the answer's own.
function shown_name(symbol, typed) {
    if (typed.model === "line" || typed.model === "origin") {
        const name = symbol === "b" ? typed.b_name : symbol === "a" ? typed.a_name : "";
        return name === "" ? symbol : name;
    }
    return symbol;
}

// A parameter's unit where the lab can say it: the straight models' slope
// y's over x's (units.b), their intercept y's; a polynomial's or a
// formula's parameters none.
function unit_of(symbol, typed, units) {
    if (typed.model !== "line" && typed.model !== "origin") {
        return "";
    }
    return symbol === "b" ? units.b : units.y;
}

// A row's line "b = 1.00212，u = 0.0004298" (the lab's) split into its
// value's text and its u's.
export function row_texts(row) {
    const at = row.line.lastIndexOf("，u = ");
    return {value: row.line.slice(row.symbol.length + 3, at), u: row.line.slice(at + "，u = ".length)};
}

// A text of the lab's that begins with a symbol, begun with name instead.
const renamed = (text, symbol, name) => (name === symbol ? text : `${name}${text.slice(symbol.length)}`);

// The correlations: one line for two parameters, the matrix where there
// are more (a row a parameter, its correlation with each, 1 with itself).
function correlation_lines(a, typed) {
    const names = a.parameters.map((row) => shown_name(row.symbol, typed));
    if (a.p === 2) {
        return [`相关系数 r(${names[0]}, ${names[1]}) = ${a.correlations[0].r_text}`];
    }
    if (a.p < 2) {
        return [];
    }
    const r_of = new Map(a.correlations.map((c) => [`${c.first},${c.second}`, c.r_text]));
    const out = [`参数的相关系数矩阵（行、列依次为 ${names.join("、")}）：`];
    a.parameters.forEach((row, i) => {
        const cells = a.parameters.map((other, j) => (i === j ? "1" : r_of.get(i < j ? `${row.symbol},${other.symbol}`
                                                                                   : `${other.symbol},${row.symbol}`)));
        out.push(`${names[i]}：${cells.join("  ")}`);
    });
    return out;
}

// The coverage factor, the same for every parameter (t at ν = n − p): a
// line, or none for k = 1.
function coverage_line(a) {
    const row = a.parameters[0];
    if (row === undefined || row.clause === "") {
        return [];
    }
    return row.freedom === "" ? ["包含因子 k = 2（P ≈ 95%）"]
                              : [`包含因子 k = t_0.975(ν) = ${row.k}（ν = n − p = ${row.freedom}，P = 95%）`];
}

// The fit's lines from model_fit's answer a; typed: {model, weights,
// formula, b_name, a_name} (the symbols that name the straight models'
// slope and intercept, "" for b and a); units: {x, y, b} (x's and y's as
// typed, the slope's as the lab writes it). A fault: that line alone.
export function model_lines(a, typed, units) {
    if (a.fault !== "") {
        return [a.fault];
    }
    const out = [heading(a, typed)];
    for (const row of a.parameters) {
        const name = shown_name(row.symbol, typed);
        const unit = unit_of(row.symbol, typed, units);
        const {value, u} = row_texts(row);
        out.push(`${with_unit(`${name} = ${value}`, unit)}，${with_unit(`u = ${u}`, unit)}`);
    }
    const freedom = `ν = n − ${a.p} = ${a.freedom}`;
    if (a.weighted) {
        const sum = typed.weights === "u_x_u_y" ? "S = ΣW_i·(y_i − a − b·x_i)²" : "χ² = Σ((y_i − f(x_i))/u(y_i))²";
        out.push(`${sum} = ${a.chi_square_text}（${freedom}）`, `χ²/ν = ${a.per_freedom_text}`,
                 `χ² 不小于此值的概率 Q = ${a.probability_text}`, a.verdict_text);
    } else {
        out.push(with_unit(`残差的标准差 s = ${a.s_text}`, units.y) + `（${freedom}）`);
    }
    out.push(...correlation_lines(a, typed));
    out.push(...coverage_line(a));
    for (const row of a.parameters) {
        const name = shown_name(row.symbol, typed);
        const unit = unit_of(row.symbol, typed, units);
        if (row.expanded_overflows) {
            out.push(`${name} 的扩展不确定度 U = k·u 超出了双精度的范围：没有测量结果的表达式。`);
        } else if (row.expression !== "") {
            out.push(`测量结果 ${with_unit(renamed(row.expression, row.symbol, name), unit)}${row.clause}`);
        }
    }
    if (typed.model === "formula") {
        out.push(`迭代 ${a.iterations} 次，公式在各点求值 ${a.evaluations} 次`);
    }
    if (!unit_of_any(typed) && (units.y !== "" || units.x !== "")) {
        out.push("多项式和公式的参数不带单位：它们按纯数显示，也按纯数保存为量。");
    }
    return out;
}

const unit_of_any = (typed) => typed.model === "line" || typed.model === "origin";

// What the fit is, for a quantity's from: "过原点直线拟合的斜率".
function what_of(row, typed) {
    if (typed.model === "line" || typed.model === "origin") {
        const fit = typed.model === "origin" ? "过原点直线拟合" : typed.weights === "u_x_u_y" ? "York 法直线拟合"
                                                                                            : "加权直线拟合";
        return {fit, part: row.symbol === "b" ? "斜率" : "截距"};
    }
    return {fit: typed.model === "polynomial" ? "多项式拟合" : "公式拟合", part: `参数 ${row.symbol}`};
}

// The parameters as quantities, from the answer a (without a fault),
// the inputs as typed ({model, weights, b_symbol, a_symbol, keep}: the
// straight models' symbols typed, trimmed; whether a polynomial's or a
// formula's parameters are kept), units {y, b}, and key(index, symbol),
// each one's quantity key. Each {name, key, symbol, index, mean,
// mean_text, u, u_text, unit, what, fit}: name, the field that names it
// (b_symbol, a_symbol, or keep); symbol "" where it is not to be kept.
export function model_parts(a, typed, units, key) {
    return a.parameters.map((row, index) => {
        const straight = typed.model === "line" || typed.model === "origin";
        const name = !straight ? "keep" : row.symbol === "b" ? "b_symbol" : "a_symbol";
        const symbol = !straight ? (typed.keep ? row.symbol : "") : row.symbol === "b" ? typed.b_symbol : typed.a_symbol;
        const {value, u} = row_texts(row);
        const {fit, part} = what_of(row, typed);
        return {name, key: key(index, row.symbol), symbol, index, mean: row.value, mean_text: value, u: row.u, u_text: u,
                unit: unit_of(row.symbol, typed, units), what: part, fit};
    });
}

// Whether a part (model_parts') is to be kept (null), or why not (a text;
// "" where it has no symbol): why, the lab's symbol_check's of its symbol;
// all, the quantities now.
export function model_part_refused(part, why, all) {
    if (part.symbol === "") {
        return "";
    }
    if (!(part.u > 0) || !Number.isFinite(part.u)) {
        return `${part.what}${part.name === "keep" ? " " : ""}没有不确定度（u = ${part.u_text}），不能保存为量 ${part.symbol}。`;
    }
    if (why !== "") {
        return why;
    }
    if (other_quantity(all, part.symbol, part.key) !== undefined) {
        return `符号 ${part.symbol} 已是另一个量的符号：${part.name === "keep" ? "拟合的这个参数没有保存为量"
                                                                                 : `请为${part.what}换一个符号`}。`;
    }
    return null;
}

// The quantity kept of a part of answer a: one of the fit's group (group:
// its id), with its row of the parameters' covariance matrix.
export function model_quantity(part, a, group) {
    const row = Array.from(a.covariance.slice(part.index * a.p, (part.index + 1) * a.p));
    return {
        key: part.key, symbol: part.symbol, count: a.n, values: [], texts: [], limit: "", unit: part.unit,
        mean: part.mean, mean_text: part.mean_text, u: part.u, u_text: part.u_text, u_type_a: part.u,
        freedom: a.freedom, partner: "", covariance: 0, fit_x_mean: null, fit_u_y_mean: null,
        fit_group: group, fit_index: part.index, fit_covariances: row,
        from: `${part.fit}的${part.what}，${a.n} 个点，ν = ${a.freedom}`, lines: [],
    };
}

// What is said of a part kept (stored: by the storage, else for as long as
// the page lives).
export const model_part_kept = (part, stored) =>
    (stored ? `已保存为量 ${part.symbol}（${part.what}），可用于下面的间接测量。`
            : `量 ${part.symbol}（${part.what}）可用于下面的间接测量，但此浏览器没能保存它（存储空间已满，` +
                  "或不允许本页保存）：重新载入页面后它将会丢失。");

// What is said when several parameters of one fit are kept.
export const group_kept = (kept) =>
    `${kept.map((part) => part.symbol).join("、")} 一同用于公式时，计入它们之间的协方差（同一次拟合的参数）。`;

// What is said of a kept parameter removed elsewhere (a polynomial's or a
// formula's: the box that keeps them is cleared).
export const parameter_removed = (symbol) =>
    `量 ${symbol}（拟合的参数）已被删除或替换（在下面的间接测量里，或在另一个标签页里）：拟合的参数不再保存为量。`;
