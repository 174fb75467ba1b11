#!/usr/bin/env -S node --no-warnings
// The page's speed, in Debian's chromium (playwright-core): a column of n
// values (10^5 unless told) pasted at the count prompt, from the paste to
// the exit prompt laid out, against
// - the floor: the same browser laying out that run's whole dialogue text,
//   put into one element in batches (any page that shows every line does at
//   least this), and
// - the module alone: the same WebAssembly program on the same input under
//   Node, through the page's own WASI layer (wasi_run.js's run_on_bytes,
//   as the page makes its transcript).
// Target: the page within 1.5 times the floor plus 3 times the module. Also
// the time from the navigation's start to the first prompt, from the key
// that ends the run to the picture of the series drawn (10^5 values: well
// under a second), and the page's size gzipped (bench/page_start.mjs holds
// what loads before the first prompt to its target). The page and the floor run
// alternating, in fresh pages; medians.
//
//   bench/web_bench.mjs [--values N] [--runs R] [--json]
// (the page built first: cmake --workflow --preset wasm)
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { chromium_launch_options } from "../tests/web_common.mjs";
import { program, run_on_bytes } from "../web/dialogue/wasi_run.js";

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), "..");
const page_folder = path.join(root, "build", "wasm", "web");
const module_file = path.join(root, "build", "wasm", "typea-async.wasm");
const option = (name, otherwise) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? Number(process.argv[at + 1]) : otherwise;
};
const n = option("--values", 1e5);
const runs = option("--runs", 7);
const as_json = process.argv.includes("--json");
if (!fs.existsSync(module_file) || !fs.existsSync(path.join(page_folder, "index.html"))) {
    console.error("the page is not built: cmake --workflow --preset wasm");
    process.exit(1);
}
const {chromium} = createRequire(path.join(root, "web", "package.json"))("playwright-core");
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// Values like a lab's, as bench/workloads.py makes them: 9.8 plus a small
// spread, six decimals (a generator of its own, the same every time).
let seed = 12345;
const values = [];
for (let i = 0; i < n; ++i) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    values.push((9.8 + 0.05 * (seed / 2147483648)).toFixed(6));
}
const column = `${n}\r\n${values.join("\r\n")}\r\n`;

// The module alone under Node, on the same input.
async function module_seconds() {
    const compiled = program(fs.readFileSync(module_file));
    await compiled.module;
    const input = new TextEncoder().encode(column.replaceAll("\r\n", "\n"));
    const times = [];
    for (let i = 0; i < runs; ++i) {
        const start = process.hrtime.bigint();
        await run_on_bytes(compiled, input);
        times.push(Number(process.hrtime.bigint() - start) / 1e9);
    }
    return median(times);
}

const gzipped = fs.readdirSync(page_folder)
    .reduce((sum, name) => sum + zlib.gzipSync(fs.readFileSync(path.join(page_folder, name)), {level: 9}).length, 0);

const browser = await chromium.launch(chromium_launch_options);
const url = `file://${path.join(page_folder, "index.html")}`;

// One run of the page: the time to its first prompt, the paste's time to
// the exit prompt laid out, and the text it showed.
async function page_run() {
    const context = await browser.newContext({viewport: {width: 1280, height: 800}});
    const page = await context.newPage();
    await page.addInitScript(() => {
        new MutationObserver(() => {
            if (document.body?.dataset.state === "line" && globalThis.first_prompt_at === undefined) {
                globalThis.first_prompt_at = performance.now();
            }
        }).observe(document, {attributes: true, subtree: true, attributeFilter: ["data-state"]});
    });
    await page.goto(url);
    await page.waitForFunction(() => globalThis.first_prompt_at !== undefined);
    const first_prompt = await page.evaluate(() => globalThis.first_prompt_at / 1000);
    const seconds = await page.evaluate((text) => new Promise((resolve) => {
        const start = performance.now();
        new MutationObserver(() => {
            if (document.body.dataset.state === "key") {
                void document.body.offsetHeight;
                resolve((performance.now() - start) / 1000);
            }
        }).observe(document.body, {attributes: true});
        const data = new DataTransfer();
        data.setData("text/plain", text);
        document.getElementById("line")
            .dispatchEvent(new ClipboardEvent("paste", {clipboardData: data, bubbles: true, cancelable: true}));
    }), column);
    const shown = await page.evaluate(() => document.getElementById("dialogue").textContent);
    // The key that ends the run: the picture of the series drawn and laid out.
    const picture = await page.evaluate(() => new Promise((resolve) => {
        const start = performance.now();
        new MutationObserver(() => {
            if (document.body.dataset.state === "ended") {
                void document.getElementById("picture").getBoundingClientRect();
                resolve((performance.now() - start) / 1000);
            }
        }).observe(document.body, {attributes: true});
        document.dispatchEvent(new KeyboardEvent("keydown", {key: "x", code: "KeyX", bubbles: true}));
    }));
    if ((await page.evaluate(() => document.querySelectorAll("#picture svg").length)) !== 1) {
        throw new Error("no picture after the run");
    }
    await context.close();
    return {first_prompt, seconds, shown, picture};
}

// The floor: the same text laid out in one element styled as the page's
// dialogue, put in in batches.
async function floor_run(text) {
    const context = await browser.newContext({viewport: {width: 1280, height: 800}});
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state === "line");
    const seconds = await page.evaluate((text) => {
        const element = document.createElement("div");
        element.style.cssText = getComputedStyle(document.getElementById("dialogue")).cssText;
        for (const property of ["font-family", "font-size", "line-height", "white-space", "overflow-wrap",
                                "word-break"]) {
            element.style.setProperty(property, getComputedStyle(document.getElementById("dialogue"))
                .getPropertyValue(property));
        }
        document.querySelector("main").replaceChildren(element);
        void document.body.offsetHeight;
        const batch = Math.ceil(text.length / 100);
        const start = performance.now();
        for (let at = 0; at < text.length; at += batch) {
            element.appendChild(document.createTextNode(text.slice(at, at + batch)));
        }
        void document.body.offsetHeight;
        return (performance.now() - start) / 1000;
    }, text);
    await context.close();
    return seconds;
}

try {
    const module = await module_seconds();
    const warm = await page_run();
    if (!warm.shown.includes("按任意键退出程序……")) {
        throw new Error("the pasted run did not reach the exit prompt");
    }
    const page_times = [], floor_times = [], first_prompts = [], pictures = [];
    for (let i = 0; i < runs; ++i) {
        floor_times.push(await floor_run(warm.shown));
        const run = await page_run();
        page_times.push(run.seconds);
        first_prompts.push(run.first_prompt);
        pictures.push(run.picture);
    }
    const result = {
        values: n,
        runs,
        browser: `Chromium ${browser.version()}`,
        page: median(page_times),
        floor: median(floor_times),
        module,
        bound: 1.5 * median(floor_times) + 3 * module,
        first_prompt: median(first_prompts),
        picture: median(pictures),
        gzipped,
        dialogue_chars: warm.shown.length,
    };
    if (as_json) {
        console.log(JSON.stringify(result));
    } else {
        console.log(`${result.browser}, ${n} values pasted, medians of ${runs}:`);
        console.log(`  the page, paste to exit prompt laid out: ${result.page.toFixed(3)} s`);
        console.log(`  the floor, the dialogue's ${result.dialogue_chars} characters laid out: ${result.floor.toFixed(3)} s`);
        console.log(`  the module under Node: ${result.module.toFixed(3)} s`);
        console.log(`  bound 1.5 x floor + 3 x module: ${result.bound.toFixed(3)} s: ` +
                    (result.page <= result.bound ? "met" : "NOT met"));
        console.log(`  first prompt after the navigation's start: ${result.first_prompt.toFixed(3)} s`);
        console.log(`  the ending key to the picture of the series drawn: ${result.picture.toFixed(3)} s`);
        console.log(`  the page gzipped: ${gzipped} bytes (${(gzipped / 1024).toFixed(0)} KB)`);
    }
} finally {
    await browser.close();
}
