// The Monte Carlo method beside the GUM's result (蒙特卡洛法（JCGM 101）),
// under indirect measurement's lines: a button that propagates the inputs'
// distributions through the formula (the lab's monte_carlo, in a worker of
// its own, typea-worker.js, so that the page never waits on it: the count
// of draws shows as they are made, and 停止 ends it), with the seed shown
// and kept in its field, so that the same seed gives the same lines; then
// y and u(y), the symmetric and the shortest 95 % coverage intervals, M,
// and whether the GUM's result is validated (JCGM 101, 8), each a line
// that can be copied; and a histogram of the values with the GUM's normal
// curve over it and both intervals marked. Where the browser runs no
// worker (a page opened from its folder), the draw runs in the page.
// Every number is the program's; the page draws the curve alone. What it
// says is mc_lines.js's; here, its elements, the run and the worker.
import { copy_line } from "./copy_line.js";
import { map_field } from "../shared/keyboard.js";
import { failed_said, monte_carlo_lines, progress_said, run_of, running_said, seed_of,
         stopped_said } from "./mc_lines.js";
import { create as create_histogram } from "./mc_picture.js";
import { open_storage } from "../shared/storage.js";

// The seed shown, the tab's own: a reload of the tab shows it again.
const seed_key = "typea.mc.seed";

// container: an element for the panel; functions(): a promise of the lab's
// functions (for the run without a worker).
export function create(document, window, container, functions) {
    const view = elements_of(document, container);
    keep_seed(window, view.seed);
    const p = {
        document, window, functions, view, histogram: create_histogram(document, view.picture),
        request: null, // {formula, quantities, typed_unit, unit, used: the symbols the formula uses, units}
        worker: null,
        worker_heard: false, // (it has said something: it runs, and an error of its is no refusal)
        refused: false, // (the browser would not run the worker: draws in the page from then on)
        running: 0, // the run going on (0: none); a run's events once another has begun are ignored
        runs: 0,
    };
    container.hidden = true;
    view.run_button.onclick = () => start(p);
    view.stop.onclick = () => {
        stop_worker(p);
        end_run(p);
        view.status.textContent = stopped_said;
    };
    return {
        // The formula's GUM result is there (request: {formula, quantities,
        // unit, used}), or not (null): the panel shows, or goes; what it showed
        // goes when the request changes.
        show: (next) => show(p, container, next),
    };
}

// The panel's elements in container: the button, the seed, 停止, the
// status, the lines and the picture.
function elements_of(document, container) {
    const made = (tag, properties = {}) => Object.assign(document.createElement(tag), properties);
    const view = {
        run_button: made("button", {type: "button", textContent: "蒙特卡洛法（JCGM 101）"}),
        seed: made("input", {type: "text", inputMode: "numeric", id: "mc-seed", size: 10}),
        stop: made("button", {type: "button", textContent: "停止", hidden: true}),
        status: made("p", {className: "note"}),
        lines: made("ul", {id: "mc-lines"}),
        picture: made("div", {id: "mc-picture"}),
    };
    view.status.setAttribute("role", "status");
    const seed_label = made("label");
    seed_label.append("种子 ", view.seed);
    const controls = made("div", {className: "lab-inputs"});
    controls.append(view.run_button, " ", seed_label, " ", view.stop);
    container.replaceChildren(controls, view.status, view.lines, view.picture);
    return view;
}

// The seed field: a Chinese keyboard's full-width digits read as ASCII,
// before the seed is kept; the tab's seed, or a new one, kept as typed.
function keep_seed(window, seed) {
    map_field(seed, () => {});
    const tab = open_storage(window).session;
    seed.value = tab.get(seed_key) ?? String(Math.floor(Math.random() * 1e9));
    tab.set(seed_key, seed.value);
    seed.addEventListener("input", () => tab.set(seed_key, seed.value));
}

function end_run(p) {
    p.running = 0;
    p.view.stop.hidden = true;
    p.view.run_button.disabled = false;
}

// The worker ended, its events no longer heard (a terminated worker's
// late error is not a refusal).
function stop_worker(p) {
    if (p.worker !== null) {
        p.worker.onmessage = null;
        p.worker.onerror = null;
        p.worker.terminate();
        p.worker = null;
    }
}

// A run's answer a shown (said: what its lines take, run_of's).
function show_answer(p, a, said) {
    end_run(p);
    p.view.lines.replaceChildren(...monte_carlo_lines(a, said).map((text) => copy_line(p.document, text)));
    p.view.status.textContent = "";
    if (a.fault === "") {
        p.histogram.show(a, p.functions);
    } else {
        p.histogram.clear();
    }
}

// The draw in the page (no worker here): a block of draws at a time,
// each in a task of its own, so that the page goes on between them and
// 停止 ends the run.
async function in_the_page(p, run, args, shown) {
    const f = await p.functions();
    if (p.running !== run) {
        return;
    }
    let a = null;
    const step = () => {
        if (p.running !== run) {
            return; // (stopped, or another run began)
        }
        a = f.monte_carlo({...args, blocks: 1n, resume: a !== null});
        if (a.fault === "" && !a.finished) {
            p.view.status.textContent = progress_said(a.trials);
            p.window.setTimeout(step, 0);
            return;
        }
        shown(a);
    };
    p.window.setTimeout(step, 0);
}

// A run of the request with the seed typed, in the worker where the
// browser runs one, else in the page.
async function start(p) {
    const {view} = p;
    if (p.request === null || p.running !== 0) {
        return;
    }
    const read = seed_of(view.seed.value.trim());
    if (read.why !== undefined) {
        view.status.textContent = read.why;
        return;
    }
    const {args, said} = run_of(p.request, read.seed);
    const run = ++p.runs;
    p.running = run;
    view.run_button.disabled = true;
    view.stop.hidden = false;
    view.lines.replaceChildren();
    p.histogram.clear();
    view.status.textContent = running_said;
    const shown = (a) => show_answer(p, a, said);
    try {
        if (p.worker === null && !p.refused) {
            p.worker = new p.window.Worker("typea-worker.js");
            p.worker_heard = false;
        }
    } catch {
        p.worker = null;
    }
    if (p.worker === null) {
        await in_the_page(p, run, args, shown);
        return;
    }
    p.worker.onmessage = (event) => heard(p, run, event.data, shown);
    p.worker.onerror = (event) => worker_failed(p, run, event, () => in_the_page(p, run, args, shown));
    p.worker.postMessage(args);
}

// What the worker said of run: its progress, its answer, or that it failed.
function heard(p, run, {progress, answer, failed}, shown) {
    if (p.running !== run) {
        return;
    }
    p.worker_heard = true;
    if (progress !== undefined) {
        p.view.status.textContent = progress_said(progress);
    } else if (answer !== undefined) {
        if (BigInt(answer.trials) > 2000000n) {
            stop_worker(p); // (its module's memory grew for the run: 80 MB, given back with the worker)
        }
        shown(answer);
    } else {
        end_run(p);
        p.view.status.textContent = failed_said(failed);
    }
}

// The worker's error during run; in_the_page(): the run in the page
// instead.
function worker_failed(p, run, event, in_page) {
    event.preventDefault();
    stop_worker(p);
    if (p.running !== run) {
        return;
    }
    if (p.worker_heard) {
        end_run(p);
        p.view.status.textContent = failed_said(event.message ?? "出错");
        return;
    }
    // (A worker the browser refuses once it starts, such as one
    // whose script it will not load, before it has ever said
    // anything: the draw in the page, from now on.)
    p.refused = true;
    in_page();
}

function show(p, container, next) {
    const same = JSON.stringify(next) === JSON.stringify(p.request);
    if (same) {
        return;
    }
    if (p.running !== 0) {
        stop_worker(p);
        end_run(p);
    }
    p.request = next;
    container.hidden = next === null;
    p.view.lines.replaceChildren();
    p.histogram.clear();
    p.view.status.textContent = "";
}
