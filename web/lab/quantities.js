// The measured quantities a student has named (the lab panel's 符号), for
// indirect measurement: each with its symbol, its values, the limit of error
// and the unit as typed, its mean as printed and its u_C (the doubles and
// their texts, all the program's), kept in this browser's storage
// (localStorage, key typea.quantities) across new runs and reloads, and
// shared by the tabs of this browser. A quantity belongs to what it came
// from (its key: a run's, a tab's fit's slope or intercept): naming that
// again replaces it. Each change is made to the list as storage holds it
// then, so that a change another tab made a moment before is not undone.
// Where storage refuses a quantity, it is kept for as long as the page
// lives.
import { open_storage } from "../shared/storage.js";

const storage_key = "typea.quantities";

export function open(window) {
    const local = open_storage(window).local;
    let list = [];
    const unsaved = new Map(); // key -> a quantity kept only in this page
    const listeners = [];

    // The list as storage holds it, with those kept only here.
    function load() {
        const kept = local.get_json(storage_key);
        const stored = Array.isArray(kept)
            ? kept.filter((q) => typeof q?.symbol === "string" && typeof q.key === "string") : [];
        list = [...stored.map((q) => unsaved.get(q.key) ?? q),
                ...[...unsaved.values()].filter((q) => !stored.some((s) => s.key === q.key))];
    }

    function tell(from_another_tab = false) {
        for (const listener of listeners) {
            listener(list, from_another_tab);
        }
    }

    // The list as it is now, kept; whether storage took it (a quantity of
    // millions of values may be beyond the quota); told to the listeners.
    function changed(quantity) {
        const saved = local.set(storage_key, JSON.stringify(list));
        if (saved) {
            unsaved.clear();
        } else if (quantity !== null) {
            unsaved.set(quantity.key, quantity);
        }
        tell();
        return saved;
    }

    load();
    // Another tab named, replaced or removed one.
    window.addEventListener("storage", (event) => {
        if (event.key === storage_key || event.key === null) {
            load();
            tell(true);
        }
    });

    return {
        all: () => list,

        // Calls listener(list, from_another_tab) whenever the quantities
        // change.
        listen(listener) {
            listeners.push(listener);
        },

        // The quantity of `key`, kept (or replaced), in the order they were
        // named: whether storage took it (if not, it is kept for as long as
        // the page lives).
        keep(quantity) {
            load();
            const at = list.findIndex((q) => q.key === quantity.key);
            if (at >= 0) {
                list[at] = quantity;
            } else {
                list.push(quantity);
            }
            return changed(quantity);
        },

        // The quantity of key, if there is one, goes.
        remove(key) {
            load();
            if (list.some((q) => q.key === key)) {
                unsaved.delete(key);
                list = list.filter((q) => q.key !== key);
                changed(null);
            }
        },

        // The quantity of key, if there is one, kept under the key to_key
        // from now on.
        rekey(key, to_key) {
            load();
            const at = list.findIndex((q) => q.key === key);
            if (at >= 0 && !list.some((q) => q.key === to_key)) {
                list[at] = {...list[at], key: to_key};
                unsaved.delete(key);
                changed(list[at]);
            }
        },
    };
}
