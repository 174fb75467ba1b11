// Indirect measurement (间接测量): the quantities the student has named,
// each removable, and a formula over them with its unit; the program's C++
// evaluates it at the means, its sensitivity coefficients exactly (dual
// numbers), the budget of contributions, u_C = √Σ(c_i·u_i)², E and the
// result as a lab report writes it (JJF 1059.1, GB/T 8170), every number
// its own; or one line that says what is wrong and where. The formula, its
// unit and the rounding are kept in this browser's storage with the
// quantities; under the unit, what the lab read in it (unit_said.js), at
// once. The section shows while there is a quantity. What it says is
// indirect_lines.js's; here, its fields and what they do.
import { button_of } from "./button.js";
import { copy_line } from "./copy_line.js";
import { coverage_options } from "./coverage.js";
import { budget_copy, budget_table, earlier_k, indirect_lines, lab_records, monte_carlo_request, quantity_line,
         shown_unit, unsaved_formula } from "./indirect_lines.js";
import { map_field } from "../shared/keyboard.js";
import { named } from "./lab_module.js";
import { lab_for } from "../shared/lab_said.js";
import { create as create_monte_carlo } from "./mc_panel.js";
import { panel_inputs } from "./panel_inputs.js";
import { say_unit } from "./unit_said.js";

// The inputs, the tab's own (storage.js).
const storage_key = "typea.formula";

// What a Chinese keyboard types for the formula's parentheses, equals sign
// and comma, mapped in the formula alone (keyboard.js maps its digits and
// signs in every field for numbers).
const formula_marks = new Map([["（", "("], ["）", ")"], ["＝", "="], ["，", ","]]);

// section: the section, with its list of quantities, its inputs, its lines
// and its budget table; functions(): a promise of the program's functions
// (wasi_run.js); quantities: the named quantities (quantities.js);
// on_mapped(): a character typed into the formula was read as the ASCII it
// stands for (keyboard.js and formula_marks: × · ÷ ² ³ are the formula's
// own, and stay);
// contract: the lab's (its choices' names).
export function create(document, window, section, functions, quantities, on_mapped, contract) {
    const view = elements_of(document, window, section, functions, on_mapped, contract);
    const p = {
        document, section, functions, quantities, contract, view, shown: 0,
        // (The inputs as they were left; said when the storage refuses them.)
        inputs: panel_inputs(window, storage_key, {texts: {formula: view.formula, unit: view.unit},
                                                   round_up: view.round_up, k: view.k}, contract,
                             (k) => earlier_k(contract, k)),
    };
    p.update = () => update(p);
    for (const input of [view.formula, view.unit, view.round_up, view.k]) {
        input.addEventListener("input", () => {
            keep_inputs(p);
            p.update();
        });
    }
    quantities.listen(p.update);
    // (Its results once the lab's module is asked for: update.)
    show_quantities(p, quantities.all());
    return {update: p.update};
}

// The section's fields, lists and table, and its Monte Carlo panel; the
// formula made to read what a Chinese keyboard types.
function elements_of(document, window, section, functions, on_mapped, contract) {
    const field = (id) => section.querySelector(`#${id}`);
    const view = {
        list: field("quantities"), formula: field("formula"), unit: field("formula-unit"),
        round_up: field("formula-up"), k: field("formula-k"), value_line: field("indirect-value"),
        budget: field("budget"), budget_note: field("budget-note"), lines: field("indirect-lines"),
        monte_carlo: create_monte_carlo(document, window, field("monte-carlo"), functions),
        note: field("formula-note"), unit_note: field("formula-unit-note"),
    };
    map_field(view.formula, on_mapped, formula_marks);
    coverage_options(document, view.k, contract);
    return view;
}

function keep_inputs(p) {
    const {note} = p.view;
    note.hidden = p.inputs.write();
    note.textContent = note.hidden ? "" : unsaved_formula;
}

// The quantities, each with its 删除; the section shows while there is one.
function show_quantities(p, all) {
    const {document} = p;
    p.view.list.replaceChildren(...all.map((q) => {
        const said = quantity_line(q);
        const item = document.createElement("li");
        const text = document.createElement("span");
        text.textContent = said.text;
        const remove = button_of(document, "删除", () => p.quantities.remove(q.key));
        remove.setAttribute("aria-label", said.remove);
        item.append(text, " ", remove);
        return item;
    }));
    p.section.hidden = all.length === 0;
}

// The budget (不确定度分量表), as budget_table lays it out; each cell
// labelled with its column's heading (data-label), which a narrow screen
// shows beside it, a row to a block (style.css); copied as tab-separated
// rows, as a spreadsheet takes them; its note under it.
function show_budget(p, a, name, u) {
    const {document, view} = p;
    const table = budget_table(a, name, u);
    const {head, rows, note} = table;
    const cell = (tag, text, scope) => {
        const made = document.createElement(tag);
        made.textContent = text;
        if (scope !== undefined) {
            made.scope = scope;
        }
        return made;
    };
    const caption = document.createElement("caption");
    caption.append(copy_line(document, "不确定度分量表", budget_copy(table), "span"));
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
    view.budget.replaceChildren(caption, top, body);
    view.budget.hidden = false;
    view.budget_note.replaceChildren(...(note === "" ? [] : [copy_line(document, note)]));
}

// The result's lines and table from answer a (u: as indirect_lines');
// where ν_eff is not defined for correlated inputs, said, with a button
// that takes k = 2.
function show_result(p, a, u) {
    const {document, view} = p;
    const said = indirect_lines(a, u);
    view.value_line.replaceChildren(copy_line(document, said.value));
    show_budget(p, a, a.name, u);
    view.lines.replaceChildren(...said.lines.map((text) => copy_line(document, text)));
    if (said.correlated !== null) {
        const item = document.createElement("li");
        item.textContent = said.correlated;
        item.append(" ", button_of(document, "改用 k = 2", () => {
            view.k.value = named(p.contract, "coverage", "two");
            keep_inputs(p);
            p.update();
        }));
        view.lines.append(item);
    }
}

// The section as the quantities and the inputs are now, once the lab is
// there.
async function update(p) {
    const {document, view} = p;
    const number = ++p.shown;
    const all = p.quantities.all();
    show_quantities(p, all);
    if (all.length === 0) {
        return;
    }
    const f = await lab_for(p.functions, (text) => {
        view.budget.hidden = true;
        view.budget_note.replaceChildren();
        view.lines.replaceChildren();
        view.value_line.replaceChildren(copy_line(document, text));
    });
    if (number !== p.shown || f === null) {
        return; // a later update, or no lab
    }
    const records = lab_records(all);
    const formula = view.formula.value;
    const unit = view.unit.value.trim();
    say_unit(view.unit_note, f, unit);
    const a = f.indirect({formula, quantities: records, round_up: view.round_up.checked, k: view.k.value, unit});
    view.budget.hidden = true;
    view.budget.replaceChildren();
    view.budget_note.replaceChildren();
    view.lines.replaceChildren();
    // (The Monte Carlo method beside a result with an uncertainty.)
    view.monte_carlo.show(monte_carlo_request(a, {formula, records, unit, all}));
    if (a.fault !== "") {
        view.value_line.replaceChildren(copy_line(document, a.fault));
        return;
    }
    show_result(p, a, shown_unit(a));
}
