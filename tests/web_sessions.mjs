#!/usr/bin/env -S node --no-warnings
// The page against the Linux program: seeded random sessions driven in
// Chromium (playwright-core), each a count (sometimes after counts that are
// not numbers, re-asked; sometimes zero or negative) and lines of values,
// valid and invalid, one or several to a line, typed a line at a time or
// pasted as one CR LF block, the input ended by Ctrl+D where the program
// would ask for more. The result lines the page shows and the transcript it
// downloads must be the Linux program's output for the same input as the
// page reads it (what a Chinese keyboard types, a full-width digit among the
// values, mapped to ASCII: web/shared/keyboard.js; a line the page holds back, a
// comma that may be a decimal comma or a part that is no number among
// several, web/dialogue/line_split.js: typed, it stays in the field and is cleared,
// as the student would), byte for byte; the run must end
// with the picture or the line that says why there is none, and nothing may
// go wrong in the page.
//
//   web_sessions.mjs PAGE_FOLDER NATIVE_TYPEA [--sessions N] [--seed S]
// (40 sessions from seed 1 unless told; a longer run: fuzz/web_sessions)
import fs from "node:fs";
import { to_half_width } from "../web/shared/keyboard.js";
import { split_line } from "../web/dialogue/line_split.js";
import {
    arguments_or_skip, chromium_launch_options, chromium_or_skip, fail, gbk, guarded, log_text, native_output,
    no_faults, result_lines, serve, state, wait_for, wait_for_state,
} from "./web_common.mjs";

const {page_folder, native} = arguments_or_skip();
const option = (name, otherwise) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? Number(process.argv[at + 1]) : otherwise;
};
const sessions = option("--sessions", 40);
const first_seed = option("--seed", 1);
const chromium = chromium_or_skip();

// A small seeded generator (mulberry32).
function generator(seed) {
    let a = seed >>> 0;
    const next = () => {
        a = (a + 0x6d2b79f5) >>> 0;
        let t = a;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const int = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
    const pick = (list) => list[int(0, list.length - 1)];
    const digits = (n) => Array.from({length: n}, () => int(0, 9)).join("");
    return {next, int, pick, digits};
}

// One session: its lines (each with its line end) and how they are given.
function session(seed) {
    const g = generator(seed);
    const lines = [];
    for (let bad = g.int(0, 6) === 0 ? g.int(1, 2) : 0; bad > 0; --bad) {
        lines.push(g.pick(["x", "abc", "", "  ", "2147483648", "-2147483649", "+", "一"]));
    }
    const count = g.pick([0, -3, 1, 2, 2, 3, 3, 4, 5, 6, 7, 8, 10, 12, 20, 31]);
    lines.push(g.pick([`${count}`, ` ${count}`, `+${count}`.replace("+-", "-"), `${count}\t`]));
    // Values of every kind a student or a file may give.
    const base = g.pick(["9.8", "12.3", "0.1", "299792458", "1e300", "-0.004", "9007199254740993", "5e-324"]);
    const value = () => {
        switch (g.int(0, 12)) {
            case 0:
                return g.pick(["abc", "inf", "-nan", "0x10", "1,5", "-", ".", "+.e3", "1e", "1e+", "１"]);
            case 1:
                return base; // equal readings
            case 2:
                return `${g.int(-999, 999)}.${g.digits(g.int(0, 25))}`;
            case 3:
                return `${g.pick(["", "-", "+"])}${g.digits(g.int(1, 3))}e${g.int(-330, 310)}`;
            case 4:
                return `0.${g.digits(g.int(20, 60))}`;
            case 5:
                return g.pick(["1", "1.0000000000000002", "0.30000000000000004", "1.7976931348623157e308",
                               "-1.7976931348623157e308", "2.2250738585072014e-308", "4.9e-324", "0", "-0"]);
            default:
                return `${base.startsWith("-") ? "-" : ""}${(Math.abs(Number(base)) * (1 + (g.next() - 0.5) * 1e-3))
                    .toPrecision(g.int(3, 17))}`;
        }
    };
    const wanted = Math.max(0, count) + (g.int(0, 4) === 0 ? -g.int(1, 2) : 0);
    let line = [];
    for (let k = 0; k < wanted; ++k) {
        line.push(value());
        if (g.int(0, 2) !== 0) {
            lines.push(line.join(g.pick([" ", " ", "\t", "  "])));
            line = [];
        }
    }
    if (line.length > 0) {
        lines.push(line.join(" "));
    }
    if (g.int(0, 5) === 0) {
        lines.push("");
    }
    // (A paste that holds a line the page holds back is refused whole: such
    // a session is typed.)
    const held = lines.map((text) => split_line(to_half_width(text), null).held !== undefined);
    return {lines, held, pasted: g.int(0, 1) === 1 && !held.includes(true)};
}

// The Linux program's standard output for this input.
const run_native = (input) => native_output(native, input);

const server = await serve(page_folder);
const browser = await chromium.launch(chromium_launch_options);
let tried = 0;
const kinds = {typed: 0, pasted: 0, ended: 0, pictures: 0};
try {
    let context = null;
    let page = null;
    let driver = null;
    const seen = [];
    const open = async () => {
        await context?.close();
        context = await browser.newContext({acceptDownloads: true});
        page = await context.newPage();
        seen.length = 0;
        page.on("crash", () => seen.push("the renderer crashed"));
        page.on("pageerror", (error) => seen.push(`a page error: ${error}`));
        page.on("console", (message) => message.type() === "error" && seen.push(`on the console: ${message.text()}`));
        driver = guarded({value: (expression) => page.evaluate(expression), faults: () => seen});
        await page.goto(server.url);
        await wait_for_state(driver, "line");
    };
    for (let k = 0; k < sessions; ++k) {
        const seed = first_seed + k;
        const {lines, held, pasted} = session(seed);
        const input = lines.filter((_, i) => !held[i]).map((text) => text + "\n").join("");
        // Where the page's program would wait for more: the Linux program
        // reads more than this input when more is there.
        const output = run_native(to_half_width(input));
        const more = "1\n".repeat(64);
        const needs_end = !run_native(to_half_width(input) + more).equals(output);
        const what = `seed ${seed} (${pasted ? "pasted" : "typed"}${needs_end ? ", Ctrl+D" : ""}): ` +
                     JSON.stringify(input);

        // (A fresh page every eight sessions: Chromium drops a tab's downloads
        // that come too many in a row, one in about ten.)
        if (k % 8 === 0) {
            await open();
        } else {
            await page.click("#new-run");
            await wait_for_state(driver, "line");
        }
        const before = (await page.evaluate(log_text)).length;
        if (pasted) {
            await page.evaluate((text) => {
                const data = new DataTransfer();
                data.setData("text/plain", text);
                document.getElementById("line")
                    .dispatchEvent(new ClipboardEvent("paste", {clipboardData: data, bubbles: true, cancelable: true}));
            }, input.replaceAll("\n", "\r\n"));
        } else {
            for (const [i, text] of lines.entries()) {
                if ((await page.evaluate(state)) !== "line" && (await page.evaluate(state)) !== "busy") {
                    break; // the program has all it asks for
                }
                await page.locator("#line").pressSequentially(text);
                await page.keyboard.press("Enter");
                if (held[i]) {
                    await wait_for(driver, `document.getElementById("line-note").textContent.includes("没有读入") &&
                                           document.getElementById("line").value !== ""`, `${what}: "${text}" held back`);
                    await page.locator("#line").fill("");
                }
            }
        }
        if (needs_end) {
            await wait_for_state(driver, "line");
            await page.keyboard.press("Control+d");
        }
        await wait_for(driver, `${state} === "key"`, `${what}: the exit prompt`);
        const shown = (await page.evaluate(log_text)).slice(before);
        const expected = result_lines(gbk(output));
        if (result_lines(shown) !== expected) {
            fail(`${what}\nthe page shows:\n${result_lines(shown)}\nthe Linux program:\n${expected}`);
        }
        await page.keyboard.press("Enter");
        await wait_for_state(driver, "ended");
        const pictured = await page.evaluate(() => document.querySelector("#picture svg") !== null ||
                                                   document.querySelector("#picture p")?.textContent.includes("不画图") &&
                                                   "reason");
        if (!pictured) {
            fail(`${what}: neither a picture nor the line that says why`);
        }
        const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
        const transcript = fs.readFileSync(await download.path());
        if (!transcript.equals(output)) {
            fail(`${what}: the transcript (${transcript.length} bytes) is not the Linux program's ` +
                 `(${output.length} bytes):\n${gbk(transcript)}\n${gbk(output)}`);
        }
        await no_faults(driver);
        ++tried;
        ++kinds[pasted ? "pasted" : "typed"];
        kinds.ended += needs_end ? 1 : 0;
        kinds.pictures += pictured === true ? 1 : 0;
    }
    await context?.close();
    console.log(`${tried} sessions (seeds ${first_seed} to ${first_seed + sessions - 1}; ${kinds.typed} typed, ` +
                `${kinds.pasted} pasted, ${kinds.ended} ended by Ctrl+D, ${kinds.pictures} with a picture): the ` +
                "results shown and the transcript are the Linux program's");
} finally {
    await browser.close();
    server.close();
}
