// Indirect measurement (间接测量): the quantities the student has named,
// each removable, and a formula over them with its unit; the program's C++
// evaluates it at the means, its sensitivity coefficients exactly (dual
// numbers), the budget of contributions, u_C = √Σ(c_i·u_i)², E and the
// result as a lab report writes it (JJF 1059.1, GB/T 8170), every number
// its own; or one line that says what is wrong and where. The formula, its
// unit and the rounding are kept in this browser's storage with the
// quantities. The section shows while there is a quantity.
import { copy_line } from "./copy_line.js";
import { coverage_lines, coverage_options } from "./coverage.js";
import { map_field } from "../shared/keyboard.js";
import { named } from "./lab_module.js";
import { lab_for } from "../shared/lab_said.js";
import { create as create_monte_carlo } from "./mc_panel.js";
import { open_storage, tab_inputs } from "../shared/storage.js";

// The inputs, the tab's own (storage.js).
const storage_key = "typea.formula";

// What a Chinese keyboard types for the formula's parentheses, equals sign
// and comma, mapped in the formula alone (keyboard.js maps its digits and
// signs in every field for numbers).
const formula_marks = new Map([["（", "("], ["）", ")"], ["＝", "="], ["，", ","]]);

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
    const rows = a.rows.map((r) => [r.symbol, r.c_text, r.u, r.contribution, ...(correlated ? [`(c·u)² = ${r.square}`] : []),
                                    share(r.share, r.symbol)]);
    // A pair of correlated quantities: its covariance's term in u_C², a
    // row of its own (its share negative where it takes from u_C²).
    rows.push(...a.covariances.map((r) => [`cov(${r.first}, ${r.second})`, `2·c·c = ${r.c_text}`, `cov = ${r.cov}`, "—",
                                            `2·c·c·cov = ${r.term}`, share(r.share, null)]));
    const note = !a.covariance_cancels ? "" : a.covariances.map((r) => {
        const slope = r.intercept === r.first ? r.second : r.first;
        return `${r.first} 和 ${r.second} 相关（同一条拟合直线的截距和斜率）：协方差项为负，抵消了它们各自的项的大部分，` +
               "单独一项占 u_C² 的比例会超过 100%，没有意义，故不列出" +
               (r.intercept === ""
                   ? "；各项连同协方差项之和才是 u_C²。"
                   : `。u_C² 中它们的部分按拟合直线在 x̄ 处的值 ȳ 和斜率 ${slope} 计算（两者不相关，${r.intercept} = ȳ − ${slope}·x̄，` +
                     `没有这种抵消）：(c_${r.intercept}·u(ȳ))² = ${r.y_part}，` +
                     `((c_${slope} − x̄·c_${r.intercept})·u(${slope}))² = ${r.b_part}${squared}。`);
    }).join("");
    return {head, rows, note};
}

// section: the section, with its list of quantities, its inputs, its lines
// and its budget table; functions(): a promise of the program's functions
// (wasi_run.js); quantities: the named quantities (quantities.js);
// on_mapped(): a character typed into the formula was read as the ASCII it
// stands for (keyboard.js and formula_marks: × · ÷ ² ³ are the formula's
// own, and stay);
// contract: the lab's (its choices' names).
export function create(document, window, section, functions, quantities, on_mapped, contract) {
    const list = section.querySelector("#quantities");
    const formula = section.querySelector("#formula");
    map_field(formula, on_mapped, formula_marks);
    const unit = section.querySelector("#formula-unit");
    const round_up = section.querySelector("#formula-up");
    const k = section.querySelector("#formula-k");
    coverage_options(document, k, contract);
    // (An earlier version kept the coverage factor as 1, 2 or t.)
    const [standard, two, student] = named(contract, "coverage", "standard", "two", "student");
    const earlier_k = {1: standard, 2: two, t: student};
    const value_line = section.querySelector("#indirect-value");
    const budget = section.querySelector("#budget");
    const budget_note = section.querySelector("#budget-note");
    const lines = section.querySelector("#indirect-lines");
    const monte_carlo = create_monte_carlo(document, window, section.querySelector("#monte-carlo"), functions);

    // The inputs as they were left; said when the storage refuses them.
    const inputs = tab_inputs(open_storage(window), storage_key);
    const kept = inputs.read().value ?? {};
    formula.value = typeof kept.formula === "string" ? kept.formula : "";
    unit.value = typeof kept.unit === "string" ? kept.unit : "";
    round_up.checked = kept.round_up === true;
    const kept_k = earlier_k[kept.k] ?? kept.k;
    k.value = contract.choices.coverage.includes(kept_k) ? kept_k : standard;
    const note = section.querySelector("#formula-note");
    function keep_inputs() {
        note.hidden = inputs.write({formula: formula.value, unit: unit.value, round_up: round_up.checked, k: k.value});
        note.textContent = note.hidden ? ""
            : "此浏览器没能保存公式和它的设置（存储空间已满，或不允许本页保存）：重新载入页面后它们将会丢失。";
    }

    function show_quantities(all) {
        list.replaceChildren(...all.map((q) => {
            const item = document.createElement("li");
            const u = q.unit === "" ? "" : ` ${q.unit}`;
            const text = document.createElement("span");
            text.textContent = `${q.symbol} = ${q.mean_text}${u}，u = ${q.u_text}${u}（${q.from ?? `${q.count} 次测量`}）`;
            const remove = document.createElement("button");
            remove.type = "button";
            remove.textContent = "删除";
            remove.setAttribute("aria-label", `删除量 ${q.symbol}`);
            remove.onclick = () => quantities.remove(q.key);
            item.append(text, " ", remove);
            return item;
        }));
        section.hidden = all.length === 0;
    }

    // The budget (不确定度分量表), as budget_table lays it out; each cell
    // labelled with its column's heading (data-label), which a narrow screen
    // shows beside it, a row to a block (style.css); copied as tab-separated
    // rows, as a spreadsheet takes them; its note under it.
    function show_budget(a, name, u) {
        const {head, rows, note} = budget_table(a, name, u);
        const cell = (tag, text, scope) => {
            const made = document.createElement(tag);
            made.textContent = text;
            if (scope !== undefined) {
                made.scope = scope;
            }
            return made;
        };
        const caption = document.createElement("caption");
        caption.append(copy_line(document, "不确定度分量表", [head, ...rows].map((r) => r.join("\t")).join("\n"),
                                 "span"));
        const header = document.createElement("tr");
        header.append(...head.map((text) => cell("th", text, "col")));
        const top = document.createElement("thead");
        top.append(header);
        const body = document.createElement("tbody");
        body.append(...rows.map((r) => {
            const row = document.createElement("tr");
            row.append(...r.map((text, k) => {
                const made = k === 0 ? cell("th", text, "row") : cell("td", text);
                made.dataset.label = head[k];
                return made;
            }));
            return row;
        }));
        budget.replaceChildren(caption, top, body);
        budget.hidden = false;
        budget_note.replaceChildren(...(note === "" ? [] : [copy_line(document, note)]));
    }

    let shown = 0;
    async function update() {
        const number = ++shown;
        const all = quantities.all();
        show_quantities(all);
        if (all.length === 0) {
            return;
        }
        const f = await lab_for(functions, (text) => {
            budget.hidden = true;
            budget_note.replaceChildren();
            lines.replaceChildren();
            value_line.replaceChildren(copy_line(document, text));
        });
        if (number !== shown || f === null) {
            return; // a later update, or no lab
        }
        const records = all.map((q) => ({symbol: q.symbol, mean: q.mean, u: q.u, u_a: q.u_a ?? NaN, count: q.count,
                                         freedom: q.freedom ?? NaN, partner: q.partner ?? "",
                                         covariance: q.covariance ?? 0, limit: q.limit ?? "",
                                         fit_x_mean: q.fit_x_mean ?? NaN, fit_u_y_mean: q.fit_u_y_mean ?? NaN}));
        const a = f.indirect({formula: formula.value, quantities: records, round_up: round_up.checked, k: k.value});
        const u = unit.value.trim() === "" ? "" : ` ${unit.value.trim()}`;
        budget.hidden = true;
        budget.replaceChildren();
        budget_note.replaceChildren();
        lines.replaceChildren();
        // (The Monte Carlo method beside a result with an uncertainty.)
        monte_carlo.show(a.fault === "" && !a.u_c_zero ? {formula: formula.value, quantities: records,
                                                          unit: unit.value.trim(),
                                                          used: a.rows.map((r) => r.symbol),
                                                          units: Object.fromEntries(all.map((q) => [q.symbol, q.unit]))}
                                                        : null);
        if (a.fault !== "") {
            value_line.replaceChildren(copy_line(document, a.fault));
            return;
        }
        const name = a.name;
        value_line.replaceChildren(copy_line(document, `${name} = ${a.value_text}${u}（各量取平均值代入公式）`));
        const correlated = a.covariances.length > 0;
        const items = [correlated ? `合成不确定度 u_C(${name}) = √(Σ(c_i·u_i)² + 2·Σc_i·c_j·cov_ij) = ${a.u_c_text}${u}`
                                  : `合成不确定度 u_C(${name}) = √Σ(c_i·u_i)² = ${a.u_c_text}${u}`,
                       a.relative === "" ? `相对不确定度 u_r(${name})：${name} 为零，u_r 没有定义。`
                                         : `相对不确定度 u_r(${name}) = u_C/|${name}| = ${a.relative}%`,
                       ...(a.u_c_zero || a.freedom_undefined
                           ? [] : coverage_lines(a, u, "韦尔奇–萨特思韦特公式，各量取其自身的自由度")),
                       ...(a.expression === "" ? [] : [`测量结果 ${a.expression}${u}${a.clause}`])];
        if (a.u_c_zero) {
            items.push("不确定度在双精度下为零：结果是公式的值。");
        }
        show_budget(a, name, u);
        lines.replaceChildren(...items.map((text) => copy_line(document, text)));
        if (a.freedom_undefined) {
            // (Welch–Satterthwaite's formula is for independent inputs.)
            const pairs = a.covariances.map((r) => `${r.first} 和 ${r.second}`).join("、");
            const said = document.createElement("li");
            said.textContent = `${pairs} 相关（同一条拟合直线的截距和斜率）：韦尔奇–萨特思韦特公式只适用于互不相关的输入量，` +
                               "有效自由度 ν_eff 没有定义，k = t 无法给出。";
            const two = document.createElement("button");
            two.type = "button";
            two.textContent = "改用 k = 2";
            two.onclick = () => {
                k.value = named(contract, "coverage", "two");
                keep_inputs();
                update();
            };
            said.append(" ", two);
            lines.append(said);
        }
    }

    for (const input of [formula, unit, round_up, k]) {
        input.addEventListener("input", () => {
            keep_inputs();
            update();
        });
    }
    quantities.listen(update);
    // (Its results once the lab's module is asked for: update.)
    show_quantities(quantities.all());
    return {update};
}
