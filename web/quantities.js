// The measured quantities a student has named (the lab panel's 符号), for
// indirect measurement: each with its symbol, its values, the limit of error
// and the unit as typed, its mean as printed and its u_C (the doubles and
// their texts, all the program's), kept in this browser's storage
// (localStorage, key typea.quantities) across new runs and reloads, and
// shared by the tabs of this browser. A quantity belongs to the run it
// came from (its key): naming that run again replaces it. Where storage is
// refused, they are kept for as long as the page lives.
const storage_key = "typea.quantities";

export function open(window) {
    let local = null;
    try {
        local = window.localStorage;
        local.getItem(storage_key);
    } catch {
        local = null;
    }
    let list = [];
    const listeners = [];

    function load() {
        try {
            const kept = JSON.parse(local?.getItem(storage_key) ?? "[]");
            list = Array.isArray(kept) ? kept.filter((q) => typeof q?.symbol === "string" && typeof q.key === "string")
                                       : [];
        } catch {
            list = [];
        }
    }

    // The list kept in storage, and told to the listeners: whether storage
    // took it (a quantity of millions of values may be beyond the quota).
    function changed() {
        let saved = local !== null;
        try {
            local?.setItem(storage_key, JSON.stringify(list));
        } catch {
            saved = false; // kept for as long as the page lives
        }
        for (const listener of listeners) {
            listener(list);
        }
        return saved;
    }

    load();
    // Another tab named or removed one.
    window.addEventListener("storage", (event) => {
        if (event.key === storage_key) {
            load();
            for (const listener of listeners) {
                listener(list);
            }
        }
    });

    return {
        all: () => list,

        // Calls listener(list) whenever the quantities change.
        listen(listener) {
            listeners.push(listener);
        },

        // The quantity of run `key`, kept (or replaced), in the order the
        // runs were named: whether storage took it (if not, it is kept for
        // as long as the page lives).
        keep(quantity) {
            const at = list.findIndex((q) => q.key === quantity.key);
            if (at >= 0) {
                list[at] = quantity;
            } else {
                list.push(quantity);
            }
            return changed();
        },

        // Run key's quantity, if there is one, goes.
        remove(key) {
            if (list.some((q) => q.key === key)) {
                list = list.filter((q) => q.key !== key);
                changed();
            }
        },
    };
}
