#!/usr/bin/env -S node --no-warnings
// A line as the page gives it to the program (web/dialogue/line_split.js): a table of
// lines a student types, with what the page makes of them; and, over
// arbitrary lines, the numbers the page says the program takes are the
// values the program itself reads from the lines the page gives it, each
// the same double, none lost (the dialogue's own module, run on them). A
// line with an invisible character (a no-break space, a byte order mark,
// a zero-width space, none of them the program's white space) is never
// quoted back as if it were valid: the note names the character. The
// characters the page counts as invisible are Unicode's (the control
// characters, the spaces but ASCII's, the default-ignorable code points),
// and the lab's C++ names the same ones in its faults (symbol_check over
// every code point).
import { invisible_in, quoted } from "../web/shared/keyboard.js";
import { split_line } from "../web/dialogue/line_split.js";
import { program as compile, run_on_bytes } from "../web/dialogue/wasi_run.js";
import { fail, fast_check_or_skip, lab_or_skip, module_or_skip } from "./web_common.mjs";
import fs from "node:fs";

const cases = [
    // [line, prompt, lines given (or "held"), what is said (a part of it)]
    ["19.98, 20.02, 20.00, 19.96, 20.04", "value", ["19.98", "20.02", "20.00", "19.96", "20.04"], "5 个数"],
    ["19.98，20.02、20.00\t19.96  20.04", "value", ["19.98", "20.02", "20.00", "19.96", "20.04"], "5 个数"],
    ["19.98,20.02", "value", ["19.98", "20.02"], "2 个数"],
    ["5 19.98 20.02", "count", ["5", "19.98", "20.02"], "3 个数"],
    ["1e5,3", "value", ["1e5", "3"], "2 个数"],
    ["9,81", "value", "held", "小数点"],
    ["-3,5", "value", "held", "小数点"],
    ["1,234,567", "value", "held", "小数点"],
    ["9.81m", "value", ["9.81m"], "只读取了“9.81”；其后的“m”"],
    ["5.5", "count", ["5.5"], "依次读取了“5”（测量次数）、“.5”"],
    ["3 1 2 x", "count", "held", "其中“x”不是一个数"],
    ["5 次", "count", "held", "其中“次”不是一个数"],
    ["19.98,20.02,2O.00", "value", "held", "其中“2O.00”不是一个数"],
    ["5.5 3", "count", "held", "其中“5.5”不是测量次数（整数）"],
    ["9.81", "value", ["9.81"], ""],
    [" 9.81 ", "value", [" 9.81 "], ""],
    ["abc", "value", ["abc"], ""],
    ["", "value", [""], ""],
    // Invisible characters, named.
    ["9.81\u00a0", "value", ["9.81\u00a0"], "其后的“\u00a0”（含不可见字符 U+00A0）不是数"],
    ["9.81\u00a09.79", "value", ["9.81\u00a09.79"], "其后的“\u00a09.79”（含不可见字符 U+00A0）不是数"],
    ["\ufeff9.81", "value", ["\ufeff9.81"], "这一行“\ufeff9.81”（含不可见字符 U+FEFF）不是一个数"],
    ["\u00a0\u00a09.81", "count", ["\u00a0\u00a09.81"], "（含不可见字符 U+00A0）不是一个数"],
    ["9.81, 9\u200b.79", "value", "held", "其中“9\u200b.79”（含不可见字符 U+200B）不是一个数"],
    ["19.98,20.02\u2060,20.00", "value", "held", "其中“20.02\u2060”（含不可见字符 U+2060）不是一个数"],
    ["9\u200c,81", "value", "held", "（含不可见字符 U+200C）"],
    ["9,81\u200b", "value", "held", "“9,81\u200b”（含不可见字符 U+200B）中的逗号"],
    ["x\u200d", "value", ["x\u200d"], "这一行“x\u200d”（含不可见字符 U+200D）不是一个数"],
];
const wrong = [];
for (const [line, kind, lines, said] of cases) {
    const got = split_line(line, kind);
    const given = got.held !== undefined ? "held" : got.lines;
    const words = got.held ?? got.note;
    if (JSON.stringify(given) !== JSON.stringify(lines) || !words.includes(said) || (said === "") !== (words === "")) {
        wrong.push(`"${line}" at the ${kind} prompt: ${JSON.stringify(given)}, said "${words}"`);
    }
}
if (wrong.length > 0) {
    fail(`lines as the page gives them:\n${wrong.join("\n")}`);
}

// The invisible characters, over every code point: Unicode's control
// characters, spaces (but ASCII's), line and paragraph separators and
// default-ignorable code points, as Node's Unicode tables have them; and
// the lab's, in symbol_check's fault for a symbol with one in it.
const unicode_invisible = /[\p{Cc}\p{Zs}\p{Zl}\p{Zp}\p{Default_Ignorable_Code_Point}]/u;
const {lab} = await lab_or_skip(process.argv[2]);
const disagree = [];
for (let code = 0; code <= 0x10ffff; ++code) {
    if (code >= 0xd800 && code <= 0xdfff) {
        continue;
    }
    const c = String.fromCodePoint(code);
    const name = `U+${code.toString(16).toUpperCase().padStart(4, "0")}`;
    const page = invisible_in(c).length === 1;
    if (page !== (code !== 0x20 && unicode_invisible.test(c)) || quoted(c).includes(name) !== page) {
        disagree.push(`${name}: the page ${page ? "counts" : "does not count"} it invisible`);
    }
    // (The lab, for every code point of the BMP and the planes' ranges
    // that hold invisible ones, each with its neighbours.)
    if (code < 0x10000 || page || is_near(code)) {
        const why = lab.symbol_check({symbol: `a${c}`}).why;
        if (why.includes(`不可见字符 ${name}）`) !== page) {
            disagree.push(`${name}: the lab says "${why}"`);
        }
    }
    if (disagree.length > 8) {
        break;
    }
}
function is_near(code) {
    return [0x1bca0, 0x1bca3, 0x1d173, 0x1d17a, 0xe0000, 0xe0fff].some((edge) => Math.abs(code - edge) <= 2);
}
if (disagree.length > 0) {
    fail(`the invisible characters:\n${disagree.join("\n")}`);
}

// The values the program reads from these lines, after the count.
const program = compile(fs.readFileSync(module_or_skip(process.argv[2])));
async function values_read(count, lines) {
    const input = new TextEncoder().encode([String(count), ...lines].map((line) => `${line}\n`).join(""));
    let values = null;
    await run_on_bytes(program, input, {
        results: (results) => {
            values = results === null ? null : Array.from(results.values);
        },
    });
    return values;
}

const fc = fast_check_or_skip();
const line = fc.array(fc.constantFrom(..."0123456789", "+", "-", ".", "e", "E", " ", "\t", ",", "，", "、", "x"),
                      {maxLength: 24}).map((chars) => chars.join(""));
// Lines of numbers as students type them: doubles and whole numbers apart
// by the separators (a comma without a space among them).
const numbers = fc.tuple(fc.array(fc.oneof(fc.double({noNaN: true, noDefaultInfinity: true}).map(String),
                                           fc.integer().map(String), fc.constantFrom("9.81", "0.0", ".5", "7.")),
                                  {minLength: 1, maxLength: 6}),
                         fc.constantFrom(" ", ", ", "，", "、", "\t", ",", " , "))
    .map(([parts, separator]) => parts.join(separator));
let split = 0;
await fc.assert(fc.asyncProperty(fc.oneof(line, numbers), async (typed) => {
    const got = split_line(typed, "value");
    if (got.held !== undefined || got.taken.length === 0) {
        return true;
    }
    split += got.lines.length > 1 ? 1 : 0;
    const read = await values_read(got.taken.length, got.lines);
    const expected = got.taken.map(Number);
    if (read === null || read.length !== expected.length || !read.every((v, i) => Object.is(v, expected[i]))) {
        throw new Error(`"${typed}": the page says ${JSON.stringify(got.taken)}, the program read ${JSON.stringify(read)}`);
    }
    return true;
}), {numRuns: 400, seed: 20261215});
console.log(`${cases.length} lines as the page gives them; 400 arbitrary lines (${split} of them split): ` +
            "the numbers the page says are taken are the program's own values; the invisible characters named, " +
            "Unicode's and the lab's alike");
