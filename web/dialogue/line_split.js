// A line as the page gives it to the program. The program reads one number
// at a time by its grammar (its own white space skipped, the rest of a line
// left for the next read), and a line it cannot read from goes as a whole;
// so a line of several numbers apart by commas would lose all but the
// first. Here, before the program sees it:
//   - a line of several numbers, apart by commas (, ， 、), spaces or tabs,
//     is that many lines, one number each, as a pasted column is;
//   - a comma between two whole numbers (9,81) may be a decimal comma, and
//     a line of several parts apart by commas or spaces of which one is no
//     number (19.98,20.02,2O.00) would lose the numbers after it: such a
//     line is not given at all, and the page says why;
//   - a line of which the program takes only its beginning (9.81m, 5.5 as
//     the count) goes as typed, and the page says what it took;
//   - at a value's prompt, an angle in degrees, minutes and seconds
//     (19°07′30″), or several apart by commas, goes as decimal degrees,
//     and the page says so; one that is no angle (19°67′) is held, with
//     why (angle_read.js).
// The grammar here is the program's (its scan: [+-] digits [. digits]
// [(e|E) [+-] digits], at least one digit before the exponent; a count is
// [+-] digits), held to the program's own reader by a test. Its white
// space is ASCII's: a no-break space, a zero-width space or a byte order
// mark (pasted from a document or a web page) is no space to it, and the
// page names such a character where it quotes the line (keyboard.js's
// quoted), so that what it quotes never looks valid.
import { angle_line, angles_said } from "./angle_read.js";
import { invisible_in, quoted } from "../shared/keyboard.js";

const value_at = /^[ \t\n\v\f\r]*([+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)/;
const count_at = /^[ \t\n\v\f\r]*([+-]?[0-9]+)/;

// The number text begins with, by the program's grammar (white space before
// it skipped): its text, or "" when there is none. kind: "value" or "count".
export function number_at(text, kind = "value") {
    return (kind === "count" ? count_at : value_at).exec(text)?.[1] ?? "";
}

const separators = /[ \t,，、]+/;
// A comma between two whole numbers, with nothing around it.
const decimal_comma = /(?:^|[^0-9.eE+-])[+-]?[0-9]+,[0-9]+(?![0-9.eE])/;

// What becomes of line (without its line end), asked with a prompt of kind
// ("count", "value", or null when no prompt is known): {lines, note, taken},
// the lines for the program (each without its line end), what the page says
// of them ("" when nothing) and the numbers the program will take from them
// as they are written (with angles, [typed, given] for each angle given as
// decimal degrees), or {held} with the reason the line is not given.
// (A line of one plain number, as most are, at once.)
const plain = /^[ \t]*[+-]?[0-9]+(?:\.[0-9]*)?[ \t]*$/;

// Whether line is one plain number that the program takes whole at a
// prompt of kind: given as it is, nothing to say of it.
export function plain_number(line, kind) {
    return plain.test(line) && (kind !== "count" || !line.includes("."));
}

export function split_line(line, kind) {
    if (plain_number(line, kind)) {
        const number = line.trim();
        return {lines: [line], note: "", taken: [number]};
    }
    const trimmed = line.trim();
    if (decimal_comma.test(trimmed)) {
        return {held: `${quoted(trimmed)}中的逗号可能是小数点：小数点请用“.”（例如 9.81），几个值之间请用空格或“，”隔开。` +
                      "这一行没有读入，请改好后再按回车。"};
    }
    const angles = kind === "value" ? angle_line(line) : null;
    if (angles !== null) {
        return angles.held !== undefined ? angles : {...angles, note: angles_said(angles.angles)};
    }
    const parts = trimmed.split(separators).filter((part) => part !== "");
    const whole = (part, i) => number_at(part, i === 0 && kind === "count" ? "count" : "value") === part;
    if (parts.length > 1 && parts.every(whole)) {
        return {lines: parts, taken: parts, note: `这一行有 ${parts.length} 个数，已分成 ${parts.length} 行依次交给程序。`};
    }
    if (parts.length > 1) {
        const wrong = parts.find((part, i) => !whole(part, i));
        return {held: `这一行分成 ${parts.length} 个部分，其中${quoted(wrong)}不是${
                          parts.indexOf(wrong) === 0 && kind === "count" ? "测量次数（整数）" : "一个数"}：` +
                      "它和它后面的数都会丢失。这一行没有读入，请改好后再按回车。"};
    }
    // What the program will take from the line, one number after another,
    // until the rest begins with none (and goes).
    const taken = [];
    let rest = line;
    for (let k = kind ?? "value"; ; k = "value") {
        const number = number_at(rest, k);
        if (number === "") {
            break;
        }
        taken.push(number);
        rest = rest.slice(rest.indexOf(number) + number.length);
    }
    // (Trimmed of the program's white space alone: a no-break space left is
    // what the program cannot read.)
    const left = rest.replace(/^[ \t\n\v\f\r]+|[ \t\n\v\f\r]+$/g, "");
    if (kind !== null && taken.length > 0 && (taken.length > 1 || left !== "")) {
        const named = taken.map((number, i) => `“${number}”` + (i === 0 && kind === "count" ? "（测量次数）" : ""));
        return {lines: [line], taken, note: `程序从这一行${taken.length > 1 ? "依次" : "只"}读取了${named.join("、")}` +
                                     (left === "" ? "。" : `；其后的${quoted(left)}不是数，不会读入。`)};
    }
    if (kind !== null && taken.length === 0 && invisible_in(line).length > 0) {
        return {lines: [line], taken, note: `这一行${quoted(line.replace(/^[ \t]+|[ \t]+$/g, ""))}不是一个数：` +
                                     "程序不把不可见字符当作空白。"};
    }
    return {lines: [line], taken, note: ""};
}
