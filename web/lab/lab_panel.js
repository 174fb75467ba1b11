// The result as a lab report writes it, under the results of a run that
// ended with finite results: the instrument's limit of error Δ仪 and the
// unit, typed by the student, and whether the uncertainty is rounded up
// (JJF 1059.1 allows it, for safety); then u_A as the program printed it,
// u_B = Δ仪/√3, u_C = √(u_A² + u_B²), u_r = u_C/|x̄| and the result
// x = (x̄ ± u_C), each a line that can be copied. A run of one value is a
// quantity measured once: its u is u_B alone, and there is a result once
// Δ仪 is given. Every number in it is the program's own: its C++ code
// computes and writes them (lab_result, the same in every build); the page
// writes no number.
//
// These settings (Δ仪, unit, rounding, k, symbol) are the run's own: a new
// run starts with them empty, and says so; a run fed again as the same
// quantity (its outlier left out, the tab reloaded) gets them back.
//
// A symbol (符号) names the run's quantity for indirect measurement, and the
// result line: it is kept (quantities.js) with its values as typed, Δ仪,
// unit, mean and u_C while the panel's inputs give it a result; cleared,
// the quantity goes. A symbol another quantity has is refused, with the
// choice to replace that one.
//
// Before all that, the series is checked for one outlier by Grubbs' test
// (GB/T 4883-2008, significance 0.05) when it has three values or more; an
// outlier is named, with a button that runs the program again on the other
// values. The coverage factor (包含因子) gives the result with u_C (k = 1),
// U = 2·u_C, or U = t_0.975(ν_eff)·u_C (JJF 1059.1-2012).
import { copy_line } from "./copy_line.js";
import { coverage_lines, coverage_options } from "./coverage.js";
import { map_field, map_symbol_field, one_symbol, quoted } from "../shared/keyboard.js";
import { named } from "./lab_module.js";
import { lab_for } from "../shared/lab_said.js";
import { why_no_result } from "./results.js";

// panel: the section, with its inputs and its list of lines;
// functions(): a promise of the program's functions (wasi_run.js);
// quantities: the named quantities (quantities.js); page: {run_again(lines,
// carried), which runs the program anew on these input lines as the same
// quantity (carried: {settings, removed}); settled(settings), the run's
// settings as they are now}; on_mapped(): a character typed into Δ仪 was
// read as the ASCII it stands for (keyboard.js); contract: the lab's (its
// choices' names).
export function create(document, panel, functions, quantities, page, on_mapped, contract) {
    // Why the limit of error cannot be used, by how the lab read it.
    const reasons = Object.fromEntries([
        [named(contract, "limit_reading", "not_a_number"), "不是一个数"],
        [named(contract, "limit_reading", "negative"), "是负数（允差应不小于零）"],
        [named(contract, "limit_reading", "not_finite"), "超出了双精度的范围"],
    ]);
    const [no_limit, a_limit] = named(contract, "limit_reading", "none", "number");
    const grubbs = panel.querySelector("#grubbs");
    const limit = panel.querySelector("#lab-limit");
    map_field(limit, on_mapped);
    const unit = panel.querySelector("#lab-unit");
    const round_up = panel.querySelector("#lab-up");
    const k = panel.querySelector("#lab-k");
    coverage_options(document, k, contract);
    const symbol = panel.querySelector("#lab-symbol");
    map_symbol_field(symbol);
    const symbol_note = panel.querySelector("#lab-symbol-note");
    const fresh_note = panel.querySelector("#lab-fresh");
    const list = panel.querySelector("#lab-lines");
    let results = null; // the run's: {count, values, mean, uncertainty, mean_text, uncertainty_text}
    let texts_of = () => []; // its values as typed (undefined where not known), when asked for
    let key = null;     // the run's, for its quantity
    let removed = null; // the value left out of the run before: {index, text}

    // The run's settings as they are now.
    const settings = () => ({key, limit: limit.value, unit: unit.value, round_up: round_up.checked, k: k.value,
                             symbol: symbol.value});

    // Said of the symbol: text, and, when there is one, a button
    // ([label, action]).
    // (What is said again stays as it is: a button about to be clicked
    // must not be replaced as the symbol's field loses the focus to it.)
    function say_of_symbol(text, button = null) {
        const said = `${text}|${button?.[0] ?? ""}`;
        if (symbol_note.dataset.said === said) {
            const made = symbol_note.querySelector("button");
            if (made !== null) {
                made.onclick = button[1];
            }
            return;
        }
        symbol_note.dataset.said = said;
        symbol_note.replaceChildren(text);
        if (button !== null) {
            const made = document.createElement("button");
            made.type = "button";
            [made.textContent, made.onclick] = button;
            symbol_note.append(" ", made);
        }
        symbol_note.hidden = text === "";
    }

    // Value i (from 0) as typed, or as its shortest decimal where that is
    // not known.
    const typed = (f, i) => {
        const texts = texts_of();
        if (texts[i] !== undefined) {
            return texts[i];
        }
        const {plain, exponent} = f.shortest_labels({v: results.values[i]});
        return plain.length <= exponent.length ? plain : exponent;
    };

    // The run's quantity, kept under its symbol when it has one and the
    // inputs give it an uncertainty; otherwise not kept.
    function name_quantity(f, a) {
        const name = symbol.value.trim();
        if (name === "") {
            say_of_symbol("");
            quantities.remove(key);
            return;
        }
        const why = f.symbol_check({symbol: name}).why;
        const measurable = !a.u_c_overflows && Number.isFinite(a.u_c_value);
        if (why !== "" || !measurable) {
            say_of_symbol(why !== "" ? why : "填写仪器允差 Δ仪 后，这个量才有不确定度，才能用于间接测量。");
            quantities.remove(key);
            return;
        }
        const other = quantities.all().find((q) => one_symbol(q.symbol) === one_symbol(name) && q.key !== key);
        if (other !== undefined) {
            say_of_symbol(`符号 ${name} 已是另一个量的符号（${name} = ${other.mean_text}` +
                          `${other.unit === "" ? "" : ` ${other.unit}`}，${other.count} 次测量）：请换一个符号。`,
                          [`或者用这次测量替换量 ${name}`, () => {
                              quantities.remove(other.key);
                              update();
                          }]);
            quantities.remove(key);
            return;
        }
        const u = unit.value.trim();
        const values = Array.from(results.values);
        const stored = quantities.keep({
            key, symbol: name, count: results.count, values, texts: values.map((_, i) => typed(f, i)),
            limit: limit.value.trim(), unit: u, mean: results.mean, mean_text: results.mean_text,
            u_a: results.uncertainty, u: a.u_c_value, u_text: a.u_c, k: k.value, round_up: round_up.checked,
            lines: Array.from(list.querySelectorAll("li > span"), (line) => line.textContent),
        });
        say_of_symbol(stored ? `已保存为量 ${name}，可用于下面的间接测量。`
                             : `量 ${name} 可用于下面的间接测量，但此浏览器没能保存它（存储空间已满，或不允许本页保存）：` +
                                   "重新载入页面后它将会丢失。");
    }

    // Grubbs' test on the run's values; with an outlier, a button that runs
    // the program again without it, fed as a kept run is fed.
    function show_grubbs(f) {
        const n = results.count;
        const test = f.grubbs({values: results.values, mean: results.mean});
        if (test === null) {
            grubbs.replaceChildren();  // (no memory for a test of so many values)
            return;
        }
        const line = document.createElement("p");
        const head = "格拉布斯检验（GB/T 4883，显著性水平 0.05）：";
        if (!test.applies) {
            line.textContent = `${head}至少要有三个测量值才能检验。`;
            grubbs.replaceChildren(line);
            return;
        }
        if (!test.outlier) {
            line.textContent = `${head}G = ${test.g} ≤ G_crit(${n}) = ${test.g_crit}：没有发现异常值。`;
            grubbs.replaceChildren(line);
            return;
        }
        line.textContent = `${head}G = ${test.g} > G_crit(${n}) = ${test.g_crit}：第 ${test.index} 个值 ` +
                           `${test.value} 是异常值。`;
        const again = document.createElement("button");
        again.type = "button";
        again.textContent = `剔除第${test.index}个值，重新计算`;
        again.onclick = () => {
            const others = [];
            for (let i = 0; i < n; ++i) {
                if (i !== test.index - 1) {
                    others.push(`${typed(f, i)}\n`);
                }
            }
            page.run_again([`${n - 1}\n`, ...others],
                           {settings: settings(), removed: {index: test.index, text: typed(f, test.index - 1)}});
        };
        line.append(" ", again);
        grubbs.replaceChildren(line);
    }

    let shown = 0;
    let shown_for = null; // the lab's functions, once the panel has shown
    let grubbs_done = false;
    async function update() {
        const number = ++shown;
        if (results === null) {
            return;
        }
        const f = await lab_for(functions, (text) => list.replaceChildren(copy_line(document, text)));
        if (number !== shown || results === null || f === null) {
            return; // a later update, the panel gone, or no lab
        }
        shown_for = f;
        if (!grubbs_done) {
            grubbs_done = true; // (once for each run)
            show_grubbs(f);
            if (removed !== null) {
                const line = document.createElement("p");
                line.textContent = `已剔除第 ${removed.index} 个值 ${removed.text}（格拉布斯检验判定的异常值）：` +
                                   `下面是其余 ${results.count} 个值的结果。`;
                grubbs.prepend(line);
            }
        }
        // (White space alone, of any kind, is no limit.)
        const limit_text = limit.value.trim();
        const a = f.lab_result({mean: results.mean, u_a: results.uncertainty, count: results.count,
                                limit: limit_text, round_up: round_up.checked, k: k.value});
        const u = unit.value.trim() === "" ? "" : ` ${unit.value.trim()}`;
        const lines = [];
        if (a.measured_once) {
            lines.push("只测量了一次：A类不确定度没有定义，不确定度只有B类分量 u_B = Δ仪/√3。");
        } else if (a.u_a === results.uncertainty_text) {
            lines.push(`A类不确定度 u_A = ${results.uncertainty_text}${u}（程序所印）`);
        } else {
            lines.push(`A类不确定度 u_A = ${a.u_a}${u}（程序所印：${results.uncertainty_text}）`);
        }
        if (a.reading !== no_limit && a.reading !== a_limit) {
            lines.push(`仪器允差${quoted(limit_text)}${reasons[a.reading]}` +
                       (a.measured_once ? "。" : "：下面只计入A类分量。"));
        }
        if (a.reading === a_limit) {
            // (Δ as typed: the student's own figures.)
            lines.push(`仪器允差 Δ仪 = ${limit_text}${u}`, `B类不确定度 u_B = Δ仪/√3 = ${a.u_b}${u}`);
        }
        if (a.measured_once && a.reading !== a_limit) {
            lines.push("填写仪器允差 Δ仪，才有这次测量的不确定度和测量结果。");
        } else if (a.u_c_overflows) {
            lines.push("合成不确定度 u_C 超出了双精度的范围：没有测量结果的表达式。");
        } else {
            lines.push(a.measured_once ? `合成不确定度 u_C = u_B = ${a.u_c}${u}`
                       : a.reading === a_limit ? `合成不确定度 u_C = √(u_A² + u_B²) = ${a.u_c}${u}`
                       : `合成不确定度 u_C = u_A = ${a.u_c}${u}（没有仪器允差：只计入A类分量）`);
            lines.push(a.relative === "" ? "相对不确定度 u_r：平均值为零，u_r 没有定义。"
                                         : `相对不确定度 u_r = u_C/|x̄| = ${a.relative}%`);
            if (!a.u_c_zero) {
                lines.push(...coverage_lines(a, u, a.measured_once ? "只有B类分量，ν_eff = ∞"
                                                                   : "韦尔奇–萨特思韦特公式，ν_A = n − 1，ν_B = ∞"));
            }
            if (a.expression !== "") {
                // (Named by the quantity's symbol, once it has one.)
                const name = symbol.value.trim();
                const named_so = name !== "" && f.symbol_check({symbol: name}).why === "" &&
                                 !quantities.all().some((q) => one_symbol(q.symbol) === one_symbol(name) &&
                                                              q.key !== key);
                const expression = named_so ? a.expression.replace(/^x =/, `${name} =`) : a.expression;
                lines.push(`测量结果 ${expression}${u}${a.clause}`);
            }
            if (a.u_c_zero) {
                lines.push("不确定度在双精度下为零：结果是程序所印的平均值。");
            }
        }
        list.replaceChildren(...lines.map((text) => copy_line(document, text)));
        name_quantity(f, a);
        page.settled(settings());
    }

    for (const input of [limit, unit, round_up, k, symbol]) {
        input.addEventListener("input", update);
        input.addEventListener("change", update);
    }

    // The run's quantity removed elsewhere (间接测量's 删除, another tab):
    // its symbol and what was said of it go too; from another tab, that is
    // said.
    quantities.listen((all, from_another_tab) => {
        if (results !== null && /^(已保存为量|量 \S+ 可用于)/.test(symbol_note.textContent) &&
            !all.some((q) => q.key === key)) {
            const name = symbol.value.trim();
            symbol.value = "";
            say_of_symbol("");
            update().then(() => from_another_tab && say_of_symbol(`量 ${name} 已在另一个标签页里被删除或替换：符号已清空。`));
        }
    });

    return {
        // The run under the dialogue for the report (report.js): {key,
        // symbol, unit, limit, texts, lines}, or null when it has no result.
        report() {
            if (results === null || shown_for === null) {
                return null;
            }
            return {key, symbol: symbol.value.trim(), unit: unit.value.trim(), limit: limit.value.trim(),
                    texts: Array.from(results.values, (_, i) => typed(shown_for, i)),
                    lines: Array.from(list.querySelectorAll("li > span"), (line) => line.textContent)};
        },

        // A run has ended with these results (null: none): run, its values
        // as typed (texts(): an array, computed when first asked for), its
        // settings ({key} alone for a new quantity;
        // key names its quantity) and the value left out of the run before
        // (removed: {index, text}, or null); the panel shows under them
        // when there is a result to write.
        async show(run_results, run) {
            results = run !== null && why_no_result(run_results, {once: true}) === null ? run_results : null;
            ({texts: texts_of, removed} = run ?? {texts: () => [], removed: null});
            const kept = run?.settings ?? {key: null};
            key = kept.key;
            panel.hidden = results === null;
            list.replaceChildren();
            grubbs.replaceChildren();
            grubbs_done = false;
            limit.value = kept.limit ?? "";
            unit.value = kept.unit ?? "";
            round_up.checked = kept.round_up ?? false;
            k.value = contract.choices.coverage.includes(kept.k) ? kept.k : named(contract, "coverage", "standard");
            symbol.value = kept.symbol ?? "";
            fresh_note.hidden = kept.limit !== undefined;
            say_of_symbol("");
            if (results !== null) {
                await update();
            }
        },
    };
}
