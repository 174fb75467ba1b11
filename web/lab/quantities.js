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
    // The quantities, a plain record that the calls below take: storage's
    // area (local), the list as it is now, those kept only in this page
    // (unsaved: key -> quantity) and who is told of a change (listeners).
    const q = {local: open_storage(window).local, list: [], unsaved: new Map(), listeners: []};
    load(q);
    // Another tab named, replaced or removed one.
    window.addEventListener("storage", (event) => {
        if (event.key === storage_key || event.key === null) {
            load(q);
            tell(q, true);
        }
    });
    return {
        all: () => q.list,

        // Calls listener(list, from_another_tab) whenever the quantities
        // change.
        listen(listener) {
            q.listeners.push(listener);
        },

        // The quantity of `key`, kept (or replaced), in the order they were
        // named: whether storage took it (if not, it is kept for as long as
        // the page lives).
        keep: (quantity) => keep(q, quantity),

        // The quantity of key, if there is one, goes.
        remove: (key) => remove(q, key),

        // The quantity of key, if there is one, kept under the key to_key
        // from now on.
        rekey: (key, to_key) => rekey(q, key, to_key),
    };
}

// The list from what storage holds (kept, as read from its JSON: what is
// no list of quantities counts for none), with those kept only here
// (unsaved: key -> quantity) in place of their stored copies, and behind
// them those storage never took.
export function merged(kept, unsaved) {
    const stored = Array.isArray(kept)
        ? kept.filter((q) => typeof q?.symbol === "string" && typeof q.key === "string") : [];
    return [...stored.map((q) => unsaved.get(q.key) ?? q),
            ...[...unsaved.values()].filter((q) => !stored.some((s) => s.key === q.key))];
}

// The list with quantity in it: in place of the one of its key, else last.
export function with_quantity(list, quantity) {
    const at = list.findIndex((q) => q.key === quantity.key);
    return at >= 0 ? list.map((kept, i) => (i === at ? quantity : kept)) : [...list, quantity];
}

// The list with the quantity of key under to_key, or null when there is
// none of key or one of to_key already.
export function rekeyed(list, key, to_key) {
    const at = list.findIndex((q) => q.key === key);
    return at >= 0 && !list.some((q) => q.key === to_key) ? list.map((kept, i) => (i === at ? {...kept, key: to_key} : kept)) : null;
}

// The list as storage holds it, with those kept only here.
function load(q) {
    q.list = merged(q.local.get_json(storage_key), q.unsaved);
}

function tell(q, from_another_tab = false) {
    for (const listener of q.listeners) {
        listener(q.list, from_another_tab);
    }
}

// The list as it is now, kept; whether storage took it (a quantity of
// millions of values may be beyond the quota); told to the listeners.
function changed(q, quantity) {
    const saved = q.local.set(storage_key, JSON.stringify(q.list));
    if (saved) {
        q.unsaved.clear();
    } else if (quantity !== null) {
        q.unsaved.set(quantity.key, quantity);
    }
    tell(q);
    return saved;
}

function keep(q, quantity) {
    load(q);
    q.list = with_quantity(q.list, quantity);
    return changed(q, quantity);
}

function remove(q, key) {
    load(q);
    if (q.list.some((kept) => kept.key === key)) {
        q.unsaved.delete(key);
        q.list = q.list.filter((kept) => kept.key !== key);
        changed(q, null);
    }
}

function rekey(q, key, to_key) {
    load(q);
    const list = rekeyed(q.list, key, to_key);
    if (list !== null) {
        q.list = list;
        q.unsaved.delete(key);
        changed(q, list.find((kept) => kept.key === to_key));
    }
}
