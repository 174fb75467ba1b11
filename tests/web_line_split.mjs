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
// every code point). An angle in degrees, minutes and seconds at a
// value's prompt goes as decimal degrees: the page's reading of it is the
// lab's read_angle over arbitrary texts, and the program reads back the
// double the lab makes.
import { invisible_in, quoted } from "../web/shared/keyboard.js";
import { read_angle } from "../web/dialogue/angle_read.js";
import { split_line } from "../web/dialogue/line_split.js";
import { lines_given } from "../web/dialogue/typed_lines.js";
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
    // Angles in degrees, minutes and seconds, given as decimal degrees at
    // a value's prompt; at the count's, as typed.
    ["19°07′", "value", ["19.116666666666667"], "已将 19°07′ 按 19.116666666666667 读入（度）。"],
    ["19°07′30″", "value", ["19.125"], "已将 19°07′30″ 按 19.125 读入（度）。"],
    ["19°07'30\"", "value", ["19.125"], "按 19.125"],
    ["19°07’30”", "value", ["19.125"], "按 19.125"],
    ["19°07‘30“", "value", ["19.125"], "按 19.125"],
    ["19°07＇30＂", "value", ["19.125"], "按 19.125"],
    ["19°07''", "value", ["19.001944444444444"], "按 19.001944444444444"],
    [" 19° 07′ ", "value", ["19.116666666666667"], "已将 19° 07′ 按"],
    ["19°7.25′", "value", ["19.120833333333334"], "按 19.120833333333334"],
    ["19°07", "value", ["19.116666666666667"], "按 19.116666666666667"],
    ["-0°30′", "value", ["-0.5"], "已将 -0°30′ 按 -0.5 读入（度）。"],
    ["215°36′, 35°36′", "value", ["215.6", "35.6"], "已将 215°36′ 按 215.6、35°36′ 按 35.6 读入（度）。"],
    ["19°67′", "value", "held", "角度“19°67′”的分应小于 60。这一行没有读入"],
    ["19°07.25′30″", "value", "held", "只有最后一部分可以有小数"],
    ["19′07°", "value", "held", "度、分、秒要依次写"],
    ["1e5°", "value", "held", "请写成 19°07′30″ 或 19°7.25′ 的样子"],
    ["19°07′, 9.81", "value", "held", "角度“9.81”读不懂"],
    ["19°07,5′", "value", "held", "中的逗号可能是小数点"],
    ["19°07′", "count", ["19°07′"], "只读取了“19”（测量次数）；其后的“°07′”不是数"],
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
// A column of angles pasted: said once.
const column = lines_given(["19°07′", "19°08′", "19°09′", "19°10′", "9.81"], 1);
if (column.said !== "已将 19°07′ 按 19.116666666666667、19°08′ 按 19.133333333333333、19°09′ 按 19.15 等 4 个角度读入（度）。" ||
    column.lines.length !== 5) {
    fail(`a pasted column of angles: ${JSON.stringify(column)}`);
}

// The dialogue's reading of angles is the lab's read_angle, over arbitrary
// texts: the same fault, or the same double and the same exact fraction;
// and what the page gives the program reads back as that double.
const spaces = [" ", "\t", "\u00a0", "\u2009", "\u3000"];
const marks = ["°", "′", "″", "'", "\"", "’", "”", "‘", "“", "＇", "＂", "''"];
// (Long digits too, whose fraction n/d is beyond 2^53: no one division of
// doubles rounds it.)
const digits = fc.oneof(fc.string({unit: fc.constantFrom(..."0123456789"), maxLength: 4}),
                        fc.string({unit: fc.constantFrom(..."0123456789"), minLength: 14, maxLength: 31}));
const part = fc.tuple(digits, fc.option(digits), fc.constantFrom(...marks, ""), fc.constantFrom("", ...spaces))
    .map(([whole, fraction, mark, space]) => `${whole}${fraction === null ? "" : `.${fraction}`}${mark}${space}`);
const dms = fc.tuple(fc.constantFrom("", "-", "−", "+", " "), fc.array(part, {minLength: 1, maxLength: 4}))
    .map(([sign, parts]) => sign + parts.join(""));
const reading = fc.tuple(fc.nat(400), fc.nat(70), fc.nat(70), fc.nat(999), fc.constantFrom(0, 1, 2, 3))
    .map(([d, m, sec, f, form]) => [`${d}°${m}′`, `${d}°${m}′${sec}″`, `${d}°${m}.${f}′`,
                                    `${d}°${String(m).padStart(2, "0")}'${sec}.${f}"`][form]);
const arbitrary = fc.string({unit: fc.constantFrom(..."0123456789.-+x", ...marks, ...spaces), maxLength: 16});
let angles = 0;
await fc.assert(fc.asyncProperty(fc.oneof(dms, reading, arbitrary), async (text) => {
    const page = read_angle(text);
    const own = lab.read_angle({text});
    if (page.fault !== own.fault || (own.fault === "" && (!Object.is(page.degrees, own.degrees) ||
                                                          page.exact !== own.exact))) {
        throw new Error(`"${text}": the page reads ${JSON.stringify(page)}, the lab ` +
                        `${JSON.stringify({fault: own.fault, degrees: own.degrees, exact: own.exact})}`);
    }
    const got = split_line(text, "value");
    if (own.fault === "" && got.angles !== undefined && got.lines.length === 1) {
        ++angles;
        const read = await values_read(1, got.lines);
        if (read === null || !Object.is(read[0], own.degrees)) {
            throw new Error(`"${text}": given as ${got.lines}, the program read ${read}, not ${own.degrees}`);
        }
    }
    return true;
}), {numRuns: 1500, seed: 19073});

console.log(`${cases.length} lines as the page gives them; 400 arbitrary lines (${split} of them split): ` +
            "the numbers the page says are taken are the program's own values; the invisible characters named, " +
            "Unicode's and the lab's alike; 1500 arbitrary angles read as the lab reads them (" +
            `${angles} given to the program as decimal degrees, read back as the same double)`);
