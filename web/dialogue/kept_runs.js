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

const prefix = "typea.run.";
const tab_key = "typea.run";
const done_key = "typea.done";
const settings_key = "typea.done.settings";
const old_key = "typea.input"; // where an earlier version kept its one run

export function open(window) {
    const {local, session} = open_storage(window);
    const locks = window.navigator.locks ?? null;
    const held = new Map(); // run id -> releases its lock
    let id = null;          // the run this tab keeps now
    let started = 0;

    const record_of = (key) => {
        const record = local.get_json(key);
        return Array.isArray(record?.input) && record.input.length > 0 ? record : null;
    };

    // An earlier version's run, as a run of its own.
    const old = local.get_json(old_key);
    if (Array.isArray(old?.input) && old.input.length > 0) {
        const now = Date.now();
        if (local.set(prefix + now.toString(36), JSON.stringify({started: now, updated: now, input: old.input}))) {
            local.remove(old_key);
        }
    } else if (old !== null) {
        local.remove(old_key);
    }

    // Takes run `name`'s lock for this tab; false when another tab holds it.
    function take(name) {
        if (locks === null) {
            return Promise.resolve(true);
        }
        return new Promise((resolve) => {
            locks.request(prefix + name, {ifAvailable: true}, (lock) => {
                if (lock === null) {
                    resolve(false);
                    return undefined;
                }
                resolve(true);
                return new Promise((release) => held.set(name, release));
            }).catch(() => resolve(true));
        });
    }

    function let_go(name) {
        held.get(name)?.();
        held.delete(name);
    }

    return {
        // Whether anything can be kept at all (localStorage), and whether
        // the tab can keep what is its own (sessionStorage: which run it
        // works on, its last finished run).
        usable: local.usable,
        tab_usable: session.usable,

        // This tab's unfinished run, if it has one that no other tab
        // holds: {id, started, updated, input}.
        async own() {
            const name = session.get(tab_key);
            const record = name !== null ? record_of(prefix + name) : null;
            // (After a reload the page before may hold the run's lock a
            // moment longer; a duplicated tab finds it held for good.)
            for (let attempt = 0; record !== null && attempt < 10; ++attempt) {
                if (await take(name)) {
                    return {id: name, ...record};
                }
                await new Promise((resolve) => setTimeout(resolve, 100));
            }
            return null;
        },

        // The unfinished runs of other tabs that none holds, newest first.
        async others() {
            const found = [];
            for (const key of local.keys()) {
                if (key.startsWith(prefix) && key.slice(prefix.length) !== id) {
                    const record = record_of(key);
                    if (record !== null) {
                        found.push({id: key.slice(prefix.length), ...record});
                    }
                }
            }
            // (Asked only when there is a run to offer: the browser takes
            // a while to answer.)
            let busy = new Set();
            try {
                if (found.length > 0 && locks !== null) {
                    busy = new Set((await locks.query()).held.map((lock) => lock.name));
                }
            } catch {
                // none known to be held
            }
            return found.filter((record) => !busy.has(prefix + record.id))
                .sort((a, b) => (b.updated ?? 0) - (a.updated ?? 0));
        },

        // Takes another tab's run to go on with; false when a tab has
        // taken it meanwhile.
        take,

        // The run this tab keeps now: {id, started}.
        running: () => ({id, started}),

        // The tab's last finished run (record: {input, settings,
        // removed}), kept for a reload; its settings as the lab panel
        // leaves them (those of another run change nothing), kept apart
        // (typea.done.settings), so that a change of them does not write
        // the run's lines again. Each: whether the tab keeps it (a run too
        // large for the storage is not: a reload then starts afresh).
        finished(record) {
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
        },
        finished_settings(settings) {
            const kept_settings = session.get_json(settings_key);
            return kept_settings?.key !== settings.key || session.set(settings_key, JSON.stringify(settings));
        },
        last_finished() {
            const record = session.get_json(done_key);
            const settings = session.get_json(settings_key);
            return Array.isArray(record?.input) && typeof settings?.key === "string"
                ? {input: record.input, settings, removed: record.removed ?? null} : null;
        },

        // A run begins in this tab, a new one or `record` gone on with (a
        // kept run, or lines to give it that no run has kept, without an
        // id): its lines are kept under its id from now on. Whether the tab
        // keeps which run it works on (if not, a reload offers the run as
        // a closed tab's).
        begin(record) {
            if (id !== null && id !== record?.id) {
                let_go(id);
            }
            id = record?.id ?? `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}`;
            started = record?.started ?? Date.now();
            if (record?.id === undefined) {
                take(id);
            }
            return session.set(tab_key, id);
        },

        // Keeps the run's lines; false when the storage refuses them.
        save(input) {
            return local.set(prefix + id, JSON.stringify({started, updated: Date.now(), input}));
        },

        // The run has ended: its record goes.
        finish() {
            this.discard(id);
            let_go(id);
        },

        discard(name) {
            local.remove(prefix + name);
        },
    };
}

// A kept run as the offer shows it: when it was last typed into, and its
// first lines.
function summary(record) {
    const when = new Date(record.updated ?? record.started ?? 0).toLocaleString("zh-CN", {
        month: "numeric", day: "numeric", hour: "2-digit", minute: "2-digit",
    });
    const lines = record.input.filter((text) => text !== null).map((text) => text.trim()).filter((t) => t !== "");
    const first = lines.slice(0, 4).join("，");
    return `${when}：${first}${lines.length > 4 ? "……" : ""}（共 ${lines.length} 行）`;
}


// The runs of closed tabs, offered in section (its list), newest first:
// "继续" goes on with one (go_on(record): another tab may have taken it
// meanwhile, and then it goes), "删除" discards one; none_left() once the
// last of them is gone.
export function offers(document, section, kept, {go_on, none_left}) {
    const list = section.querySelector("ul");
    const button = (text, label, action) => {
        const made = document.createElement("button");
        made.type = "button";
        made.textContent = text;
        made.setAttribute("aria-label", label);
        made.onclick = action;
        return made;
    };
    return {
        show(records) {
            const items = records.map((record) => {
                const item = document.createElement("li");
                const text = document.createElement("span");
                text.textContent = summary(record);
                const gone = () => {
                    item.remove();
                    if (list.children.length === 0) {
                        none_left();
                    }
                };
                item.append(
                    text, " ",
                    button("继续", `继续这次测量：${text.textContent}`, async () => {
                        if (await kept.take(record.id)) {
                            go_on(record);
                        } else {
                            gone(); // another tab has taken it meanwhile
                        }
                    }), " ",
                    button("删除", `删除这次测量：${text.textContent}`, () => {
                        kept.discard(record.id);
                        gone();
                    }));
                return item;
            });
            list.replaceChildren(...items);
            section.hidden = false;
            items[0].querySelector("button").focus();
        },

        hide() {
            section.hidden = true;
        },
    };
}
