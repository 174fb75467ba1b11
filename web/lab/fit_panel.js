// Paired readings (直线拟合): the pairs typed or pasted into 数据, one a line
// (x and y apart by white space, a tab from a spreadsheet, or a comma), x's
// and y's symbols and units, y's limit of error, the rounding and the
// coverage factor; the program's C++ fits the line y = a + b·x by least
// squares and gives b, a, r, s, u(b), u(a), cov(a, b) and their results as
// a lab report writes them, and, where the x are equally spaced and even in
// number, the slope by successive differences (逐差法); the page writes no
// number of its own. Each line can be copied; the plot shows the points and
// the line, or their residuals (fit_picture.js). The section needs no run
// of the dialogue; its inputs are kept in this browser's storage.
//
// The slope and the intercept, given symbols (斜率的符号, 截距的符号), are
// kept as quantities for indirect measurement (quantities.js), each with
// its u and ν = n − 2, and, when both are, with their covariance, which a
// formula that uses both takes into u_C.
import { copy_line } from "./copy_line.js";
import { coverage_lines, coverage_options } from "./coverage.js";
import { create as create_fit_picture } from "./fit_picture.js";
import { map_field, map_symbol_field, one_symbol, quoted } from "../shared/keyboard.js";
import { named } from "./lab_module.js";
import { lab_for } from "../shared/lab_said.js";
import { open_storage, tab_id, tab_inputs } from "../shared/storage.js";

// The inputs, the tab's own (storage.js), with the id of the tab's fit,
// which names its quantities (fit.ID.b, fit.ID.a: another tab's fit keeps
// its own); an earlier version named them fit-b and fit-a.
const storage_key = "typea.fit";
const unsaved_inputs = "此浏览器没能保存这些输入（存储空间已满，或不允许本页保存）：重新载入页面后它们将会丢失。";
// (A Chinese keyboard's comma and 、 between x and y read as the comma.)
const data_marks = new Map([["，", ","], ["、", ","]]);

// section: the section, with its fields, its lists of lines and the
// plot's section; functions(): a promise of the program's functions;
// quantities: the named quantities (quantities.js); on_mapped(): a
// character typed was read as the ASCII it stands for (keyboard.js);
// contract: the lab's (its choices' names).
export function create(document, window, section, functions, quantities, on_mapped, contract) {
    const field = (id) => section.querySelector(`#${id}`);
    const data = field("fit-data");
    const y_limit = field("fit-y-limit");
    const texts = {x_symbol: field("fit-x-symbol"), x_unit: field("fit-x-unit"), y_symbol: field("fit-y-symbol"),
                   y_unit: field("fit-y-unit"), b_symbol: field("fit-b-symbol"), a_symbol: field("fit-a-symbol")};
    const round_up = field("fit-up");
    const k = field("fit-k");
    const lines = field("fit-lines");
    const differences = field("fit-differences");
    const note = field("fit-note");
    const plot = create_fit_picture(document, field("fit-picture"));
    map_field(data, on_mapped, data_marks);
    map_field(y_limit, on_mapped);
    for (const name of ["b_symbol", "a_symbol", "x_symbol", "y_symbol"]) {
        map_symbol_field(texts[name]);
    }
    coverage_options(document, k, contract);
    const reasons = Object.fromEntries([
        [named(contract, "limit_reading", "not_a_number"), "不是一个数"],
        [named(contract, "limit_reading", "negative"), "是负数（允差应不小于零）"],
        [named(contract, "limit_reading", "not_finite"), "超出了双精度的范围"],
    ]);
    const [no_limit, a_limit] = named(contract, "limit_reading", "none", "number");

    // The inputs as they were left.
    const inputs = tab_inputs(open_storage(window), storage_key);
    const left = inputs.read();
    const kept = left.value ?? {};
    for (const [name, input] of [["data", data], ["y_limit", y_limit], ...Object.entries(texts)]) {
        input.value = typeof kept[name] === "string" ? kept[name] : "";
    }
    round_up.checked = kept.round_up === true;
    k.value = contract.choices.coverage.includes(kept.k) ? kept.k : named(contract, "coverage", "standard");
    let id = typeof kept.id === "string" ? kept.id : null;
    let inputs_kept = true;
    function keep_inputs(typed = true) {
        const kept = {id, data: data.value, y_limit: y_limit.value, round_up: round_up.checked, k: k.value};
        for (const [name, input] of Object.entries(texts)) {
            kept[name] = input.value;
        }
        if (inputs_kept !== (inputs_kept = inputs.write(kept, typed))) {
            show_note();
        }
    }
    const quantity_key = (part) => `fit.${id}.${part}`;
    const id_known = tab_id(window, "typea.fit.", left).then(({id: known, fresh}) => {
        const changed = known !== id;
        id = known;
        if (fresh && left.value !== null) {
            quantities.rekey("fit-b", quantity_key("b"));
            quantities.rekey("fit-a", quantity_key("a"));
        }
        if (changed && left.value !== null) {
            keep_inputs(false); // (the tab's own copy, with its id)
        }
    });

    const value = (name) => texts[name].value.trim();
    // "value unit", the unit after a space when there is one.
    const with_unit = (text, unit) => (unit === "" ? text : `${text} ${unit}`);
    const slope_unit = () => {
        const [x, y] = [value("x_unit"), value("y_unit")];
        if (x === y) {
            return ""; // (a pure number)
        }
        return x === "" ? y : `${y === "" ? "1" : y}/${/[/\s·*.^]/.test(x) ? `(${x})` : x}`;
    };

    // What is said of the quantities (said), of one removed elsewhere
    // (removed: until the next input), of inputs the storage refused.
    let said = "";
    let removed = "";
    function show_note() {
        const text = said + removed + (inputs_kept ? "" : unsaved_inputs);
        note.textContent = text;
        note.hidden = text === "";
    }
    function say(text) {
        said = text;
        show_note();
    }

    // The slope and the intercept kept as quantities under their symbols
    // (their own keys), or taken away; what is said of them. (kept_symbols:
    // those this fit keeps now, which another tab, or 间接测量's 删除, may
    // remove.)
    const kept_symbols = new Map();
    let keeping = false;
    function keep_quantities(f, a) {
        keeping = true;
        kept_symbols.clear();
        const said = [];
        const wanted = [];
        for (const [name, key, mean, mean_text, u, u_text, unit, what] of [
            ["b_symbol", quantity_key("b"), a.b, a.b_text, a.u_b_value, a.u_b, slope_unit(), "斜率"],
            ["a_symbol", quantity_key("a"), a.a, a.a_text, a.u_a_value, a.u_a, value("y_unit"), "截距"]]) {
            const symbol = value(name);
            if (symbol === "") {
                quantities.remove(key);
                continue;
            }
            const why = f.symbol_check({symbol}).why;
            const other = quantities.all().find((q) => one_symbol(q.symbol) === one_symbol(symbol) && q.key !== key);
            if (a.fault !== "" || a.perfect) {
                said.push(`${what}没有不确定度（${a.fault !== "" ? "没有拟合结果" : "完全拟合"}），不能保存为量 ${symbol}。`);
            } else if (why !== "") {
                said.push(why);
            } else if (other !== undefined) {
                said.push(`符号 ${symbol} 已是另一个量的符号：请为${what}换一个符号。`);
            } else {
                wanted.push({key, symbol, mean, mean_text, u, u_text, unit, what, name});
                continue;
            }
            quantities.remove(key);
        }
        const both = wanted.length === 2;
        for (const q of wanted) {
            const partner = both ? wanted.find((p) => p !== q).symbol : "";
            // (The intercept kept with its slope carries the line's x̄ and
            // u(ȳ): a formula of both then propagates through ȳ and b,
            // where nothing cancels.)
            const centred = both && q.name === "a_symbol";
            const stored = quantities.keep({
                key: q.key, symbol: q.symbol, count: a.n, values: [], texts: [], limit: "", unit: q.unit, mean: q.mean,
                mean_text: q.mean_text, u: q.u, u_text: q.u_text, u_a: q.u, freedom: a.nu, partner,
                covariance: both ? a.cov_value : 0, from: `直线拟合的${q.what}，${a.n} 个点，ν = ${a.nu}`,
                fit_x_mean: centred ? a.x_mean : null, fit_u_y_mean: centred ? a.u_y_mean : null, lines: [],
            });
            kept_symbols.set(q.key, [q.symbol, q.what, q.name]);
            said.push(stored ? `已保存为量 ${q.symbol}（${q.what}），可用于下面的间接测量。`
                             : `量 ${q.symbol}（${q.what}）可用于下面的间接测量，但此浏览器没能保存它（存储空间已满，` +
                                   "或不允许本页保存）：重新载入页面后它将会丢失。");
        }
        if (both) {
            said.push(`两者一同用于公式时，计入它们的协方差 cov(${wanted[1].symbol}, ${wanted[0].symbol})。`);
        }
        keeping = false;
        say(said.join(""));
    }

    // A quantity of this fit removed elsewhere (间接测量's 删除, another
    // tab, a run named by its symbol in its stead): said, and its symbol
    // goes, so that the fit does not keep it again.
    quantities.listen((all) => {
        if (keeping) {
            return;
        }
        for (const [key, [symbol, what, name]] of kept_symbols) {
            if (!all.some((q) => q.key === key)) {
                kept_symbols.delete(key);
                texts[name].value = "";
                removed += `量 ${symbol}（${what}）已被删除或替换（在下面的间接测量里，或在另一个标签页里）：` +
                           `${what}的符号已清空。`;
                keep_inputs(false);
                update();
            }
        }
    });

    let shown = 0;
    async function update() {
        const number = ++shown;
        await id_known;
        const f = await lab_for(functions, (text) => lines.replaceChildren(copy_line(document, text)));
        if (number !== shown || f === null) {
            return;
        }
        const a = f.line_fit({data: data.value, y_limit: y_limit.value.trim(), round_up: round_up.checked,
                              k: k.value});
        differences.replaceChildren();
        if (data.value.trim() === "") {
            lines.replaceChildren();
            plot.hide();
            keep_quantities(f, {...a, fault: "no data"});
            say("");
            return;
        }
        if (a.fault !== "") {
            lines.replaceChildren(copy_line(document, a.fault));
            plot.hide();
            keep_quantities(f, a);
            return;
        }
        const y_unit = value("y_unit");
        const b_unit = slope_unit();
        const out = [
            `${a.n} 个点；直线 y = a + b·x，最小二乘法`,
            with_unit(`斜率 b = ${a.b_text}`, b_unit),
            with_unit(`截距 a = ${a.a_text}`, y_unit),
            a.r_text === "" ? "相关系数 r 没有定义（所有的 y 都相等）。" : `相关系数 r = ${a.r_text}`,
        ];
        if (a.perfect) {
            out.push("残差的标准差 s = 0：所有的点都在直线上（完全拟合），斜率和截距在双精度下没有不确定度。");
        } else {
            out.push(with_unit(`残差的标准差 s = ${a.s_text}`, y_unit) + `（ν = n − 2 = ${a.nu}）`,
                     with_unit(`u(b) = s/√Sxx = ${a.u_b}`, b_unit),
                     with_unit(`u(a) = u(b)·√(Σx²/n) = ${a.u_a}`, y_unit),
                     with_unit(`cov(a, b) = −x̄·u(b)² = ${a.cov}`,
                               y_unit === "" ? b_unit : b_unit === "" ? y_unit : `${y_unit}·${b_unit}`));
            const unit_b = b_unit === "" ? "" : ` ${b_unit}`;
            out.push(...coverage_lines(a, unit_b, "ν = n − 2"));
            if (a.clause !== "" && !a.expanded_overflows) {
                out.push(with_unit(`截距的扩展不确定度 U(a) = ${a.a_expanded}`, y_unit));
            }
        }
        const named_expression = (expression, name) => {
            const symbol = value(name);
            return symbol !== "" && f.symbol_check({symbol}).why === "" ? expression.replace(/^[ab] =/, `${symbol} =`)
                                                                       : expression;
        };
        if (a.b_expression !== "") {
            out.push(`测量结果 ${with_unit(named_expression(a.b_expression, "b_symbol"), b_unit)}${a.clause}`,
                     `测量结果 ${with_unit(named_expression(a.a_expression, "a_symbol"), y_unit)}${a.clause}`);
        }
        lines.replaceChildren(...out.map((text) => copy_line(document, text)));

        // Successive differences, or why there are none.
        const more = [];
        if (a.y_limit_reading !== no_limit && a.y_limit_reading !== a_limit) {
            more.push(`y 的仪器允差${quoted(y_limit.value.trim())}${reasons[a.y_limit_reading]}：逐差法只计入A类分量。`);
        }
        if (!a.differences) {
            more.push(`逐差法：${a.differences_why}`);
        } else {
            more.push(`逐差法：x 等间距（Δx = ${a.spacing}），${2 * a.diff_k} 个点分成前后两组，δ_i = y_(i+${a.diff_k}) − y_i`,
                      with_unit(`δ̄ = ${a.delta_mean}`, y_unit),
                      with_unit(`u_A(δ̄) = s(δ)/√${a.diff_k} = ${a.u_delta_a}`, y_unit) + `（ν = k − 1 = ${a.diff_k - 1}）`);
            if (a.y_limit_reading === a_limit) {
                more.push(with_unit(`u_B(δ̄) = √2·Δ仪/√3 = ${a.u_delta_b}`, y_unit) +
                          "（每个 δ_i 是两次读数之差，两次读数各有 Δ仪/√3；仪器的误差不因对各 δ_i 取平均而减小，" +
                          "故不除以 √k，取较稳妥的值）");
            }
            more.push(with_unit(`u_C(δ̄) = ${a.u_delta}`, y_unit),
                      with_unit(`逐差法：b = δ̄/(${a.diff_k}·Δx) = ${a.slope}`, b_unit) + "，" +
                      with_unit(`u(b) = ${a.u_slope}`, b_unit));
            if (a.slope_expression !== "") {
                more.push(`逐差法：${with_unit(named_expression(a.slope_expression, "b_symbol"), b_unit)}` +
                          (a.slope_freedom === "" ? "" : `，ν_eff = ${a.slope_freedom}`) + a.slope_clause);
            }
        }
        differences.replaceChildren(...more.map((text) => copy_line(document, text)));

        const label = (symbol, unit, otherwise) => {
            const s = value(symbol) === "" ? otherwise : value(symbol);
            return value(unit) === "" ? s : `${s} / ${value(unit)}`;
        };
        await plot.show(a, {x_label: label("x_symbol", "x_unit", "x"), y_label: label("y_symbol", "y_unit", "y")},
                        functions);
        keep_quantities(f, a);
    }

    for (const input of [data, y_limit, round_up, k, ...Object.values(texts)]) {
        input.addEventListener("input", () => {
            removed = "";
            keep_inputs();
            update();
        });
        input.addEventListener("change", update);
    }
    section.hidden = false;
    return {update};
}
