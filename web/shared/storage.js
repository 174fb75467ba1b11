// What the page keeps in this browser, through one door: localStorage
// (shared by the page's tabs, kept across visits) and sessionStorage (the
// tab's own, kept across its reloads). Every call is guarded: storage that
// throws (refused in a private window or by a policy, full, gone; on the
// property itself or on any of its calls) never stops the page. A read of
// what cannot be read gives nothing; a write says whether it was kept.
//
// A panel's inputs are the tab's own (tab_inputs): kept in the tab's
// session, so that a reload gets them back and another tab never writes
// them; a copy of them, the last inputs any tab left, is kept in
// localStorage under the same key, and a brand-new tab starts with it (its
// own copy from then on). (An earlier version kept the inputs there alone,
// shared by the tabs: they are read so, once, as the last left.)

// The two areas of storage: {local, session}, each {usable, get, get_json,
// set, set_json, remove, keys}. An area is tried once as the page starts
// (a write, read back, removed): one that throws then, but for want of
// room, is not used at all, so that what the page says of it holds (a
// storage that reads but does not remove, say, would offer finished runs
// again); a full one is read, and written to as room comes.
export function open_storage(window) {
    return {local: area(window, "localStorage"), session: area(window, "sessionStorage")};
}

function area(window, name) {
    // (The property is read at each call: it may throw at any of them.)
    const attempt = (call, otherwise) => {
        try {
            return call(window[name]);
        } catch {
            return otherwise;
        }
    };
    // (A probe of its own: another tab may be trying the same.)
    const probe = `typea.probe.${Math.random().toString(36).slice(2)}`;
    let state = "refused";
    try {
        const storage = window[name];
        try {
            storage.setItem(probe, "1");
            state = storage.getItem(probe) === "1" ? "usable" : "refused";
            storage.removeItem(probe);
        } catch (error) {
            state = error?.name === "QuotaExceededError" ? "full" : "refused";
            storage.getItem(probe);
        }
    } catch {
        state = "refused";
    }
    const refused = state === "refused";
    return {
        // Whether it took a write, read it back and removed it as the page
        // started.
        usable: state === "usable",
        // The text kept under key, or null.
        get: (key) => (refused ? null : attempt((storage) => storage.getItem(key), null)),
        // What is kept under key as JSON, or null (nothing kept, or not
        // JSON).
        get_json(key) {
            try {
                return JSON.parse(this.get(key) ?? "null");
            } catch {
                return null;
            }
        },
        // Whether the text was kept.
        set: (key, text) => !refused && attempt((storage) => {
            storage.setItem(key, text);
            return true;
        }, false),
        set_json(key, value) {
            return this.set(key, JSON.stringify(value));
        },
        // Whether nothing is kept under key now.
        remove: (key) => !refused && attempt((storage) => {
            storage.removeItem(key);
            return true;
        }, false),
        // The keys kept (none where storage cannot be read).
        keys: () => (refused ? [] : attempt((storage) => {
            const found = [];
            for (let i = 0; i < storage.length; ++i) {
                found.push(storage.key(i));
            }
            return found.filter((key) => key !== null);
        }, [])),
    };
}

// A panel's inputs under key, the tab's own. read(): {value, own}, the
// tab's own inputs (own), or, in a brand-new tab, the last any tab left
// (then copied as the tab's own), or {value: null} when there are none;
// write(value, left = true): whether a reload of the tab gets them back
// (kept as the tab's own; where the tab can keep nothing of its own, as
// the last left); left: as the last inputs left too (those typed, not
// those only copied).
export function tab_inputs(storage, key) {
    return {
        read() {
            const own = storage.session.get_json(key);
            if (own !== null) {
                return {value: own, own: true};
            }
            const text = storage.local.get(key);
            const left = storage.local.get_json(key);
            if (left !== null) {
                storage.session.set(key, text);
            }
            return {value: left, own: false};
        },
        write(value, left = true) {
            const text = JSON.stringify(value);
            const own = storage.session.set(key, text);
            const shared = left && storage.local.set(key, text);
            return own || (shared && !storage.session.usable);
        },
    };
}

// The lock name held for as long as the page lives (Web Locks): true when
// this page took it, false when another page holds it (after `tries`
// attempts a tenth of a second apart: the page before a reload may hold it
// a moment longer), null where the browser has no locks.
export async function hold_lock(window, name, tries = 1) {
    const locks = window.navigator.locks ?? null;
    if (locks === null) {
        return null;
    }
    for (let attempt = 0; attempt < tries; ++attempt) {
        if (attempt > 0) {
            await new Promise((resolve) => window.setTimeout(resolve, 100));
        }
        const taken = await new Promise((resolve) => {
            try {
                locks.request(name, {ifAvailable: true}, (lock) => {
                    resolve(lock !== null);
                    return lock === null ? undefined : new Promise(() => {});
                }).catch(() => resolve(null));
            } catch {
                resolve(null); // (locks refused here)
            }
        });
        if (taken !== false) {
            return taken;
        }
    }
    return false;
}

// A tab's own id for what it keeps under names of its own (name + id), from
// the inputs it read ({value, own}: value.id, the id they were kept with):
// its own id again after a reload; the id of a tab that was closed, when
// the inputs are the last it left; a new one otherwise (the inputs another
// tab left while it lives, a duplicated tab's, none). A promise of
// {id, fresh} (fresh: the inputs had no id).
export async function tab_id(window, name, {value, own}) {
    const kept = typeof value?.id === "string" && value.id !== "" ? value.id : null;
    if (kept !== null) {
        // (Without locks, a tab's own id stays its own; another's is not
        // taken.)
        const taken = await hold_lock(window, name + kept, own ? 10 : 1);
        if (taken === true || (own && taken === null)) {
            return {id: kept, fresh: false};
        }
    }
    const id = `${Date.now().toString(36)}${Math.random().toString(36).slice(2, 8)}`;
    await hold_lock(window, name + id);
    return {id, fresh: kept === null};
}
