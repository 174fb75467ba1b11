// What indirect measurement's panel (indirect_panel.js) says, from the
// lab's indirect answer, the named quantities and the inputs as typed:
// plain values in, texts out, no page. Each quantity's line, the records
// the lab takes, the result's lines, the budget's table and its copy, what
// the Monte Carlo method is asked. Every number in them is the lab's own
// text.

import { coverage_lines } from "./coverage.js";
import { after_number } from "./lab_lines.js";
import { named } from "./lab_module.js";

export const unsaved_formula = "此浏览器没能保存公式和它的设置（存储空间已满，或不允许本页保存）：重新载入页面后它们将会丢失。";

// The choice an earlier version's kept coverage factor (1, 2 or t) stands
// for; any other as it is.
export function earlier_k(contract, k) {
    const [standard, two, student] = named(contract, "coverage", "standard", "two", "student");
    return {1: standard, 2: two, t: student}[k] ?? k;
}

// A named quantity's line in the list: symbol = mean, u and where it
// comes from; and its 删除 button's label.
export function quantity_line(q) {
    const u = q.unit === "" ? "" : ` ${q.unit}`;
    return {text: `${q.symbol} = ${q.mean_text}${u}，u = ${q.u_text}${u}（${q.from ?? `${q.count} 次测量`}）`,
            remove: `删除量 ${q.symbol}`};
}

// The quantities as the lab's indirect takes them, those an earlier
// version kept given what they lack (and their Type A part, which they kept
// as u_a, under its name; a unit: none).
export function lab_records(all) {
    return all.map((q) => ({symbol: q.symbol, mean: q.mean, u: q.u, u_type_a: q.u_type_a ?? q.u_a ?? NaN, count: q.count,
                            freedom: q.freedom ?? NaN, partner: q.partner ?? "", covariance: q.covariance ?? 0,
                            limit: q.limit ?? "", fit_x_mean: q.fit_x_mean ?? NaN,
                            fit_u_y_mean: q.fit_u_y_mean ?? NaN, unit: q.unit ?? "",
                            fit_group: q.fit_group ?? "", fit_index: q.fit_index ?? 0,
                            fit_covariances: q.fit_covariances ?? []}));
}

// What the Monte Carlo method is asked beside answer a (mc_panel.js's
// request), or null where the result has no uncertainty: the formula and
// the records as sent to indirect, the formula's unit as typed (trimmed)
// and as the lab shows the result in (a.unit), the symbols the formula
// uses, each quantity's unit.
export function monte_carlo_request(a, {formula, records, unit, all}) {
    return a.fault === "" && !a.u_c_zero ? {formula, quantities: records, typed_unit: unit, unit: a.unit,
                                            used: a.rows.map((r) => r.symbol),
                                            units: Object.fromEntries(all.map((q) => [q.symbol, q.unit ?? ""]))}
                                         : null;
}

// " unit" after a number, or "" for none; ° ′ ″ with no space (19.1°).
const after = after_number;

// The unit the lab shows the result in, as the result's lines take it
// (indirect_lines' u, budget_table's).
export const shown_unit = (a) => after(a.unit);

// The result's lines from answer a (without a fault; u: " " and the unit
// the lab shows it in, or "": shown_unit's): {value, lines, correlated},
// value the formula's value, lines under the budget (what was done with
// the units first, where the lab says anything), correlated: what is said
// where ν_eff is not defined for correlated inputs (null where it is).
export function indirect_lines(a, u) {
    const name = a.name;
    const correlated = a.covariances.length > 0;
    const lines = [...(a.notes === "" ? [] : [`单位：${a.notes}`]), correlated ? `合成不确定度 u_C(${name}) = √(Σ(c_i·u_i)² + 2·Σc_i·c_j·cov_ij) = ${a.u_c_text}${u}`
                              : `合成不确定度 u_C(${name}) = √Σ(c_i·u_i)² = ${a.u_c_text}${u}`,
                   a.relative === "" ? `相对不确定度 u_r(${name})：${name} 为零，u_r 没有定义。`
                                     : `相对不确定度 u_r(${name}) = u_C/|${name}| = ${a.relative}%`,
                   ...(a.u_c_zero || a.freedom_undefined
                       ? [] : coverage_lines(a, u, "韦尔奇–萨特思韦特公式，各量取其自身的自由度")),
                   ...(a.expression === "" ? [] : [`测量结果 ${a.expression}${u}${a.clause}`])];
    if (a.u_c_zero) {
        lines.push("不确定度在双精度下为零：结果是公式的值。");
    }
    // (Welch–Satterthwaite's formula is for independent inputs.)
    const pairs = a.covariances.map((r) => `${r.first} 和 ${r.second}`).join("、");
    return {
        value: `${name} = ${a.value_text}${u}（各量取平均值代入公式）`,
        lines,
        correlated: !a.freedom_undefined ? null
            : `${pairs} 相关（同一条拟合直线的截距和斜率）：韦尔奇–萨特思韦特公式只适用于互不相关的输入量，` +
                  "有效自由度 ν_eff 没有定义，k = t 无法给出。",
    };
}

// The budget's table from indirect's answer a (name: the formula's; u: " "
// and its unit, or ""): its heading, a row for each quantity the formula
// uses (its symbol, c, u(x), |c|·u(x), its share of u_C²), and, with a
// correlated pair, a row for each covariance (2·c·c, cov, the term) and a
// column of each row's signed part of u_C² ((c·u)², or the covariance's
// term), with a note where the covariance takes back so much that some
// shares would be beyond 100 % (they are left out then).
export function budget_table(a, name, u) {
    const correlated = a.covariances.length > 0;
    const squared = u === "" ? "" : ` (${u.trim()})²`;
    // (Shares beyond 100 %, where a covariance takes most of a pair's terms
    // back, say nothing a student can use: the pair's are left out, and the
    // note says why; the other quantities' stand.)
    const paired = new Set(a.covariances.flatMap((r) => [r.first, r.second]));
    const share = (text, symbol) => (text === "" || (a.covariance_cancels && (symbol === null || paired.has(symbol)))
                                     ? "—" : `${text}%`);
    const head = ["量", `灵敏系数 c = ∂${name}/∂x`, "u(x)", `|c|·u(x)${u}`,
                  ...(correlated ? [`计入 u_C² 的项${squared}`] : []), "占 u_C² 的比例"];
    // (c in the result's unit over x's, u(x) in x's.)
    const rows = a.rows.map((r) => [r.symbol, `${r.c_text}${after(r.c_unit)}`, `${r.u}${after(r.u_unit)}`, r.contribution,
                                    ...(correlated ? [`(c·u)² = ${r.square}`] : []), share(r.share, r.symbol)]);
    // A pair of correlated quantities: its covariance's term in u_C², a
    // row of its own (its share negative where it takes from u_C²).
    rows.push(...a.covariances.map((r) => [`cov(${r.first}, ${r.second})`, `2·c·c = ${r.c_text}`, `cov = ${r.cov}`, "—",
                                            `2·c·c·cov = ${r.term}`, share(r.share, null)]));
    // (A fit's group: one sentence for all its pairs.)
    const grouped = [...new Set(a.covariances.filter((r) => r.grouped).flatMap((r) => [r.first, r.second]))];
    const group_note = !a.covariance_cancels || grouped.length === 0 ? ""
        : `${grouped.join("、")} 中同一次拟合的参数彼此相关：协方差项抵消了它们各自的项的大部分，单独一项占 u_C² 的` +
          "比例会超过 100%，没有意义，故不列出；各项连同协方差项之和才是 u_C²（按它们的协方差矩阵整体算出）。";
    const note = !a.covariance_cancels ? "" : a.covariances.filter((r) => !r.grouped).map((r) => {
        const slope = r.intercept === r.first ? r.second : r.first;
        return `${r.first} 和 ${r.second} 相关（同一条拟合直线的截距和斜率）：协方差项为负，抵消了它们各自的项的大部分，` +
               "单独一项占 u_C² 的比例会超过 100%，没有意义，故不列出" +
               (r.intercept === ""
                   ? "；各项连同协方差项之和才是 u_C²。"
                   : `。u_C² 中它们的部分按拟合直线在 x̄ 处的值 ȳ 和斜率 ${slope} 计算（两者不相关，${r.intercept} = ȳ − ${slope}·x̄，` +
                     `没有这种抵消）：(c_${r.intercept}·u(ȳ))² = ${r.y_part}，` +
                     `((c_${slope} − x̄·c_${r.intercept})·u(${slope}))² = ${r.b_part}${squared}。`);
    }).join("") + group_note;
    return {head, rows, note};
}

// The budget's table as it is copied: tab-separated rows, as a
// spreadsheet takes them.
export const budget_copy = ({head, rows}) => [head, ...rows].map((r) => r.join("\t")).join("\n");
