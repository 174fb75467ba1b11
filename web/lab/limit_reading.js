// The instrument's limit of error (仪器允差 Δ仪) as the lab read it (its
// contract's limit_reading), for the lab panel's result and the paired
// readings' y: whether it is a number, and why one typed cannot be used.
// One table of the reasons, by the lab's names.

import { quoted } from "../shared/keyboard.js";
import { named } from "./lab_module.js";

const reasons = [
    ["not_a_number", "不是一个数"],
    ["negative", "是负数（允差应不小于零）"],
    ["not_finite", "超出了双精度的范围"],
];

// Whether the lab read the limit as a number.
export const limit_given = (contract, reading) => reading === named(contract, "limit_reading", "number");

// The limit as typed (typed: trimmed) with why it cannot be used
// (“abc”不是一个数), or "" where it can, or where none was typed.
export function limit_refused(contract, reading, typed) {
    const [none, number] = named(contract, "limit_reading", "none", "number");
    if (reading === none || reading === number) {
        return "";
    }
    const table = Object.fromEntries(reasons.map(([name, text]) => [named(contract, "limit_reading", name), text]));
    return `${quoted(typed)}${table[reading]}`;
}
