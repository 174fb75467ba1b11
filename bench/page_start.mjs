#!/usr/bin/env -S node --no-warnings
// How soon the page asks its first question, in Debian's chromium
// (playwright-core) as a phone (390×844, touch, the processor slowed 6×),
// the page served over HTTP from loopback: this build's page against
// another (the page as it was at an earlier revision: bench/run.py --page
// --page-against REV builds it), in pairs, alternating which goes first; medians.
//   - the bytes before the first prompt, gzipped (index.html, style.css and
//     the script with the dialogue's module; target: at most 100 KB);
//   - the time from the navigation's start to the first prompt (target: at
//     most 0.6 of the other page's), and the floor's: the same HTML and
//     style with a script that only writes the prompt (the browser's own
//     start, with the Chinese font, which no page avoids);
//   - the lab's first answer after the first prompt: the lab report's
//     result for a run, asked for as the prompt shows;
//   - the lab's module compiled and instantiated from its script (the
//     page's way: it works from the folder too) against compiled as it
//     streams from the host (WebAssembly.compileStreaming on the module's
//     own file), in the page.
//
//   bench/page_start.mjs THIS_PAGE OTHER_PAGE [--pairs N] [--json]
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { chromium_launch_options } from "../tests/web_common.mjs";

const root = path.join(path.dirname(fileURLToPath(import.meta.url)), "..");
const [this_page, other_page] = process.argv.slice(2).filter((a) => !a.startsWith("--"));
const option = (name, otherwise) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? Number(process.argv[at + 1]) : otherwise;
};
const pairs = option("--pairs", 8);
const {chromium} = createRequire(path.join(root, "web", "package.json"))("playwright-core");
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const gzipped = (folder, names) =>
    names.reduce((sum, name) => sum + zlib.gzipSync(fs.readFileSync(path.join(folder, name)), {level: 9}).length, 0);
const before_prompt = ["index.html", "style.css", "typea.js"];

// A folder served on loopback (the lab's module too, as a file of its own,
// for the streaming compile).
async function serve(folder, lab_wasm) {
    const types = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                   ".wasm": "application/wasm", ".svg": "image/svg+xml", ".png": "image/png",
                   ".webmanifest": "application/manifest+json"};
    const server = http.createServer((request, response) => {
        const name = new URL(request.url, "http://localhost").pathname.slice(1) || "index.html";
        const file = name === "typea-lab.wasm" ? lab_wasm : path.join(folder, path.basename(name));
        if (file === undefined || !fs.existsSync(file)) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, {"Content-Type": types[path.extname(file)] ?? "application/octet-stream"});
        response.end(fs.readFileSync(file));
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    return {url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close()};
}

const browser = await chromium.launch(chromium_launch_options);

// A phone's page, the processor slowed 6×, with the first prompt's time kept.
async function phone() {
    const context = await browser.newContext({viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true,
                                              deviceScaleFactor: 3, serviceWorkers: "block"});
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", {rate: 6});
    await page.addInitScript(() => {
        new MutationObserver(() => {
            if (document.body?.dataset.state === "line" && globalThis.first_prompt_at === undefined) {
                globalThis.first_prompt_at = performance.now();
            }
        }).observe(document, {attributes: true, subtree: true, attributeFilter: ["data-state"]});
    });
    return {context, page};
}

// The first prompt's time, and the lab's first answer after it (both from
// the navigation's start, in seconds).
async function start(url) {
    const {context, page} = await phone();
    await page.goto(url);
    await page.waitForFunction(() => globalThis.first_prompt_at !== undefined, null, {timeout: 60000});
    const times = await page.evaluate(async () => {
        const f = await typea.functions();
        const args = {mean: 9.8, u_type_a: 0.01, count: 5, limit: "0.02", round_up: false};
        // (The earlier page took them in order.)
        const answer = f.lab_result.length === 1 ? f.lab_result({...args, k: "standard"})
                                                 : f.lab_result(9.8, 0.01, 5, "0.02", false, 1);
        if (!answer.expression.startsWith("x = ")) {
            throw new Error(`the lab's answer: ${answer.expression}`);
        }
        return [globalThis.first_prompt_at / 1000, performance.now() / 1000];
    });
    await context.close();
    return {first_prompt: times[0], lab_answer: times[1] - times[0]};
}

// The lab's module compiled in the page: from its script, or as it streams.
async function lab_compile(url, streaming) {
    const {context, page} = await phone();
    await page.goto(url);
    await page.waitForFunction(() => globalThis.first_prompt_at !== undefined, null, {timeout: 60000});
    const seconds = await page.evaluate(async (streaming) => {
        const begin = performance.now();
        if (streaming) {
            // (Compiled as it streams, then instantiated as lab.js does.)
            const module = await WebAssembly.compileStreaming(fetch(`typea-lab.wasm?${Math.random()}`));
            const imports = {};
            for (const {module: name, name: field, kind} of WebAssembly.Module.imports(module)) {
                if (kind === "function") {
                    imports[name] ??= {};
                    imports[name][field] = () => 8;
                }
            }
            await WebAssembly.instantiate(module, imports);
        } else {
            const lab = await new Promise((resolve, reject) => {
                const script = document.createElement("script");
                script.src = `typea-lab.js?${Math.random()}`;
                script.onload = () => resolve(window.typea_lab_module);
                script.onerror = reject;
                document.head.append(script);
            });
            await lab.open();
        }
        return (performance.now() - begin) / 1000;
    }, streaming);
    await context.close();
    return seconds;
}

try {
    const lab_wasm = path.join(this_page, "..", "typea-lab-small.wasm");
    const mine = await serve(this_page, lab_wasm);
    const other = await serve(other_page);
    // The floor: this page's folder with a script that writes the prompt.
    const floor_folder = fs.mkdtempSync(path.join(os.tmpdir(), "typea-floor-"));
    for (const name of fs.readdirSync(this_page)) {
        fs.copyFileSync(path.join(this_page, name), path.join(floor_folder, name));
    }
    fs.writeFileSync(path.join(floor_folder, "typea.js"),
                     'document.getElementById("dialogue").prepend("请输入重复测量次数：");\n' +
                     'document.body.dataset.state = "line";\nglobalThis.typea = {functions: async () => ({lab_result: ' +
                     '(a) => ({expression: "x = "})})};\n');
    const floor = await serve(floor_folder);
    const floor_runs = [];
    const runs = {this: [], other: []};
    await start(mine.url); // (warm)
    await start(other.url);
    for (let i = 0; i < pairs; ++i) {
        const order = i % 2 === 0 ? [["this", mine], ["other", other]] : [["other", other], ["this", mine]];
        for (const [name, served] of order) {
            runs[name].push(await start(served.url));
        }
        floor_runs.push(await start(floor.url));
    }
    floor.close();
    fs.rmSync(floor_folder, {recursive: true});
    const compiles = {script: [], streaming: []};
    for (let i = 0; i < pairs; ++i) {
        for (const streaming of i % 2 === 0 ? [false, true] : [true, false]) {
            compiles[streaming ? "streaming" : "script"].push(await lab_compile(mine.url, streaming));
        }
    }
    mine.close();
    other.close();
    const of = (list, field) => median(list.map((run) => run[field]));
    const result = {
        browser: `Chromium ${browser.version()}`,
        pairs,
        bytes_before_prompt: gzipped(this_page, before_prompt),
        other_bytes_before_prompt: gzipped(other_page, before_prompt),
        first_prompt: of(runs.this, "first_prompt"),
        other_first_prompt: of(runs.other, "first_prompt"),
        floor_first_prompt: of(floor_runs, "first_prompt"),
        lab_answer: of(runs.this, "lab_answer"),
        other_lab_answer: of(runs.other, "lab_answer"),
        lab_from_script: median(compiles.script),
        lab_streaming: median(compiles.streaming),
    };
    result.ratio = result.first_prompt / result.other_first_prompt;
    if (process.argv.includes("--json")) {
        console.log(JSON.stringify(result));
    } else {
        const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
        console.log(`${result.browser}, a phone with its processor slowed 6x, served over loopback; medians of ` +
                    `${pairs} alternating pairs:`);
        console.log(`  before the first prompt, gzipped: ${kb(result.bytes_before_prompt)} ` +
                    `(the other page ${kb(result.other_bytes_before_prompt)}; target 100 KB)`);
        console.log(`  the first prompt: ${result.first_prompt.toFixed(3)} s, the other page ` +
                    `${result.other_first_prompt.toFixed(3)} s: ${result.ratio.toFixed(2)} of its time (target 0.6); ` +
                    `the floor ${result.floor_first_prompt.toFixed(3)} s`);
        console.log(`  the lab's first answer after the first prompt: ${result.lab_answer.toFixed(3)} s ` +
                    `(the other page ${result.other_lab_answer.toFixed(3)} s)`);
        console.log(`  the lab's module from its script: ${result.lab_from_script.toFixed(3)} s; compiled as it ` +
                    `streams: ${result.lab_streaming.toFixed(3)} s`);
    }
} finally {
    await browser.close();
}
