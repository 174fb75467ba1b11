// The lines a run is typed, as plain values: what lines entered give the
// program and what the page says of them (line_split.js; angles in degrees
// and minutes, angle_read.js), a paste made
// into lines, the lines entered that the program never read, each value's
// text as it was typed, and the input with the last value taken back. No
// DOM and no storage: line.js and page.js wire them to the page.
import { to_half_width } from "../shared/keyboard.js";
import { angles_said } from "./angle_read.js";
import { number_at, plain_number, split_line } from "./line_split.js";

// The kind of number the prompt written last asks for (asked: -1 none, 0
// the count's, k value k's: prompts.js), as line_split.js takes it.
const kind_asked = (asked) => (asked === 0 ? "count" : asked > 0 ? "value" : null);

// Lines entered (each without its line end; the first answers the prompt
// written last, asked, the others values): {lines, said}, the lines for the
// program, each with its line end, as many as they hold numbers, and what
// the page says of them ("" for nothing); or {lines: null, said} with the
// reason, when one of them is held back.
export function lines_given(lines, asked) {
    const kind = kind_asked(asked);
    // (A column of plain numbers, as most pastes are, goes as it is.)
    if (lines.every((text, i) => plain_number(text, i === 0 ? kind : "value"))) {
        return {lines: lines.map((text) => text + "\n"), said: ""};
    }
    const split = lines.map((text, i) => split_line(text, i === 0 ? kind : "value"));
    const held = split.find((result) => result.held !== undefined);
    if (held !== undefined) {
        return {lines: null, said: held.held};
    }
    // (Angles, a pasted column of them too, said once.)
    const angles = split.flatMap((result) => result.angles ?? []);
    const notes = split.filter((result) => result.angles === undefined).map((result) => result.note);
    return {lines: split.flatMap((result) => result.lines.map((text) => text + "\n")),
            said: [...notes, angles.length > 0 ? angles_said(angles) : ""].filter((note) => note !== "").join(" ")};
}

// A paste into the line's field, whose text is value with from..to
// selected: {lines, rest, mapped}, the complete lines it makes (each
// without its line end), what follows the last line end (it stays in the
// field), and whether a character a Chinese keyboard types was read as the
// ASCII it stands for (keyboard.js).
export function pasted_lines(value, from, to, text) {
    const half = to_half_width(text);
    const lines = (value.slice(0, from) + half + value.slice(to)).split(/\r\n|\r|\n/);
    const rest = lines.pop();
    return {lines, rest, mapped: half !== text};
}

// The lines entered from next on that the program has not read (it had
// all it asked for), the end of the input (null) and blank lines left out.
export const unread_lines = (lines, next) => lines.slice(next).filter((text) => text !== null && text.trim() !== "");

// Each value of a run as it was typed: the number that begins the last line
// read at its prompt, when it reads as that value (undefined when the value
// came from a line read at another prompt, 1 2 3 on one line). typed: the
// lines the program read; answered: the prompt each answered (asked, above).
export function values_as_typed(typed, answered, values) {
    const texts = new Array(values.length);
    typed.forEach((text, i) => {
        const k = answered[i] > 0 ? answered[i] : 0;
        const number = text === null || k < 1 || k > values.length ? "" : number_at(text);
        if (number !== "" && Object.is(Number(number), values[k - 1])) {
            texts[k - 1] = number;
        }
    });
    return texts;
}

// The last value entered taken back: the lines before the last that gave
// the program a number (without the lines after it that gave none), or
// null when none gave one. (The end of the input, Ctrl+D, is taken back
// alone.)
export function undone_input(typed, answered) {
    if (typed.at(-1) === null) {
        return typed.slice(0, -1);
    }
    let last = typed.length - 1;
    const gave = (i) => typed[i] !== null && number_at(typed[i], answered[i] === 0 ? "count" : "value") !== "";
    while (last >= 0 && !gave(last)) {
        --last;
    }
    return last < 0 ? null : typed.slice(0, last);
}
