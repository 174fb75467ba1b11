// The runs kept in this browser's storage, so that nothing typed is lost to
// a reload, a tab the browser discarded, or a closed tab: every line a run
// has read, under a record of the run's own (localStorage, key typea.run.ID:
// {started, updated, input}), until the run ends. A tab holds its run's id
// for its own session (sessionStorage, key typea.run), so tabs never
// overwrite each other, and a reload goes on with the tab's own run; the
// runs of closed tabs are offered, newest first. While a tab works on a run
// it holds a lock of that run's name (Web Locks), so another tab, a
// duplicated one too, neither offers nor takes a run that lives elsewhere.
// A tab keeps its last finished run too, for its own session (key
// typea.done: {input, removed}, and typea.done.settings), so that a reload shows it again
// with its lab panel as it was left.
// Storage may be refused (a private window, a full quota, a locked-down
// browser, either area or any of its calls): then what cannot be kept is
// not, the page goes on, and each call says whether it kept what it was
// given.
import { open_storage } from "../shared/storage.js";
import { earlier_run, finished_run, new_run_id, offer_row, offered_runs, run_record } from "./kept_records.js";

const prefix = "typea.run.";
const tab_key = "typea.run";
const done_key = "typea.done";
const settings_key = "typea.done.settings";
const old_key = "typea.input"; // where an earlier version kept its one run

// The kept runs of this tab, a plain record that the calls below take:
// {usable, tab_usable} (whether anything can be kept at all, localStorage,
// and whether the tab can keep what is its own, sessionStorage: which run it
// works on, its last finished run), the two areas, the locks, the locks this
// tab holds (run id -> releases its lock), and the run it keeps now (id,
// started).
export function open(window) {
    const {local, session} = open_storage(window);
    keep_earlier_run(local);
    return {usable: local.usable, tab_usable: session.usable, local, session, locks: window.navigator.locks ?? null,
            held: new Map(), id: null, started: 0};
}

// An earlier version's run, as a run of its own.
function keep_earlier_run(local) {
    const old = local.get_json(old_key);
    const earlier = earlier_run(old, Date.now(), prefix);
    if (earlier !== null) {
        if (local.set(earlier.key, JSON.stringify(earlier.record))) {
            local.remove(old_key);
        }
    } else if (old !== null) {
        local.remove(old_key);
    }
}

// Takes run `name`'s lock for this tab (another tab's run, to go on with);
// false when another tab holds it (has taken it meanwhile).
export function take(keeper, name) {
    if (keeper.locks === null) {
        return Promise.resolve(true);
    }
    return new Promise((resolve) => {
        keeper.locks.request(prefix + name, {ifAvailable: true}, (lock) => {
            if (lock === null) {
                resolve(false);
                return undefined;
            }
            resolve(true);
            return new Promise((release) => keeper.held.set(name, release));
        }).catch(() => resolve(true));
    });
}

function let_go(keeper, name) {
    keeper.held.get(name)?.();
    keeper.held.delete(name);
}

// This tab's unfinished run, if it has one that no other tab holds: {id,
// started, updated, input}.
export async function own(keeper) {
    const name = keeper.session.get(tab_key);
    const record = name !== null ? run_record(keeper.local.get_json(prefix + name)) : null;
    // (After a reload the page before may hold the run's lock a moment
    // longer; a duplicated tab finds it held for good.)
    for (let attempt = 0; record !== null && attempt < 10; ++attempt) {
        if (await take(keeper, name)) {
            return {id: name, ...record};
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return null;
}

// The unfinished runs of other tabs that none holds, newest first.
export async function others(keeper) {
    const found = [];
    for (const key of keeper.local.keys()) {
        if (key.startsWith(prefix) && key.slice(prefix.length) !== keeper.id) {
            const record = run_record(keeper.local.get_json(key));
            if (record !== null) {
                found.push({id: key.slice(prefix.length), ...record});
            }
        }
    }
    // (Asked only when there is a run to offer: the browser takes a while
    // to answer.)
    let busy = new Set();
    try {
        if (found.length > 0 && keeper.locks !== null) {
            busy = new Set((await keeper.locks.query()).held.map((lock) => lock.name));
        }
    } catch {
        // none known to be held
    }
    return offered_runs(found, busy, prefix);
}

// The tab's last finished run (record: {input, settings, removed}), kept
// for a reload; its settings as the lab panel leaves them (those of another
// run change nothing), kept apart (typea.done.settings), so that a change
// of them does not write the run's lines again. Each: whether the tab keeps
// it (a run too large for the storage is not: a reload then starts
// afresh).
export function finished({session}, record) {
    const gone = session.remove(done_key) && session.remove(settings_key);
    if (record === null) {
        return gone;
    }
    const kept = session.set(done_key, JSON.stringify({input: record.input, removed: record.removed})) &&
                 session.set(settings_key, JSON.stringify(record.settings));
    if (!kept) {
        session.remove(done_key);
    }
    return kept;
}

export function finished_settings({session}, settings) {
    const kept_settings = session.get_json(settings_key);
    return kept_settings?.key !== settings.key || session.set(settings_key, JSON.stringify(settings));
}

export const last_finished = ({session}) => finished_run(session.get_json(done_key), session.get_json(settings_key));

// A run begins in this tab, a new one or `record` gone on with (a kept run,
// or lines to give it that no run has kept, without an id): its lines are
// kept under its id from now on. Whether the tab keeps which run it works
// on (if not, a reload offers the run as a closed tab's).
export function begin(keeper, record) {
    if (keeper.id !== null && keeper.id !== record?.id) {
        let_go(keeper, keeper.id);
    }
    keeper.id = record?.id ?? new_run_id(Date.now(), Math.random());
    keeper.started = record?.started ?? Date.now();
    if (record?.id === undefined) {
        take(keeper, keeper.id);
    }
    return keeper.session.set(tab_key, keeper.id);
}

// The run this tab keeps now: {id, started}.
export const running = (keeper) => ({id: keeper.id, started: keeper.started});

// Keeps the run's lines; false when the storage refuses them.
export const save = (keeper, input) =>
    keeper.local.set(prefix + keeper.id, JSON.stringify({started: keeper.started, updated: Date.now(), input}));

// The run has ended: its record goes.
export function finish(keeper) {
    discard(keeper, keeper.id);
    let_go(keeper, keeper.id);
}

export function discard(keeper, name) {
    keeper.local.remove(prefix + name);
}

// The runs of closed tabs, offered in section (its list), newest first:
// "继续" goes on with one (go_on(record): another tab may have taken it
// meanwhile, and then it goes), "删除" discards one; none_left() once the
// last of them is gone.
export function offers(document, section, kept, {go_on, none_left}) {
    const list = section.querySelector("ul");
    const offer = {document, list, kept, go_on, none_left};
    return {
        show(records) {
            const items = records.map((record) => offer_item(offer, record));
            list.replaceChildren(...items);
            section.hidden = false;
            items[0].querySelector("button").focus();
        },

        hide() {
            section.hidden = true;
        },
    };
}

// A kept run's item in the offer: its text, "继续" and "删除".
function offer_item(offer, record) {
    const {document, list, kept} = offer;
    const row = offer_row(record);
    const item = document.createElement("li");
    const text = document.createElement("span");
    text.textContent = row.text;
    const gone = () => {
        item.remove();
        if (list.children.length === 0) {
            offer.none_left();
        }
    };
    item.append(
        text, " ",
        button(document, "继续", row.go_on, async () => {
            if (await take(kept, record.id)) {
                offer.go_on(record);
            } else {
                gone(); // another tab has taken it meanwhile
            }
        }), " ",
        button(document, "删除", row.discard, () => {
            discard(kept, record.id);
            gone();
        }));
    return item;
}

function button(document, text, label, action) {
    const made = document.createElement("button");
    made.type = "button";
    made.textContent = text;
    made.setAttribute("aria-label", label);
    made.onclick = action;
    return made;
}
