// A panel's inputs kept in this browser (storage.js's tab_inputs, the
// tab's own): its text fields by name, its rounding box and its coverage
// factor, put back as they were left and written again as they change.

import { kept_coverage } from "./coverage.js";
import { open_storage, tab_inputs } from "../shared/storage.js";

// fields: {texts: {name: input}, round_up: a checkbox, k: the coverage
// factor's select}; earlier_k(k): the choice an earlier version's kept k
// stands for. The fields get what was left (a text that is not one, "");
// the answer: {left: tab_inputs' read(), kept: the inputs left (an object),
// write(more, left = true): the inputs as they are now, with more's fields
// in front, kept; whether a reload of the tab gets them back}.
export function panel_inputs(window, storage_key, fields, contract, earlier_k = (k) => k) {
    const inputs = tab_inputs(open_storage(window), storage_key);
    const left = inputs.read();
    const kept = left.value ?? {};
    for (const [name, input] of Object.entries(fields.texts)) {
        input.value = typeof kept[name] === "string" ? kept[name] : "";
    }
    fields.round_up.checked = kept.round_up === true;
    fields.k.value = kept_coverage(contract, earlier_k(kept.k));
    return {
        left,
        kept,
        write(more = {}, typed = true) {
            const now = {...more};
            for (const [name, input] of Object.entries(fields.texts)) {
                now[name] = input.value;
            }
            return inputs.write({...now, round_up: fields.round_up.checked, k: fields.k.value}, typed);
        },
    };
}
