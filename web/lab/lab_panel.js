// The result as a lab report writes it, under the results of a run that
// ended with finite results: the instrument's limit of error Δ仪 and the
// unit, typed by the student, and whether the uncertainty is rounded up
// (JJF 1059.1 allows it, for safety); then u_A as the program printed it,
// u_B = Δ仪/√3, u_C = √(u_A² + u_B²), u_r = u_C/|x̄| and the result
// x = (x̄ ± u_C), each a line that can be copied (a result in degrees in
// degrees and minutes too); under the unit, what the lab read in it
// (unit_said.js), at once. A run of one value is a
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
// U = 2·u_C, or U = t_0.975(ν_eff)·u_C (JJF 1059.1-2012). What it says is
// lab_lines.js's; here, its fields and what they do.
import { button_of } from "./button.js";
import { copy_line } from "./copy_line.js";
import { coverage_options, kept_coverage } from "./coverage.js";
import { map_field, map_symbol_field } from "../shared/keyboard.js";
import { grubbs_said, kept_said, lines_without, other_quantity, removed_elsewhere, removed_said, result_lines,
         run_quantity, says_kept, shortest_text, symbol_said } from "./lab_lines.js";
import { lab_for } from "../shared/lab_said.js";
import { why_no_result } from "./results.js";
import { say_unit } from "./unit_said.js";

// panel: the section, with its inputs and its list of lines;
// functions(): a promise of the program's functions (wasi_run.js);
// quantities: the named quantities (quantities.js); page: {run_again(lines,
// carried), which runs the program anew on these input lines as the same
// quantity (carried: {settings, removed}); settled(settings), the run's
// settings as they are now}; on_mapped(): a character typed into Δ仪 was
// read as the ASCII it stands for (keyboard.js); contract: the lab's (its
// choices' names).
export function create(document, panel, functions, quantities, page, on_mapped, contract) {
    const p = {
        document, panel, functions, quantities, page, contract, view: elements_of(document, panel, on_mapped, contract),
        results: null,     // the run's: {count, values, mean, uncertainty, mean_text, uncertainty_text}
        texts_of: () => [], // its values as typed (undefined where not known), when asked for
        key: null,         // the run's, for its quantity
        removed: null,     // the value left out of the run before: {index, text}
        shown: 0,          // the updates asked for
        shown_for: null,   // the lab's functions, once the panel has shown
        grubbs_done: false,
    };
    p.update = () => update(p);
    wire(p);
    return {
        // The run under the dialogue for the report (report.js): {key,
        // symbol, unit, limit, texts, lines}, or null when it has no result.
        report: () => report_of(p),

        // A run has ended with these results (null: none): run, its values
        // as typed (texts(): an array, computed when first asked for), its
        // settings ({key} alone for a new quantity;
        // key names its quantity) and the value left out of the run before
        // (removed: {index, text}, or null); the panel shows under them
        // when there is a result to write.
        show: (run_results, run) => show(p, run_results, run),
    };
}

// The panel's fields and lists, the fields made to read what a Chinese
// keyboard types.
function elements_of(document, panel, on_mapped, contract) {
    const field = (id) => panel.querySelector(`#${id}`);
    const view = {
        grubbs: field("grubbs"), limit: field("lab-limit"), unit: field("lab-unit"), unit_note: field("lab-unit-note"),
        round_up: field("lab-up"),
        k: field("lab-k"), symbol: field("lab-symbol"), symbol_note: field("lab-symbol-note"),
        fresh_note: field("lab-fresh"), list: field("lab-lines"),
    };
    map_field(view.limit, on_mapped);
    coverage_options(document, view.k, contract);
    map_symbol_field(view.symbol);
    return view;
}

// Each input updates the panel; the run's quantity removed elsewhere
// (间接测量's 删除, another tab): its symbol and what was said of it go
// too; from another tab, that is said.
function wire(p) {
    const {limit, unit, round_up, k, symbol, symbol_note} = p.view;
    for (const input of [limit, unit, round_up, k, symbol]) {
        input.addEventListener("input", p.update);
        input.addEventListener("change", p.update);
    }
    p.quantities.listen((all, from_another_tab) => {
        if (p.results !== null && says_kept(symbol_note.textContent) && !all.some((q) => q.key === p.key)) {
            const name = symbol.value.trim();
            symbol.value = "";
            say_of_symbol(p, "");
            p.update().then(() => from_another_tab && say_of_symbol(p, removed_elsewhere(name)));
        }
    });
}

// The inputs as typed (trimmed: white space alone, of any kind, is none).
function typed_of(p) {
    const {limit, unit, round_up, k} = p.view;
    return {limit: limit.value.trim(), unit: unit.value.trim(), k: k.value, round_up: round_up.checked};
}

// The run's settings as they are now.
function settings(p) {
    const {limit, unit, round_up, k, symbol} = p.view;
    return {key: p.key, limit: limit.value, unit: unit.value, round_up: round_up.checked, k: k.value,
            symbol: symbol.value};
}

// Said of the symbol: text, and, when there is one, a button
// ([label, action]).
// (What is said again stays as it is: a button about to be clicked
// must not be replaced as the symbol's field loses the focus to it.)
function say_of_symbol(p, text, button = null) {
    const note = p.view.symbol_note;
    const said = `${text}|${button?.[0] ?? ""}`;
    if (note.dataset.said === said) {
        const made = note.querySelector("button");
        if (made !== null) {
            made.onclick = button[1];
        }
        return;
    }
    note.dataset.said = said;
    note.replaceChildren(text);
    if (button !== null) {
        note.append(" ", button_of(p.document, ...button));
    }
    note.hidden = text === "";
}

// Value i (from 0) as typed, or as its shortest decimal where that is
// not known.
function typed(p, f, i) {
    const text = p.texts_of()[i];
    return text !== undefined ? text : shortest_text(f.shortest_labels({v: p.results.values[i]}));
}

// The run's quantity, kept under its symbol when it has one and the
// inputs give it an uncertainty; otherwise not kept.
function name_quantity(p, f, a, lines) {
    const {quantities} = p;
    const name = p.view.symbol.value.trim();
    const other = name === "" ? undefined : other_quantity(quantities.all(), name, p.key);
    const said = symbol_said({name, why: name === "" ? "" : f.symbol_check({symbol: name}).why,
                              measurable: !a.u_c_overflows && Number.isFinite(a.u_c_value), other});
    if (!said.keep) {
        say_of_symbol(p, said.text, said.button === null ? null : [said.button, () => {
            quantities.remove(other.key);
            p.update();
        }]);
        quantities.remove(p.key);
        return;
    }
    const values = Array.from(p.results.values);
    const stored = quantities.keep(run_quantity({key: p.key, name, results: p.results,
                                                 texts: values.map((_, i) => typed(p, f, i)), typed: typed_of(p), a,
                                                 lines}));
    say_of_symbol(p, kept_said(name, stored));
}

// Grubbs' test on the run's values; with an outlier, a button that runs
// the program again without it, fed as a kept run is fed.
function show_grubbs(p, f) {
    const {results, view} = p;
    const test = f.grubbs({values: results.values, mean: results.mean});
    const said = grubbs_said(test, results.count);
    if (said === null) {
        view.grubbs.replaceChildren(); // (no memory for a test of so many values)
        return;
    }
    const line = p.document.createElement("p");
    line.textContent = said.text;
    if (said.again !== null) {
        line.append(" ", button_of(p.document, said.again, () => {
            const texts = Array.from({length: results.count}, (_, i) => typed(p, f, i));
            p.page.run_again(lines_without(texts, test.index),
                             {settings: settings(p), removed: {index: test.index, text: texts[test.index - 1]}});
        }));
    }
    view.grubbs.replaceChildren(line);
}

// The panel as the inputs are now, once the lab is there (and Grubbs'
// test once for each run).
async function update(p) {
    const number = ++p.shown;
    if (p.results === null) {
        return;
    }
    const {document, view} = p;
    const f = await lab_for(p.functions, (text) => view.list.replaceChildren(copy_line(document, text)));
    if (number !== p.shown || p.results === null || f === null) {
        return; // a later update, the panel gone, or no lab
    }
    p.shown_for = f;
    if (!p.grubbs_done) {
        p.grubbs_done = true;
        show_grubbs(p, f);
        if (p.removed !== null) {
            const line = document.createElement("p");
            line.textContent = removed_said(p.removed, p.results.count);
            view.grubbs.prepend(line);
        }
    }
    const typed_now = typed_of(p);
    say_unit(view.unit_note, f, typed_now.unit);
    const a = f.lab_result({mean: p.results.mean, u_type_a: p.results.uncertainty, count: p.results.count,
                            limit: typed_now.limit, round_up: typed_now.round_up, k: typed_now.k,
                            unit: typed_now.unit});
    const lines = result_lines(a, p.results, {...typed_now, name: result_name(p, f)}, p.contract);
    view.list.replaceChildren(...lines.map((text) => copy_line(document, text)));
    name_quantity(p, f, a, lines);
    p.page.settled(settings(p));
}

// The symbol that names the result: the run's symbol, where the lab takes
// it and no other quantity has it; else "".
function result_name(p, f) {
    const name = p.view.symbol.value.trim();
    const named_so = name !== "" && f.symbol_check({symbol: name}).why === "" &&
                     other_quantity(p.quantities.all(), name, p.key) === undefined;
    return named_so ? name : "";
}

function report_of(p) {
    const {results, shown_for, view} = p;
    if (results === null || shown_for === null) {
        return null;
    }
    return {key: p.key, symbol: view.symbol.value.trim(), unit: view.unit.value.trim(), limit: view.limit.value.trim(),
            texts: Array.from(results.values, (_, i) => typed(p, shown_for, i)),
            lines: Array.from(view.list.querySelectorAll("li > span"), (line) => line.textContent)};
}

async function show(p, run_results, run) {
    const {view, contract} = p;
    p.results = run !== null && why_no_result(run_results, {once: true}) === null ? run_results : null;
    ({texts: p.texts_of, removed: p.removed} = run ?? {texts: () => [], removed: null});
    const kept = run?.settings ?? {key: null};
    p.key = kept.key;
    p.panel.hidden = p.results === null;
    view.list.replaceChildren();
    view.grubbs.replaceChildren();
    p.grubbs_done = false;
    view.limit.value = kept.limit ?? "";
    view.unit.value = kept.unit ?? "";
    view.round_up.checked = kept.round_up ?? false;
    view.k.value = kept_coverage(contract, kept.k);
    view.symbol.value = kept.symbol ?? "";
    view.fresh_note.hidden = kept.limit !== undefined;
    say_of_symbol(p, "");
    if (p.results !== null) {
        await update(p);
    }
}
