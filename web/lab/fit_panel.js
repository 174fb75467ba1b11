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
// formula that uses both takes into u_C. What the panel says is
// fit_lines.js's; here, its fields and what they do.
import { copy_line } from "./copy_line.js";
import { coverage_options } from "./coverage.js";
import { create as create_fit_picture } from "./fit_picture.js";
import { axis_label, both_kept, difference_lines, fit_lines, fit_parts, part_kept, part_quantity, part_refused,
         part_removed, unsaved_inputs } from "./fit_lines.js";
import { map_field, map_symbol_field } from "../shared/keyboard.js";
import { lab_for } from "../shared/lab_said.js";
import { panel_inputs } from "./panel_inputs.js";
import { tab_id } from "../shared/storage.js";

// The inputs, the tab's own (storage.js), with the id of the tab's fit,
// which names its quantities (fit.ID.b, fit.ID.a: another tab's fit keeps
// its own); an earlier version named them fit-b and fit-a.
const storage_key = "typea.fit";
// (A Chinese keyboard's comma and 、 between x and y read as the comma.)
const data_marks = new Map([["，", ","], ["、", ","]]);

// section: the section, with its fields, its lists of lines and the
// plot's section; functions(): a promise of the program's functions;
// quantities: the named quantities (quantities.js); on_mapped(): a
// character typed was read as the ASCII it stands for (keyboard.js);
// contract: the lab's (its choices' names).
export function create(document, window, section, functions, quantities, on_mapped, contract) {
    const view = elements_of(document, section, on_mapped, contract);
    const p = {
        document, functions, quantities, contract, view,
        inputs: panel_inputs(window, storage_key, {texts: {data: view.data, y_limit: view.y_limit, ...view.texts},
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
        round_up: field("fit-up"), k: field("fit-k"), lines: field("fit-lines"),
        differences: field("fit-differences"), note: field("fit-note"),
        plot: create_fit_picture(document, field("fit-picture")),
    };
    map_field(view.data, on_mapped, data_marks);
    map_field(view.y_limit, on_mapped);
    for (const name of ["b_symbol", "a_symbol", "x_symbol", "y_symbol"]) {
        map_symbol_field(view.texts[name]);
    }
    coverage_options(document, view.k, contract);
    return view;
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

// The inputs kept (typed: by the student, not only copied); a refusal of
// the storage, or its end, said.
function keep_inputs(p, typed = true) {
    if (p.inputs_kept !== (p.inputs_kept = p.inputs.write({id: p.id}, typed))) {
        show_note(p);
    }
}

// Each input keeps the inputs and updates the panel; a quantity of this
// fit removed elsewhere (间接测量's 删除, another tab, a run named by its
// symbol in its stead): said, and its symbol goes, so that the fit does not
// keep it again.
function wire(p) {
    const {view} = p;
    for (const input of [view.data, view.y_limit, view.round_up, view.k, ...Object.values(view.texts)]) {
        input.addEventListener("input", () => {
            p.removed = "";
            keep_inputs(p);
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
                view.texts[name].value = "";
                p.removed += part_removed(symbol, what);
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

// The inputs as typed, trimmed: {x_symbol, …, a_symbol}.
const typed_of = (p) =>
    Object.fromEntries(Object.entries(p.view.texts).map(([name, input]) => [name, input.value.trim()]));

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
