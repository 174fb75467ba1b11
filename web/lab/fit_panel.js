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
// The model (模型) may be another: the line through the origin, a
// polynomial of the degree typed (次数), a formula with its starting values
// (拟合公式, 初值); and the points weighted (权重) by each one's u(y), a third
// number on its line, or by u(x) and u(y), York's line. Those fits are the
// lab's model_fit: each parameter with its u and result, s or χ² with its
// test, the correlations, the fitted curve in the plot.
//
// The slope and the intercept, given symbols (斜率的符号, 截距的符号), are
// kept as quantities for indirect measurement (quantities.js), each with
// its u and ν = n − 2, and, when both are, with their covariance, which a
// formula that uses both takes into u_C. Another model's parameters are
// kept as one fit's group (fit_group, fit_index and their row of the
// covariance matrix, ν = n − p): the straight ones under the symbols typed,
// a polynomial's and a formula's under their own, while 参数保存为量 is
// ticked. What the panel says is fit_lines.js's and model_lines.js's;
// here, its fields and what they do.
import { copy_line } from "./copy_line.js";
import { coverage_options } from "./coverage.js";
import { create as create_fit_picture } from "./fit_picture.js";
import { axis_label, axis_unit_text, both_kept, difference_lines, fit_lines, fit_parts, part_kept, part_quantity, part_refused,
         part_removed, unsaved_inputs } from "./fit_lines.js";
import { degree_of, fields_used, group_kept, line_fit_path, model_choices, model_equation, model_lines, model_note,
         model_part_kept, model_part_refused, model_parts, model_quantity, parameter_removed,
         weight_choices } from "./model_lines.js";
import { map_field, map_symbol_field } from "../shared/keyboard.js";
import { lab_for } from "../shared/lab_said.js";
import { named } from "./lab_module.js";
import { panel_inputs } from "./panel_inputs.js";
import { unit_said_text } from "./unit_said.js";
import { tab_id } from "../shared/storage.js";

// The inputs, the tab's own (storage.js), with the id of the tab's fit,
// which names its quantities (fit.ID.b, fit.ID.a: another tab's fit keeps
// its own); an earlier version named them fit-b and fit-a.
const storage_key = "typea.fit";
// (A Chinese keyboard's comma and 、 between x and y read as the comma.)
const data_marks = new Map([["，", ","], ["、", ","]]);
// (And its parentheses and equals sign in the formula and its starting
// values.)
const formula_marks = new Map([["（", "("], ["）", ")"], ["＝", "="]]);

// section: the section, with its fields, its lists of lines and the
// plot's section; functions(): a promise of the program's functions;
// quantities: the named quantities (quantities.js); on_mapped(): a
// character typed was read as the ASCII it stands for (keyboard.js);
// contract: the lab's (its choices' names).
export function create(document, window, section, functions, quantities, on_mapped, contract) {
    const view = elements_of(document, section, on_mapped, contract);
    const p = {
        document, functions, quantities, contract, view,
        inputs: panel_inputs(window, storage_key, {texts: {data: view.data, y_limit: view.y_limit, ...view.texts,
                                                           ...view.model_texts},
                                                   round_up: view.round_up, k: view.k}, contract),
        id: null,
        inputs_kept: true, // (whether the storage took the inputs last written)
        said: "",          // what is said of the quantities
        removed: "",       // what is said of one removed elsewhere, until the next input
        kept_symbols: new Map(), // key -> [symbol, what, name] of those this fit keeps now
        keeping: false,
        shown: 0,          // the updates asked for
    };
    p.id = typeof p.inputs.kept.id === "string" ? p.inputs.kept.id : null;
    chosen_or_first(view.model_texts.model);
    chosen_or_first(view.model_texts.weights);
    view.keep.checked = p.inputs.kept.keep !== false;
    show_fields(p);
    p.id_known = known_id(p, window);
    p.update = () => update(p);
    wire(p);
    section.hidden = false;
    return {update: p.update};
}

// The panel's fields, lists and picture, the fields made to read what a
// Chinese keyboard types.
function elements_of(document, section, on_mapped, contract) {
    const field = (id) => section.querySelector(`#${id}`);
    const view = {
        data: field("fit-data"), y_limit: field("fit-y-limit"),
        texts: {x_symbol: field("fit-x-symbol"), x_unit: field("fit-x-unit"), y_symbol: field("fit-y-symbol"),
                y_unit: field("fit-y-unit"), b_symbol: field("fit-b-symbol"), a_symbol: field("fit-a-symbol")},
        model_texts: {model: field("fit-model"), weights: field("fit-weights"), degree: field("fit-degree"),
                      formula: field("fit-formula"), starts: field("fit-starts")},
        labels: {degree: field("fit-degree-label"), formula: field("fit-formula-label"),
                 starts: field("fit-starts-label"), y_limit: field("fit-y-limit-label"),
                 b_symbol: field("fit-b-symbol-label"), a_symbol: field("fit-a-symbol-label"),
                 keep: field("fit-keep-label")},
        keep: field("fit-keep"), model_note: field("fit-model-note"),
        x_unit_note: field("fit-x-unit-note"), y_unit_note: field("fit-y-unit-note"),
        round_up: field("fit-up"), k: field("fit-k"), lines: field("fit-lines"),
        differences: field("fit-differences"), note: field("fit-note"),
        plot: create_fit_picture(document, field("fit-picture")),
    };
    map_field(view.data, on_mapped, data_marks);
    map_field(view.y_limit, on_mapped);
    map_field(view.model_texts.degree, on_mapped);
    map_field(view.model_texts.formula, on_mapped, formula_marks);
    map_field(view.model_texts.starts, on_mapped, formula_marks);
    for (const name of ["b_symbol", "a_symbol", "x_symbol", "y_symbol"]) {
        map_symbol_field(view.texts[name]);
    }
    coverage_options(document, view.k, contract);
    options_of(document, view.model_texts.model, contract, "model_kind", model_choices);
    options_of(document, view.model_texts.weights, contract, "weighting", weight_choices);
    return view;
}

// A select's options: choices [name, text], their names the lab's (its
// contract's choice).
function options_of(document, select, contract, choice, choices) {
    select.replaceChildren(...choices.map(([name, text]) => {
        const option = document.createElement("option");
        option.value = named(contract, choice, name);
        option.textContent = text;
        return option;
    }));
}

// A select left with no choice (nothing kept, or a name that is none of
// its options): its first.
function chosen_or_first(select) {
    if (select.selectedIndex < 0) {
        select.selectedIndex = 0;
    }
}

// The fields the model chosen uses shown, the others hidden; what is said
// of the weights.
function show_fields(p) {
    const {view} = p;
    const used = fields_used(typed_of(p));
    for (const [name, label] of Object.entries(view.labels)) {
        label.hidden = !used[name];
    }
    const note = model_note(typed_of(p));
    view.model_note.textContent = note;
    view.model_note.hidden = note === "";
}

// The tab's id for its fit, once known: inputs left without one have their
// quantities named again by it, and are kept again with it.
function known_id(p, window) {
    const {left} = p.inputs;
    return tab_id(window, "typea.fit.", left).then(({id: known, fresh}) => {
        const changed = known !== p.id;
        p.id = known;
        if (fresh && left.value !== null) {
            p.quantities.rekey("fit-b", quantity_key(p, "b"));
            p.quantities.rekey("fit-a", quantity_key(p, "a"));
        }
        if (changed && left.value !== null) {
            keep_inputs(p, false); // (the tab's own copy, with its id)
        }
    });
}

const quantity_key = (p, part) => `fit.${p.id}.${part}`;
// (Another model's parameters: the straight ones under the line's own
// keys, the others by their place.)
const parameter_key = (p, typed) => (index, symbol) =>
    quantity_key(p, typed.model !== "line" && typed.model !== "origin" ? `p${index}` : symbol);

// The inputs kept (typed: by the student, not only copied); a refusal of
// the storage, or its end, said.
function keep_inputs(p, typed = true) {
    if (p.inputs_kept !== (p.inputs_kept = p.inputs.write({id: p.id, keep: p.view.keep.checked}, typed))) {
        show_note(p);
    }
}

// Each input keeps the inputs and updates the panel; a quantity of this
// fit removed elsewhere (间接测量's 删除, another tab, a run named by its
// symbol in its stead): said, and its symbol goes, so that the fit does not
// keep it again.
function wire(p) {
    const {view} = p;
    for (const input of [view.data, view.y_limit, view.round_up, view.k, view.keep, ...Object.values(view.texts),
                         ...Object.values(view.model_texts)]) {
        input.addEventListener("input", () => {
            p.removed = "";
            keep_inputs(p);
            show_fields(p);
            p.update();
        });
        input.addEventListener("change", p.update);
    }
    p.quantities.listen((all) => {
        if (p.keeping) {
            return;
        }
        for (const [key, [symbol, what, name]] of p.kept_symbols) {
            if (!all.some((q) => q.key === key)) {
                p.kept_symbols.delete(key);
                if (name === "keep") {
                    view.keep.checked = false;
                    p.removed += parameter_removed(symbol);
                } else {
                    view.texts[name].value = "";
                    p.removed += part_removed(symbol, what);
                }
                keep_inputs(p, false);
                p.update();
            }
        }
    });
}

// What is said of the quantities, of one removed elsewhere, of inputs the
// storage refused.
function show_note(p) {
    const text = p.said + p.removed + (p.inputs_kept ? "" : unsaved_inputs);
    p.view.note.textContent = text;
    p.view.note.hidden = text === "";
}

function say(p, text) {
    p.said = text;
    show_note(p);
}

// The inputs as typed, trimmed: {x_symbol, …, a_symbol, model, weights,
// degree, formula, starts, keep}.
const typed_of = (p) =>
    ({...Object.fromEntries(Object.entries({...p.view.texts, ...p.view.model_texts})
                                .map(([name, input]) => [name, input.value.trim()])),
      keep: p.view.keep.checked});

// A symbol as typed where the lab takes it, else "".
const valid_symbol = (f, symbol) => (symbol !== "" && f.symbol_check({symbol}).why === "" ? symbol : "");

// The slope and the intercept kept as quantities under their symbols
// (their own keys), or taken away; what is said of them.
function keep_quantities(p, f, a) {
    const {quantities} = p;
    p.keeping = true;
    p.kept_symbols.clear();
    const said = [];
    const wanted = [];
    for (const part of fit_parts(a, typed_of(p), {b: quantity_key(p, "b"), a: quantity_key(p, "a")})) {
        const why = part.symbol === "" ? "" : f.symbol_check({symbol: part.symbol}).why;
        const refused = part_refused(part, a, why, quantities.all());
        if (refused === null) {
            wanted.push(part);
            continue;
        }
        if (refused !== "") {
            said.push(refused);
        }
        quantities.remove(part.key);
    }
    remove_others(p, wanted);
    for (const part of wanted) {
        const stored = quantities.keep(part_quantity(part, a, wanted.length === 2 ? wanted.find((q) => q !== part)
                                                                                  : null));
        p.kept_symbols.set(part.key, [part.symbol, part.what, part.name]);
        said.push(part_kept(part, stored));
    }
    if (wanted.length === 2) {
        said.push(both_kept(wanted));
    }
    p.keeping = false;
    say(p, said.join(""));
}

// This fit's quantities that are none of those wanted now (an earlier
// model's parameters) taken away.
function remove_others(p, wanted) {
    const mine = `fit.${p.id}.`;
    for (const q of p.quantities.all()) {
        if (q.key.startsWith(mine) && !wanted.some((part) => part.key === q.key)) {
            p.quantities.remove(q.key);
        }
    }
}

// Another model's parameters kept as quantities of one group (the fit's
// key), or taken away; what is said of them. a: model_fit's answer (a
// fault "no data" where there are none).
function keep_parameters(p, f, a, typed, units) {
    const {quantities} = p;
    p.keeping = true;
    p.kept_symbols.clear();
    const said = [];
    const wanted = [];
    const parts = a.fault === "" ? model_parts(a, typed, units, parameter_key(p, typed)) : [];
    for (const part of parts) {
        const why = part.symbol === "" ? "" : f.symbol_check({symbol: part.symbol}).why;
        const refused = model_part_refused(part, why, quantities.all());
        if (refused === null) {
            wanted.push(part);
        } else if (refused !== "") {
            said.push(refused);
        }
    }
    remove_others(p, wanted);
    for (const part of wanted) {
        const stored = quantities.keep(model_quantity(part, a, quantity_key(p, "fit")));
        p.kept_symbols.set(part.key, [part.symbol, part.what, part.name]);
        said.push(model_part_kept(part, stored));
    }
    if (wanted.length > 1) {
        said.push(group_kept(wanted));
    }
    p.keeping = false;
    say(p, said.join(""));
}

// The slope's unit, y's over x's as the lab writes it (line_fit's, asked of
// three points: every line has it).
const slope_unit_of = (f, typed) => f.line_fit({data: "0 0\n1 1\n2 2", y_limit: "", round_up: false, k: "standard",
                                                x_unit: typed.x_unit, y_unit: typed.y_unit}).slope_unit;

// What the lab reads in x's or y's unit (axis), under its field.
function say_axis_unit(note, f, axis, unit) {
    const text = axis_unit_text(axis, unit_said_text(f.unit_said({unit})));
    if (note.textContent !== text) {
        note.textContent = text;
    }
    note.hidden = text === "";
}

// The panel as the inputs are now, once the tab's id and the lab are there.
async function update(p) {
    const {document, view} = p;
    const number = ++p.shown;
    await p.id_known;
    const f = await lab_for(p.functions, (text) => view.lines.replaceChildren(copy_line(document, text)));
    if (number !== p.shown || f === null) {
        return;
    }
    const typed = typed_of(p);
    say_axis_unit(view.x_unit_note, f, "x", typed.x_unit);
    say_axis_unit(view.y_unit_note, f, "y", typed.y_unit);
    if (!line_fit_path(typed)) {
        await update_model(p, f, typed);
        return;
    }
    const a = f.line_fit({data: view.data.value, y_limit: view.y_limit.value.trim(), round_up: view.round_up.checked,
                          k: view.k.value, x_unit: typed.x_unit, y_unit: typed.y_unit});
    view.differences.replaceChildren();
    if (view.data.value.trim() === "") {
        view.lines.replaceChildren();
        view.plot.hide();
        keep_quantities(p, f, {...a, fault: "no data"});
        say(p, "");
        return;
    }
    if (a.fault !== "") {
        view.lines.replaceChildren(copy_line(document, a.fault));
        view.plot.hide();
        keep_quantities(p, f, a);
        return;
    }
    const shown = {y_unit: typed.y_unit, b_unit: a.slope_unit,
                   b_name: valid_symbol(f, typed.b_symbol), a_name: valid_symbol(f, typed.a_symbol),
                   y_limit: view.y_limit.value.trim()};
    view.lines.replaceChildren(...fit_lines(a, shown).map((text) => copy_line(document, text)));
    const more = difference_lines(a, shown, p.contract);
    view.differences.replaceChildren(...more.map((text) => copy_line(document, text)));
    await view.plot.show(a, {x_label: axis_label(typed.x_symbol, typed.x_unit, "x"),
                             y_label: axis_label(typed.y_symbol, typed.y_unit, "y")}, p.functions);
    keep_quantities(p, f, a);
}

// The panel for another model than the line unweighted: the lab's
// model_fit, its lines, its picture, its parameters kept.
async function update_model(p, f, typed) {
    const {document, view} = p;
    view.differences.replaceChildren();
    const units = {x: typed.x_unit, y: typed.y_unit, b: slope_unit_of(f, typed)};
    if (view.data.value.trim() === "") {
        view.lines.replaceChildren();
        view.plot.hide();
        keep_parameters(p, f, {fault: "no data"}, typed, units);
        say(p, "");
        return;
    }
    const a = f.model_fit({data: view.data.value, model: typed.model, degree: degree_of(typed.degree),
                           formula: typed.formula, starts: typed.starts, weights: typed.weights,
                           round_up: view.round_up.checked, k: view.k.value});
    const shown = {...typed, b_name: valid_symbol(f, typed.b_symbol), a_name: valid_symbol(f, typed.a_symbol)};
    view.lines.replaceChildren(...model_lines(a, shown, units).map((text) => copy_line(document, text)));
    // (Kept before the picture is drawn: a later update may come while
    // it is, and its parameters are those to keep.)
    keep_parameters(p, f, a, typed, units);
    if (a.fault !== "") {
        view.plot.hide();
        return;
    }
    await view.plot.show_model(a, {x_label: axis_label(typed.x_symbol, typed.x_unit, "x"),
                                   y_label: axis_label(typed.y_symbol, typed.y_unit, a.name),
                                   equation: model_equation(a, typed)}, p.functions);
}
