#!/usr/bin/env -S node --no-warnings
// What the dialogue's page shows and gives, from plain state, under Node (no
// browser, no DOM): each pure function of web/dialogue/ against a table of
// cases and the exact values expected.
//   - typed_lines.js: what lines entered give the program and what the page
//     says of them (a column as it is, lines split, one held back, the
//     first line's prompt against the rest), a paste made into lines, the
//     lines the program never read, each value's text as typed, the input
//     with the last value taken back;
//   - page_said.js: what the storage note says, the page's error line, the
//     note of lines never read;
//   - kept_records.js: which record is a run, an earlier version's run,
//     the runs offered and their order, the last finished run read back,
//     the offer's row of a run;
//   - log.js: what the log shows of a text (its complete lines, the
//     unfinished one, the field's name) and how lines fall into blocks;
//   - prompts.js: the prompt written last, told from the program's bytes
//     however they are cut into writes, and a prompt asked again.
// (What a single line splits into and what is said of it, against the
// program's own reading, is web.LineSplit's.)
//
//   web_dialogue.mjs
import assert from "node:assert/strict";
import { block_pieces, shown_text } from "../web/dialogue/log.js";
import { create as create_prompts } from "../web/dialogue/prompts.js";
import { earlier_run, finished_run, offer_row, offered_runs, run_record } from "../web/dialogue/kept_records.js";
import { problem_text, storage_from_start, storage_trouble, unread_note } from "../web/dialogue/page_said.js";
import { lines_given, pasted_lines, undone_input, unread_lines, values_as_typed } from "../web/dialogue/typed_lines.js";
import { fail } from "./web_common.mjs";

const wrong = [];
let checked = 0;
// Each case: a name, what the function gave, what was expected.
function check(name, got, expected) {
    ++checked;
    try {
        assert.deepStrictEqual(got, expected);
    } catch {
        wrong.push(`${name}: got ${JSON.stringify(got)}, expected ${JSON.stringify(expected)}`);
    }
}

const comma_held = "“9,81”中的逗号可能是小数点：小数点请用“.”（例如 9.81），几个值之间请用空格或“，”隔开。" +
                   "这一行没有读入，请改好后再按回车。";
const split_3 = "这一行有 3 个数，已分成 3 行依次交给程序。";

// lines_given: lines entered, the prompt written last (-1 none, 0 the
// count's, k value k's) -> {lines, said}.
for (const [name, lines, asked, expected] of [
    ["a value", ["9.81"], 1, {lines: ["9.81\n"], said: ""}],
    ["a pasted column", ["3", "9.81", "  9.79\t", "-1."], 0, {lines: ["3\n", "9.81\n", "  9.79\t\n", "-1.\n"], said: ""}],
    ["an empty line", [""], 1, {lines: ["\n"], said: ""}],
    ["no number, said by the program", ["abc"], 1, {lines: ["abc\n"], said: ""}],
    ["a line of three", ["9.81, 9.79，9.83"], 1, {lines: ["9.81\n", "9.79\n", "9.83\n"], said: split_3}],
    ["the count, then a line of three", ["3", "1 2、3"], 0, {lines: ["3\n", "1\n", "2\n", "3\n"], said: split_3}],
    ["two notes, joined", ["1 2 3", "9.81m"], 2,
     {lines: ["1\n", "2\n", "3\n", "9.81m\n"],
      said: `${split_3} 程序从这一行只读取了“9.81”；其后的“m”不是数，不会读入。`}],
    ["a decimal count", ["5.5"], 0, {lines: ["5.5\n"], said: "程序从这一行依次读取了“5”（测量次数）、“.5”。"}],
    ["5.5 as a value", ["5.5", "5.5"], 1, {lines: ["5.5\n", "5.5\n"], said: ""}],
    ["5.5 after the count", ["3", "5.5"], 0, {lines: ["3\n", "5.5\n"], said: ""}],
    ["a decimal comma holds the whole paste", ["1", "9,81", "2 3"], 1, {lines: null, said: comma_held}],
    ["a part that is no number", ["9.81 2O.00"], 1,
     {lines: null, said: "这一行分成 2 个部分，其中“2O.00”不是一个数：它和它后面的数都会丢失。这一行没有读入，请改好后再按回车。"}],
    ["no prompt yet: nothing said of a line taken in part", ["9.81m"], -1, {lines: ["9.81m\n"], said: ""}],
    ["no prompt yet: a line still split", ["1 2 3"], -1, {lines: ["1\n", "2\n", "3\n"], said: split_3}],
]) {
    check(`lines_given: ${name}`, lines_given(lines, asked), expected);
}

// pasted_lines: the field's text, its selection, the text pasted.
for (const [name, [value, from, to, text], expected] of [
    ["a column with CR LF", ["", 0, 0, "9.81\r\n9.79\r\n"], {lines: ["9.81", "9.79"], rest: "", mapped: false}],
    ["into the middle, over the selection", ["1x2", 1, 2, "3\n4"], {lines: ["13"], rest: "42", mapped: false}],
    ["CR alone, LF alone, a tab kept", ["", 0, 0, "1\r2\n3\t4"], {lines: ["1", "2"], rest: "3\t4", mapped: false}],
    ["full-width, read as ASCII", ["", 0, 0, "９．８１\n"], {lines: ["9.81"], rest: "", mapped: true}],
    ["no line end", ["9", 1, 1, "\t.81"], {lines: [], rest: "9\t.81", mapped: false}],
]) {
    check(`pasted_lines: ${name}`, pasted_lines(value, from, to, text), expected);
}

// unread_lines: the lines entered, from which on they are unread.
check("unread_lines", unread_lines(["3\n", "1\n", "  \n", null, "2 \n", "\n"], 1), ["1\n", "2 \n"]);
check("unread_lines: none", unread_lines(["3\n", "1\n"], 2), []);

// values_as_typed: the lines read, the prompt each answered, the values.
for (const [name, typed, answered, values, expected] of [
    ["as typed", ["2\n", "9.810\n", "1e1\n"], [0, 1, 2], [9.81, 10], ["9.810", "1e1"]],
    ["the last line at a prompt", ["2\n", "abc\n", "+9.8\n", "0\n"], [0, 1, 1, 2], [9.8, 0], ["+9.8", "0"]],
    ["a value from another prompt's line", ["2\n", "1 2\n"], [0, 1], [1, 2], ["1", undefined]],
    ["-0 is not 0", ["1\n", "-0\n"], [0, 1], [0], [undefined]],
    ["a value from the count's line", ["5.5\n", "1\n"], [0, 2], [0.5, 1], [undefined, "1"]],
    ["the end of the input", ["2\n", "1\n", null], [0, 1, 2], [1, 2], ["1", undefined]],
]) {
    // (A value with no text is a hole in the list the page gets.)
    check(`values_as_typed: ${name}`, Array.from(values_as_typed(typed, answered, values)), expected);
}

// undone_input: the lines read, the prompt each answered.
for (const [name, typed, answered, expected] of [
    ["the last value", ["3\n", "9.81\n", "9.79\n"], [0, 1, 2], ["3\n", "9.81\n"]],
    ["with the lines after it that gave none", ["3\n", "9.81\n", "abc\n", "\n"], [0, 1, 2, 2], ["3\n"]],
    ["the count", ["3\n"], [0], []],
    ["a count that is no whole number", [".5\n"], [0], null],
    ["nothing that gave a number", ["abc\n"], [0], null],
    ["nothing read", [], [], null],
    ["the end of the input, alone", ["3\n", "9.81\n", null], [0, 1, 2], ["3\n", "9.81\n"]],
]) {
    check(`undone_input: ${name}`, undone_input(typed, answered), expected);
}

// page_said.js.
const refused = "此浏览器不让本页保存数据（隐私窗口、存储空间已满，或不允许本页保存）：重新载入页面后，已输入的数据将会丢失。";
const tab = "此浏览器不让本页为这个标签页保存数据：重新载入页面后，本页不会自动回到这次测量（没有结束的测量可以在列出时点“继续”接着做）。";
const full = "此浏览器没能保存刚才的数据（存储空间已满，或不允许本页保存）：重新载入页面后，没有保存的部分将会丢失。";
for (const [usable, tab_usable, from_start] of [[true, true, null], [true, false, "tab"], [false, true, "refused"],
                                                 [false, false, "refused"]]) {
    check(`storage_from_start(${usable}, ${tab_usable})`, storage_from_start(usable, tab_usable), from_start);
}
for (const [from_start, refused_now, expected] of [[null, false, null], [null, true, full], ["tab", false, tab],
                                                   ["tab", true, full], ["refused", false, refused],
                                                   ["refused", true, refused]]) {
    check(`storage_trouble(${from_start}, ${refused_now})`, storage_trouble(from_start, refused_now), expected);
}
const errors = ["a", "b", "c", "d", "e", "f", "g"];
for (const [count, trouble, expected] of [
    [1, null, "页面出错（a）。请重新载入页面：这次测量已输入的数据会保留。"],
    [5, full, "页面出错（a；b；c；d；e）。请重新载入页面（见下面关于保存的说明）。"],
    [7, null, "页面出错（a；b；c；d；e；另有 2 个错误）。请重新载入页面：这次测量已输入的数据会保留。"],
]) {
    check(`problem_text: ${count} errors`, problem_text(errors.slice(0, count), trouble), expected);
}
for (const [unread, expected] of [
    [[], ""],
    [[" 9.81\n", "9.79\n"], "程序已读到它要的全部数据：其后输入的 2 行没有读取（9.81，9.79）。"],
    [["1\n", "2\n", "3\n", "4\n"], "程序已读到它要的全部数据：其后输入的 4 行没有读取（1，2，3……）。"],
]) {
    check(`unread_note: ${unread.length} lines`, unread_note(unread), expected);
}

// kept_records.js.
const prefix = "typea.run.";
for (const [name, record, expected] of [
    ["nothing kept", null, null],
    ["no lines", {input: []}, null],
    ["lines that are no list", {input: "3\n"}, null],
    ["a run", {started: 1, input: ["3\n"]}, {started: 1, input: ["3\n"]}],
]) {
    check(`run_record: ${name}`, run_record(record), expected);
}
check("earlier_run: a run", earlier_run({input: ["3\n", null]}, 36 ** 2, prefix),
      {key: "typea.run.100", record: {started: 1296, updated: 1296, input: ["3\n", null]}});
check("earlier_run: none", earlier_run({input: []}, 1, prefix), null);
const run = (id, updated) => ({id, updated, input: ["1\n"]});
check("offered_runs: newest first, none held elsewhere",
      offered_runs([run("a", 2), run("b", undefined), run("c", 3), run("d", 9)], new Set(["typea.run.d", "d"]), prefix),
      [run("c", 3), run("a", 2), run("b", undefined)]);
for (const [name, record, settings, expected] of [
    ["kept", {input: ["1\n"], removed: 2}, {key: "k"}, {input: ["1\n"], settings: {key: "k"}, removed: 2}],
    ["an earlier record, no removed", {input: []}, {key: "k", k: "two"}, {input: [], settings: {key: "k", k: "two"},
                                                                       removed: null}],
    ["no settings", {input: ["1\n"]}, null, null],
    ["settings without their key", {input: ["1\n"]}, {k: "two"}, null],
    ["no record", null, {key: "k"}, null],
]) {
    check(`finished_run: ${name}`, finished_run(record, settings), expected);
}
// (The time as the browser's locale writes it, here in this machine's
// time zone.)
const march_5 = new Date(2024, 2, 5, 9, 7).getTime();
for (const [name, record, text] of [
    ["its first lines", {started: 0, updated: march_5, input: ["3\n", " 9.81\n", null]}, "3/5 09:07：3，9.81（共 2 行）"],
    ["more than four, blank lines left out",
     {started: march_5, input: ["5\n", "\n", "1\n", "2\n", "3\n", "4\n"]}, "3/5 09:07：5，1，2，3……（共 5 行）"],
]) {
    check(`offer_row: ${name}`, offer_row(record),
          {text, go_on: `继续这次测量：${text}`, discard: `删除这次测量：${text}`});
}

// log.js. shown_text: the unfinished line, the text added.
for (const [name, unfinished, added, expected] of [
    ["a prompt alone", "", "请输入重复测量次数：", {lines: "", unfinished: "请输入重复测量次数：", label: "请输入重复测量次数："}],
    ["an echo ends the line, the next prompt behind it", "请输入第1次测量数据： ", "9.81\n请输入第2次测量数据： ",
     {lines: "请输入第1次测量数据： 9.81\n", unfinished: "请输入第2次测量数据： ", label: "请输入第2次测量数据："}],
    ["lines only: the field keeps its name", "a", "b\n\nc\n", {lines: "ab\n\nc\n", unfinished: "", label: null}],
    ["blank behind the last line end", "", "x\n  ", {lines: "x\n", unfinished: "  ", label: null}],
]) {
    check(`shown_text: ${name}`, shown_text(unfinished, added), expected);
}
// block_pieces: lines, the last block's lines (null: none), lines a block.
const lines_of = (count) => "x\n".repeat(count);
for (const [name, text, last, expected] of [
    ["into an empty log", lines_of(2), null, [{fresh: true, text: lines_of(2), lines: 2}]],
    ["onto a block with room", "a\nb\n", 1, [{fresh: false, text: "a\nb\n", lines: 3}]],
    ["filling it, then new blocks", lines_of(9), 2,
     [{fresh: false, text: lines_of(2), lines: 4}, {fresh: true, text: lines_of(4), lines: 4},
      {fresh: true, text: lines_of(3), lines: 3}]],
    ["behind a full block", "\n", 4, [{fresh: true, text: "\n", lines: 1}]],
    ["nothing", "", 3, []],
]) {
    check(`block_pieces: ${name}`, block_pieces(text, last, 4), expected);
}

// prompts.js: the program's writes (texts, or bytes), then the prompt
// written last and whether one was asked again, as the page asks.
const prompt_texts = {count_prompt: "请输入重复测量次数：", value_prompt_head: "请输入第", value_prompt_tail: "次测量数据： "};
const utf8 = (text) => new TextEncoder().encode(text);
for (const [name, writes, now] of [
    ["nothing written", [], -1],
    ["the count's", ["请输入重复测量次数："], 0],
    ["value 12's", ["\n请输入第12次测量数据： "], 12],
    ["cut into writes", ["请输入第", "1", "0", "次测量", "数据： "], 10],
    ["cut inside a character", [utf8("请输入第7次测量数据： ").subarray(0, 5), utf8("请输入第7次测量数据： ").subarray(5)], 7],
    ["the results after the last prompt", ["请输入第3次测量数据： ", "\n\n该数据的平均值为：9.810000\n"], 3],
    ["no digits between head and tail", ["请输入第4次测量数据： ", "请输入第次测量数据： "], 4],
    ["digits without the head", ["请输入第4次测量数据： ", "12次测量数据： "], 4],
    ["a write longer than what is kept", [`${"x".repeat(300)}请输入第123次测量数据： `], 123],
    ["a long write after a prompt", ["请输入第5次测量数据： ", "y".repeat(300)], 5],
    ["cut into writes beyond what is kept", ["x".repeat(100), "请输入第", "12次测量数据： "], 12],
]) {
    const prompts = create_prompts(prompt_texts);
    for (const text of writes) {
        prompts.wrote(typeof text === "string" ? utf8(text) : text);
    }
    check(`prompts.now: ${name}`, prompts.now(), now);
}
{
    const prompts = create_prompts(prompt_texts);
    prompts.wrote(utf8("请输入第2次测量数据： "));
    const asked = [];
    // (A run fed again shows many prompts at once: the last against the
    // one before it.)
    for (const text of ["请输入重复测量次数：3\n请输入第1次测量数据： ", "abc\n请输入第1次测量数据： ", "",
                        "9.81\n请输入第2次测量数据： 请输入第2次测量数据： 请输入第3次测量数据： ",
                        "请输入第1次测量数据： 请输入第1次测量数据： "]) {
        prompts.saw(text);
        asked.push(prompts.asked_again());
    }
    prompts.saw("请输入第1次测量数据： ");
    prompts.reset();
    prompts.saw("请输入第1次测量数据： ");
    asked.push(prompts.asked_again());
    check("prompts.asked_again: again, asked once, a new prompt, a run begun", [...asked, prompts.now()],
          [false, true, false, false, true, false, -1]);
}

if (wrong.length > 0) {
    fail(`${wrong.length} of ${checked} cases:\n${wrong.join("\n")}`);
}
console.log(`${checked} cases: the dialogue's lines, sayings and kept runs as expected`);
