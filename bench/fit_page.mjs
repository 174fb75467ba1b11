#!/usr/bin/env -S node --no-warnings
// The fit by a formula in the page, as a student meets it: each of NIST's
// nonlinear problems (one predictor) typed into the fit panel (模型 公式,
// 数据 from the file's data, 拟合公式 its model, 初值 a start), then the
// last keystroke of 初值, timed in the page from that key's keydown to
// the fit's lines in the panel (the heading of a fit, where before it the
// starting values lacked the last parameter's =, which that key types),
// and to the frame after them. Debian's chromium (playwright-core), headless, the page served
// over HTTP from loopback, this machine's processor as it is; each
// problem from each start the median of some runs (the = taken back
// and typed again). Target: each within 0.2 s. (The lab's
// module alone, under Node: bench/model_fit.mjs.)
//
//   bench/fit_page.mjs PAGE_FOLDER [--runs N] [--json]
import { chromium_launch_options, chromium_or_skip, serve } from "../tests/web_common.mjs";
import { nist_arguments, nist_names, nist_problem } from "../tests/nist_problem.mjs";

const page_folder = process.argv.slice(2).find((a) => !a.startsWith("--"));
const at = process.argv.indexOf("--runs");
const runs = at > 0 ? Number(process.argv[at + 1]) : 5;
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

const chromium = chromium_or_skip();
const server = await serve(page_folder);
const browser = await chromium.launch(chromium_launch_options);
const rows = [];
try {
    const context = await browser.newContext({viewport: {width: 1280, height: 900}, serviceWorkers: "block"});
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => document.body.dataset.state === "line" && !document.getElementById("fit").hidden);
    // Each keydown in 初值 noted; the first time after it that the fit's
    // lines begin with a fit's heading, and the frame after.
    await page.evaluate(() => {
        const lines = document.getElementById("fit-lines");
        globalThis.fit_timing = {key: null, lines: null, frame: null};
        document.getElementById("fit-starts").addEventListener("keydown", () => {
            globalThis.fit_timing = {key: performance.now(), lines: null, frame: null};
        }, {capture: true});
        new MutationObserver(() => {
            const t = globalThis.fit_timing;
            if (t.key !== null && t.lines === null && / 个点；公式 /.test(lines.firstElementChild?.textContent ?? "")) {
                t.lines = performance.now();
                requestAnimationFrame(() => {
                    t.frame = performance.now();
                });
            }
        }).observe(lines, {childList: true, subtree: true, characterData: true});
    });
    for (const name of nist_names()) {
        const problem = nist_problem(name);
        for (const start of [0, 1]) {
            const given = nist_arguments(problem, start);
            const equals = given.starts.lastIndexOf("=");
            // Everything but the last = of 初值 typed at once, the cursor
            // where it goes.
            await page.evaluate((fields) => {
                for (const [id, value] of Object.entries(fields)) {
                    const field = document.getElementById(id);
                    field.value = value;
                    field.dispatchEvent(new Event("input"));
                }
            }, {"fit-model": "formula", "fit-weights": "none", "fit-data": given.data, "fit-formula": given.formula,
                "fit-starts": given.starts.slice(0, equals) + given.starts.slice(equals + 1)});
            await page.focus("#fit-starts");
            await page.evaluate((at) => document.getElementById("fit-starts").setSelectionRange(at, at), equals);
            const to_lines = [];
            const to_frame = [];
            let heading = "";
            for (let run = 0; run < runs; ++run) {
                await page.waitForFunction(() => !/ 个点；公式 /.test(
                    document.getElementById("fit-lines").firstElementChild?.textContent ?? ""), null, {timeout: 60000});
                await page.keyboard.type("=");
                await page.waitForFunction(() => globalThis.fit_timing.frame !== null, null, {timeout: 60000});
                const t = await page.evaluate(() => globalThis.fit_timing);
                to_lines.push((t.lines - t.key) / 1000);
                to_frame.push((t.frame - t.key) / 1000);
                heading = await page.evaluate(() => document.getElementById("fit-lines").firstElementChild.textContent);
                await page.keyboard.press("Backspace");
            }
            rows.push({problem: name, start: start + 1, lines: median(to_lines), frame: median(to_frame),
                       heading: heading.replace(/复制$/, "").trim().slice(0, 40)});
        }
    }
    await context.close();
} finally {
    await browser.close();
    server.close();
}
rows.sort((a, b) => b.frame - a.frame);
if (process.argv.includes("--json")) {
    console.log(JSON.stringify({runs, rows}));
} else {
    for (const r of rows) {
        console.log(`${r.problem.padEnd(9)} start ${r.start}  to its lines ${(r.lines * 1000).toFixed(1).padStart(7)} ms,` +
                    ` to the next frame ${(r.frame * 1000).toFixed(1).padStart(7)} ms`);
    }
    const over = rows.filter((r) => r.frame > 0.2);
    console.log(`${rows.length} fits in the page, the median of ${runs} runs each; ${over.length} over 0.2 s`);
}
