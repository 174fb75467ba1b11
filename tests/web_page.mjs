#!/usr/bin/env -S node --no-warnings
// The page in a real browser: Debian's chromium, driven by playwright-core,
// opens it from its folder (file://), where the dialogue begins, and loads
// it from a static server of this test's own, where a user's session runs
// in it: the count typed, a value typed with a slip mended by
// Backspace, two more pasted in one go as a spreadsheet column gives them;
// the results and the exit prompt read from the terminal; Shift alone does
// not end the run, a letter does; the transcript downloaded is the bytes a
// pipe gets from the Linux program; a second run starts.
//
//   web_page.mjs PAGE_FOLDER NATIVE_TYPEA
//
// Ends with 77 (skipped), saying why, where it cannot run.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const [page_folder, native] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
const chromium_path = "/usr/bin/chromium";

function skip(why) {
    console.log(`skipped: ${why}`);
    process.exit(77);
}

function fail(why) {
    console.log(`FAIL: ${why}`);
    process.exitCode = 1;
    throw new Error(why);
}

if (!page_folder || !fs.existsSync(path.join(page_folder, "typea-wasm.js"))) {
    skip(`the page has not been built (cmake --workflow --preset wasm): ${page_folder}`);
}
if (!fs.existsSync(chromium_path)) {
    skip("chromium is not installed (chromium, by scripts/install-deps)");
}
let chromium;
try {
    chromium = createRequire(path.join(here, "..", "web", "package.json"))("playwright-core").chromium;
} catch {
    skip("playwright-core is not installed (npm ci in web/, by scripts/install-deps)");
}

// The page's files, over HTTP on a port of the loopback's own.
const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css" };
const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, "http://localhost").pathname) || "index.html";
    const file = path.join(page_folder, name);
    if (!fs.existsSync(file)) {
        response.writeHead(404).end();
        return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(name)] ?? "application/octet-stream" });
    response.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));

const browser = await chromium.launch({
    executablePath: chromium_path,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
});
try {
    const context = await browser.newContext({ acceptDownloads: true });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));

    // The terminal's text, its lines joined (trailing spaces dropped).
    const screen = () => page.evaluate(() => {
        const buffer = globalThis.typea_page.term.buffer.active;
        const lines = [];
        for (let i = 0; i < buffer.length; ++i) {
            lines.push(buffer.getLine(i).translateToString(true));
        }
        return lines.join("\n");
    });
    const shows = async (text, times = 1, timeout = 15000) => {
        const deadline = Date.now() + timeout;
        for (;;) {
            const shown = await screen();
            if (shown.split(text).length - 1 >= times) {
                return shown;
            }
            if (Date.now() > deadline) {
                fail(`"${text}" is not on the screen:\n${shown}`);
            }
            await page.waitForTimeout(50);
        }
    };
    const run_ended = () => page.evaluate(() => !document.getElementById("new-run").disabled);

    await page.goto(`file://${path.resolve(page_folder, "index.html")}`);
    await shows("请输入重复测量次数：");
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    await shows("请输入重复测量次数：");
    await page.locator("#terminal").click();
    await page.keyboard.type("3");
    await page.keyboard.press("Enter");
    await shows("请输入第1次测量数据： ");
    await page.keyboard.type("9.8x");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("1");
    await page.keyboard.press("Enter");
    await shows("请输入第2次测量数据： ");
    // A column copied from a spreadsheet, pasted in one go.
    await page.evaluate(() => {
        const data = new DataTransfer();
        data.setData("text/plain", "9.79\r\n9.83\r\n");
        document.querySelector("#terminal textarea")
            .dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    });
    const shown = await shows("按任意键退出程序……");
    // (Both pasted lines show at once, echoed as a terminal does, before the
    // third prompt, which finds its value already there.)
    for (const text of ["请输入重复测量次数：3", "请输入第1次测量数据： 9.81", "请输入第2次测量数据： 9.79\n9.83\n",
                        "请输入第3次测量数据：", "该数据的平均值为：9.810000",
                        "该数据的A类（贝塞尔）不确定度为：0.011547"]) {
        if (!shown.includes(text)) {
            fail(`"${text}" is not on the screen:\n${shown}`);
        }
    }
    await page.keyboard.press("Shift");
    await page.waitForTimeout(500);
    if (await run_ended()) {
        fail("Shift alone ended the run");
    }
    await page.keyboard.press("x");
    await page.waitForFunction(() => !document.getElementById("new-run").disabled, null, { timeout: 10000 });
    if ((await screen()).includes("x")) {
        fail("the key was echoed");
    }

    // The transcript: the bytes a pipe gets from the Linux program.
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    const transcript = fs.readFileSync(await download.path());
    const expected = spawnSync(native, [], { input: "3\n9.81\n9.79\n9.83\n" }).stdout;
    if (!transcript.equals(expected)) {
        fail(`the transcript (${transcript.length} bytes) is not the Linux program's output (${expected.length})`);
    }

    await page.click("#new-run");
    await shows("请输入重复测量次数：", 2);
    if (errors.length > 0) {
        fail(`the page reported errors: ${errors.join("; ")}`);
    }
    console.log("the dialogue, Shift, the ending key, the GBK transcript and a second run as they should be");
} finally {
    await browser.close();
    server.close();
}
