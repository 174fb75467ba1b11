// typea in the browser: the page's wiring. The dialogue is typea's own
// WebAssembly (dialogue_module.js), run by the page's WASI layer
// (wasi_run.js); its output goes to the dialogue's log (log.js), its input
// comes from the line being typed, and its key wait from the key rule
// (line.js); every line it reads is kept in this browser until the run
// ends, and the runs of closed tabs
// are offered (kept_runs.js). When a run has ended, the picture of its
// series and the result as a lab report writes it show under the results,
// and the run may be named as a quantity for indirect measurement: the
// lab's part of the page (lab_page.js), a script of its own with the lab's
// module, which the page loads once the first prompt is drawn
// (lab_load.js), so that nothing of it delays the dialogue.
// A run's values go on with it as they were typed: a run fed again (a value
// taken back, the outlier left out, the tab reloaded) gets those texts, and
// the lab panel's settings (Δ仪, unit, k, symbol) are the run's own; the
// tab's last finished run comes back with them after a reload.
// The page's state is state.js's.
// What this browser refuses (WebAssembly, storage) is said on the page, as
// is anything that goes wrong in it.
//
// What the page offers beyond itself (the bundle's global, typea): the
// lab's functions, as the page's panels call them, and the report.
import { dialogue } from "./dialogue_module.js";
import * as contract from "typea-contract";
import { save } from "../shared/download.js";
import * as kept_runs from "./kept_runs.js";
import { create as create_lab_loader } from "./lab_load.js";
import { lab_failed, lab_slow } from "../shared/lab_said.js";
import * as typing from "./line.js";
import { create as create_log } from "./log.js";
import { problem_text, refused_text, storage_from_start, storage_trouble, unread_note } from "./page_said.js";
import { create as create_prompts } from "./prompts.js";
import { create as create_state } from "./state.js";
import { undone_input, values_as_typed } from "./typed_lines.js";
import { run, run_on_bytes } from "./wasi_run.js";

const element = (id) => document.getElementById(id);
const body = document.body;
const field = element("line");
const new_run = element("new-run");
const download = element("download");
const notice = element("notice");
const storage_note = element("storage-note");
const keyboard_note = element("keyboard-note");
const again_note = element("again-note");
const line_note = element("line-note");
const undo = element("undo");
const problem = element("problem");

// Anything that goes wrong in the page, said on it, each thing once, in
// the order they came (and marked for the tests: data-failed); with what a
// reload keeps, as storage has kept it (storage_said, below). A
// ResizeObserver's loop notice is no error: the browser says it when a
// picture laid out anew for a rotated or resized screen changes its size
// again within the frame, and lays it out at the next.
const errors = [];
const resize_notice = /^(?:Uncaught )?ResizeObserver loop (?:completed with undelivered notifications|limit exceeded)\.?$/;
let trouble = null; // what the storage note says, or null: storage keeps all
function went_wrong(what) {
    if (resize_notice.test(what)) {
        return;
    }
    if (!errors.includes(what)) {
        errors.push(what);
    }
    body.dataset.failed = errors.join("; ");
    problem.textContent = problem_text(errors, trouble);
    problem.hidden = false;
}
window.addEventListener("error", (event) => went_wrong(String(event.message)));
window.addEventListener("unhandledrejection", (event) => went_wrong(String(event.reason)));

// A character a Chinese keyboard typed read as the ASCII it stands for:
// said under the dialogue, once (keyboard.js).
const mapped = () => {
    keyboard_note.hidden = false;
};

// What the page says of the line entered last (line_split.js).
let line_said = false;
function say_of_line(text) {
    line_note.textContent = text;
    line_note.hidden = text === "";
    line_said = text !== "";
}

const state = create_state(body);
const log = create_log(document, element("dialogue"), field);
const prompts = create_prompts(contract.texts);
const line = typing.create(document, window, {field, entry: element("entry"), on_mapped: mapped,
                                              asked: prompts.now, say: say_of_line}, log, state);
const kept = kept_runs.open(window);

function refused() {
    notice.textContent = refused_text;
    notice.hidden = false;
    new_run.disabled = true;
    field.hidden = true;
    state.set("refused");
}

// The program, compiling since the script began.
const program = dialogue;
if (program === null) {
    refused();
}

// The lab's part and its functions (loaded once the first prompt is drawn).
const lab_loader = create_lab_loader(document, window);
export const functions = () => lab_loader.functions();
functions.ready = () => lab_loader.ready();
// The report as 导出报告 writes it ({text, csv}), once the lab's part is in.
export const report = () => made?.report.texts() ?? null;

// What shows under a run's results, from the lab's part, made once it has
// come: the picture, the lab panel, and indirect measurement; a promise of
// them (made: once they are there).
let parts = null;
let made = null;
let latest_settings = null; // the lab panel's, as it last left them
function under_results() {
    parts ??= lab_loader.parts().then((lab) => {
        const quantities = lab.open_quantities(window);
        made = {
            picture: lab.create_picture(document, element("picture")),
            lab: lab.create_lab(document, element("lab"), functions, quantities, {
                run_again: (lines, carried) => one_run({input: lines}, carried),
                settled: (settings) => {
                    latest_settings = settings;
                    kept_or_said(kept_runs.finished_settings(kept, settings), true);
                },
            }, mapped, contract),
            indirect: lab.create_indirect(document, window, element("indirect"), functions, quantities, mapped,
                                          contract),
            fit: lab.create_fit(document, window, element("fit"), functions, quantities, mapped, contract),
        };
        made.report = lab.create_report(document, element("report"), quantities, () => made.lab.report());
        made.report.update();
        return made;
    });
    return parts;
}

// Where the picture would be, first under the results, while the lab's
// part comes or when it cannot: said. (The lab panel, with its fields,
// shows only once its part is there.)
function say_under_results(text) {
    const said = document.createElement("p");
    said.textContent = text;
    element("picture").replaceChildren(said);
    element("picture").hidden = false;
}

// Storage that keeps nothing, nothing of the tab's own, or refused a write
// since the run began: said under the dialogue, with what a reload then
// keeps, at once (page_said.js).
const from_start = storage_from_start(kept.usable, kept.tab_usable);
function storage_said(refused_now) {
    trouble = storage_trouble(from_start, refused_now);
    storage_note.textContent = trouble ?? "";
    storage_note.hidden = trouble === null;
    if (errors.length > 0) {
        went_wrong(errors[0]);
    }
}
storage_said(false);
// A write the storage refused (tab_own: one of what the tab keeps as its
// own, which a storage that keeps nothing of the tab's own refuses, as
// said): said until the next run.
const kept_or_said = (kept_it, tab_own = false) => {
    if (!kept_it && !(tab_own && from_start !== null)) {
        storage_said(true);
    }
    return kept_it;
};

// The run being made: its number (for the picture's ids), the results the
// program computed (read as its key wait began), and how much of its input
// is kept.
let current = null;

function keep() {
    const typed = typing.typed(line);
    if (current !== null && typed.length !== current.kept) {
        if (kept_or_said(kept_runs.save(kept, typed))) {
            current.kept = typed.length;
        }
    }
}
window.addEventListener("pagehide", () => {
    if (state.now() === "line" || state.now() === "key") {
        keep();
    }
});

// The program's output shown, the input kept, the field in view: each time
// it waits. Waiting for a line after the same prompt came back, the page
// says why (the line before was no number); at the next line taken, no more.
let lab_asked = false;
function waiting(for_line) {
    prompts.saw(log.show());
    if (!lab_asked) {
        // The first prompt shows: once it is drawn, the lab's module, and
        // what needs it. (Anything that needs it sooner loads it sooner.)
        lab_asked = true;
        window.requestAnimationFrame(() => window.setTimeout(after_first_prompt, 0));
    }
    // (What the page said of the line says more.)
    again_note.hidden = !(prompts.asked_again() && for_line) || line_said;
    line_said = false;
    undo.disabled = undone_input(typing.typed(line), typing.answered(line)) === null;
    keep();
    typing.in_view(line);
}

// Once the first prompt is drawn: the lab's part, what shows under the
// results and needs nothing of a run, and the service worker.
function after_first_prompt() {
    lab_loader.functions().catch(() => {}); // (said where its results would be)
    under_results().then((shown) => {
        shown.indirect.update();
        shown.fit.update();
    }, () => {});
    // Served from a host (not opened from its folder), the page keeps its
    // files in the browser, to run offline and to be installed (sw.js);
    // where that is refused, nothing changes.
    if (location.protocol !== "file:" && "serviceWorker" in navigator) {
        navigator.serviceWorker.register("sw.js").catch(() => {});
    }
}

// The transcript: the program run once more on the same input, its standard
// output a file, as a pipe or a file gets it: GBK bytes.
async function transcript(input) {
    const bytes = new TextEncoder().encode(input.filter((text) => text !== null).join(""));
    const {output} = await run_on_bytes(program, bytes);
    return new Blob([output], {type: "application/octet-stream"});
}

// The runs of closed tabs, to go on with or to be discarded; a new run
// starts when none is left.
const offers = kept_runs.offers(document, element("offers"), kept, {
    go_on: (record) => one_run(record),
    none_left() {
        if (state.now() === "offer") {
            one_run(null);
        }
    },
});

// The last value entered taken back (typed_lines.js): the run fed again
// with the lines before the last that gave the program a number, its record
// kept as that.
undo.onclick = () => {
    const input = undone_input(typing.typed(line), typing.answered(line));
    if (input === null || !(state.now() === "line" || state.now() === "key")) {
        return;
    }
    typing.drop(line);
    one_run({...kept_runs.running(kept), input}, {undone: true});
};

// One run; record: a kept run to go on with (its lines given to the
// program first, so the screen is as it was), or null; carried: how it goes
// on from another ({undone}: a value taken back; {settings, removed}: the
// run fed again without its outlier, or the tab's last run come back after
// a reload: it goes to its results by itself).
async function one_run(record, carried = {}) {
    current = {number: (current?.number ?? 0) + 1, results: null, kept: record?.input.length ?? 0};
    const this_run = current;
    run_begins(record, carried);
    await run_program(this_run, carried.settings !== undefined);
    const ended = run_ended(this_run, carried);
    await show_results(this_run, ended);
    state.set("ended");
    download.onclick = async () => save(document, await transcript(ended.input), "typea-transcript-gbk.txt");
    download.disabled = false;
    new_run.disabled = false;
    new_run.focus();
    keep_finished_soon(this_run, ended);
}

// The page made ready for a run: the last run's results gone, its record
// begun (and, a value taken back, kept as the run now is), the line given
// the lines to go on with.
function run_begins(record, carried) {
    new_run.disabled = true;
    undo.disabled = true;
    download.disabled = true;
    offers.hide();
    notice.hidden = true;
    made?.picture.hide();
    made?.lab.show(null, null);
    if (made === null) {
        element("picture").hidden = true;
        element("lab").hidden = true;
    }
    storage_said(false);
    kept_or_said(kept_runs.begin(kept, record), true);
    if (record === null) {
        kept_or_said(kept_runs.finished(kept, null), true); // (a reload now starts afresh)
    }
    if (carried.undone) {
        kept_or_said(kept_runs.save(kept, record.input));  // (the record as the run now is)
        log.drop_run();
    }
    log.begin_run();
    prompts.reset();
    again_note.hidden = true;
    say_of_line("");
    typing.begin(line, record?.input ?? []);
}

// The program run on the line's input, its output in the log, until it
// ends; by_itself: its key wait ends at once.
function run_program(this_run, by_itself) {
    return run(program, {
        screen: () => true,
        read: (max) => typing.read(line, max),
        input() {
            const waited = typing.input(line);
            waiting(true);
            return waited;
        },
        // (Standard output and error are both the screen: the program
        // writes whole characters to each.)
        write(fd, bytes) {
            log.put(bytes);
            prompts.wrote(bytes);
            return bytes.length;
        },
        results(results) {
            this_run.results = results;
        },
        key() {
            const pressed = typing.key(line, by_itself);
            waiting(false);
            return pressed;
        },
    });
}

// The program has ended: its record goes, the lines it never read are
// said, the line ends. What the run ended with: {input, texts, settings,
// removed}: the lines it read, its values' texts as typed (texts(): when
// first asked for, a long run's picture first), the lab panel's settings
// and the outlier left out.
function run_ended(this_run, carried) {
    log.end_line();
    kept_runs.finish(kept);
    const input = typing.typed(line);
    const answered = typing.answered(line);
    let texts = null;
    const texts_of = () => (texts ??= this_run.results === null ? [] : values_as_typed(input, answered,
                                                                                       this_run.results.values));
    const unread = unread_note(typing.unread(line));
    if (unread !== "") {
        say_of_line(unread);
    }
    typing.end(line);
    undo.disabled = true;
    const settings = carried.settings ?? {key: `${Date.now().toString(36)}-${this_run.number}`};
    return {input, texts: texts_of, settings, removed: carried.removed ?? null};
}

// What shows under the run's results (the picture, the lab panel), once it
// is there (or said not to be).
async function show_results(this_run, {texts, settings, removed}) {
    if (made === null) {
        say_under_results(lab_slow);
    }
    try {
        const shown = await under_results();
        if (current === this_run) {
            await Promise.all([shown.picture.show(this_run.results, functions, this_run.number),
                               shown.lab.show(this_run.results, {texts, settings, removed})]);
            shown.report.update();
        }
    } catch {
        say_under_results(lab_failed);
    }
}

// The finished run kept for a reload, with the lab panel's settings as
// they are then: a long run's record is megabytes, so it is written a
// moment after its results show, or before the page goes, whichever comes
// first (and not once another run has begun).
function keep_finished_soon(this_run, {input, settings, removed}) {
    let finished_kept = false;
    const keep_once = () => {
        window.removeEventListener("pagehide", keep_once);
        if (!finished_kept && current === this_run) {
            finished_kept = true;
            kept_or_said(kept_runs.finished(kept, {
                input, settings: latest_settings?.key === settings.key ? latest_settings : settings, removed}), true);
        }
    };
    window.setTimeout(keep_once, 500);
    window.addEventListener("pagehide", keep_once);
}

new_run.onclick = () => one_run(null);

// The page's start: a reload goes on with the tab's own run, or shows its
// last finished one again; otherwise the runs of closed tabs are offered,
// if there are any, or a new run starts.
async function start() {
    // (The tab's own run looked for while the program compiles.)
    const own_run = kept_runs.own(kept);
    try {
        await program.module;
    } catch {
        refused();
        return;
    }
    const own = await own_run;
    if (own !== null) {
        await one_run(own);
        return;
    }
    // (A reload, or the tab brought back: not the page opened anew in it.)
    const navigation = performance.getEntriesByType?.("navigation")[0]?.type;
    const finished = navigation === "reload" || navigation === "back_forward" ? kept_runs.last_finished(kept) : null;
    if (finished !== null) {
        await one_run({input: finished.input}, {settings: finished.settings, removed: finished.removed});
        return;
    }
    const others = await kept_runs.others(kept);
    if (others.length > 0) {
        offers.show(others);
        new_run.disabled = false;
        state.set("offer");
    } else {
        await one_run(null);
    }
}

if (program !== null) {
    start();
}
