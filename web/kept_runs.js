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
// browser): then nothing is kept, and the page says so.
const prefix = "typea.run.";
const tab_key = "typea.run";
const done_key = "typea.done";
const settings_key = "typea.done.settings";
const old_key = "typea.input"; // where an earlier version kept its one run

export function open(window) {
    let local = null;
    let session = null;
    try {
        local = window.localStorage;
        session = window.sessionStorage;
        local.setItem(prefix + "probe", "");
        local.removeItem(prefix + "probe");
    } catch {
        local = null;
    }
    const locks = window.navigator.locks ?? null;
    const held = new Map(); // run id -> releases its lock
    let id = null;          // the run this tab keeps now
    let started = 0;

    const record_of = (key) => {
        try {
            const record = JSON.parse(local.getItem(key));
            return Array.isArray(record?.input) && record.input.length > 0 ? record : null;
        } catch {
            return null;
        }
    };

    // An earlier version's run, as a run of its own.
    if (local !== null) {
        try {
            const old = JSON.parse(local.getItem(old_key) ?? "null");
            if (Array.isArray(old?.input) && old.input.length > 0) {
                const now = Date.now();
                local.setItem(prefix + now.toString(36), JSON.stringify({started: now, updated: now, input: old.input}));
            }
            local.removeItem(old_key);
        } catch {
            // kept as it was
        }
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
        // Whether anything can be kept at all.
        usable: local !== null,

        // This tab's unfinished run, if it has one that no other tab
        // holds: {id, started, updated, input}.
        async own() {
            let name = null;
            try {
                name = session?.getItem(tab_key) ?? null;
            } catch {
                return null;
            }
            const record = name !== null && local !== null ? record_of(prefix + name) : null;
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
            for (let i = 0; local !== null && i < local.length; ++i) {
                const key = local.key(i);
                if (key?.startsWith(prefix) && key.slice(prefix.length) !== id) {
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
        // the run's lines again.
        finished(record) {
            try {
                session?.removeItem(done_key);
                session?.removeItem(settings_key);
                if (record !== null) {
                    session?.setItem(done_key, JSON.stringify({input: record.input, removed: record.removed}));
                    session?.setItem(settings_key, JSON.stringify(record.settings));
                }
            } catch {
                session?.removeItem(done_key);  // (too large: a reload starts afresh)
            }
        },
        finished_settings(settings) {
            try {
                const kept_settings = JSON.parse(session?.getItem(settings_key) ?? "null");
                if (kept_settings?.key === settings.key) {
                    session.setItem(settings_key, JSON.stringify(settings));
                }
            } catch {
                // kept as they were
            }
        },
        last_finished() {
            try {
                const record = JSON.parse(session?.getItem(done_key) ?? "null");
                const settings = JSON.parse(session?.getItem(settings_key) ?? "null");
                return Array.isArray(record?.input) && typeof settings?.key === "string"
                    ? {input: record.input, settings, removed: record.removed ?? null} : null;
            } catch {
                return null;
            }
        },

        // A run begins in this tab, a new one or `record` gone on with (a
        // kept run, or lines to give it that no run has kept, without an
        // id): its lines are kept under its id from now on.
        begin(record) {
            if (id !== null && id !== record?.id) {
                let_go(id);
            }
            id = record?.id ?? `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}`;
            started = record?.started ?? Date.now();
            if (record?.id === undefined) {
                take(id);
            }
            try {
                session?.setItem(tab_key, id);
            } catch {
                // the tab forgets its run on a reload: it is offered then
            }
        },

        // Keeps the run's lines; false when the storage refuses them.
        save(input) {
            if (local === null) {
                return false;
            }
            try {
                local.setItem(prefix + id, JSON.stringify({started, updated: Date.now(), input}));
                return true;
            } catch {
                return false;
            }
        },

        // The run has ended: its record goes.
        finish() {
            this.discard(id);
            let_go(id);
        },

        discard(name) {
            try {
                local?.removeItem(prefix + name);
            } catch {
                // nothing kept to remove
            }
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
