#!/usr/bin/env -S node --no-warnings
// The page in Chromium (Debian's chromium, driven by playwright-core), one
// scenario a run, each with a browser and a server of its own; a crashed
// renderer, a page error, an error on the console or a page that hangs fails
// it. The scenarios (the table below; CTest runs each as
// web.Chromium.<name>):
// - FromItsFolder: opened from its folder (file://), the dialogue begins,
//   and a run's result and picture come from the lab's script there too;
// - Desktop: from a loopback server, the session every engine runs
//   (web_common.mjs: the dialogue, a reload in the middle of a run, the key
//   rule), with axe-core finding no WCAG 2.1 A or AA violation at its start,
//   with the offer to go on and at the exit prompt; the downloaded transcript
//   is the Linux program's bytes; a second run gets a pasted column (CR LF,
//   a tab between two values) and a third Ctrl+D at the count; no request
//   goes beyond the page's own files, nothing breaks its security policy;
//   the lab report's cases and panel, indirect measurement's cases and a
//   student's three quantities, Grubbs' test with its rerun and the
//   coverage factor, and what a Chinese input method types, composed and
//   pasted, with the notes under the dialogue;
// - TwoTabs: each tab's run its own, closed tabs' runs offered in a third;
// - Refusals: storage refused or full, WebAssembly missing or refused, said
//   on the page; a service worker refused, the Monte Carlo method's worker
//   refused (the draw then in the page), and the lab's module slow or
//   missing, the dialogue going on;
// - PictureAndOffline: the picture of the series, its marks, mean line and
//   band where the value axis puts the typed values and the Linux program's
//   printed results, saved as PNG and SVG; the reason instead for a count
//   of 1 and an infinity; 10^5 values; the manifest; reloaded offline, the
//   page comes from the service worker's copies and a run completes;
// - Phone: as a phone (390x844, touch, the processor slowed 6x), values
//   sent as an Android keyboard sends them (each word composed, committed,
//   then Enter), several runs: the Linux program's results exactly; a tap
//   ends the wait;
// - NarrowScreens: at 320 and 390 px wide, no horizontal scrolling, header
//   and buttons in view, the picture laid out for the width, both colour
//   schemes, printed;
// - NarrowScreenLab: indirect measurement and Grubbs' test at 320 px, the
//   budget a block to a quantity, every cell labelled and on the screen;
// - Angles: readings typed in degrees and minutes given to the program as
//   decimal degrees and said, one held with why; the unit's field saying
//   what it read; Δ仪 1′ and the result in degrees and minutes.
//
//   web_chromium.mjs PAGE_FOLDER NATIVE_TYPEA SCENARIO
//   web_chromium.mjs --list         (the scenarios' names, one a line)
import fs from "node:fs";
import path from "node:path";
import {
    arguments_or_skip, chinese_keyboard, chromium_launch_options, chromium_or_skip, dialogue_reload_and_keys, lab_or_skip,
    equal_readings, fail, gbk, grubbs_flow, indirect_flow, indirect_table, kept_runs, lab_lines, lab_panel, lab_table,
    last_results, log_text, native_output, no_faults, playwright_driver, require_web, result_lines, serve, skip, sleep,
    state, three_values_input, typed_run, wait_for, wait_for_log, wait_for_state,
} from "./web_common.mjs";
import { student_flows } from "./web_flows.mjs";

// Set by run() below, for the one scenario it runs.
let page_folder, native, axe_source, server, browser;

// What went wrong in each page: a crashed renderer, a page error (an
// unhandled rejection too), an error on the console (a resource the page's
// own policy refused shows as one).
const faults = new Map();
const driver_of = (page) => playwright_driver(page, () => faults.get(page) ?? []);

// Text pasted in one go, as a paste from the clipboard gives it, where the
// focus is (the page's field, unless a test has moved it).
const paste = (page, text) => page.evaluate((text) => {
    const data = new DataTransfer();
    data.setData("text/plain", text);
    (document.activeElement ?? document.body)
        .dispatchEvent(new ClipboardEvent("paste", {clipboardData: data, bubbles: true, cancelable: true}));
}, text);

async function no_accessibility_violations(page, when) {
    if (!(await page.evaluate("typeof axe !== 'undefined'"))) {
        await page.evaluate(axe_source); // (from the driver: the page's own policy allows no inline script)
    }
    const violations = await page.evaluate(async () => {
        const result = await axe.run(document, {
            runOnly: {type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"]},
        });
        return result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target).join(", ")})`);
    });
    if (violations.length > 0) {
        fail(`axe-core ${when}:\n${violations.join("\n")}`);
    }
}

function watch(page) {
    const seen = [];
    faults.set(page, seen);
    page.on("crash", () => seen.push("the renderer crashed"));
    page.on("pageerror", (error) => seen.push(`a page error: ${error}`));
    page.on("console", (message) => message.type() === "error" && seen.push(`on the console: ${message.text()}`));
    return page;
}
// A run of two values typed, as a student types them, up to the exit
// prompt.
async function two_values(page, driver, values) {
    await page.keyboard.type("2");
    await page.keyboard.press("Enter");
    await page.keyboard.type(values);
    await page.keyboard.press("Enter");
    await wait_for_state(driver, "key");
}

async function new_page(options = {}) {
    const context = await browser.newContext(options);
    const page = watch(await context.newPage());
    return {context, page};
}

// The scenarios, by name, each from a fresh browser: every page it opens is
// watched (watch), and what any of them reported fails it at its end.
const scenarios = {
    // The student's flows (web_flows.mjs), a phone's width, and the report
    // downloaded and printed.
    StudentFlows: async () => {
        const {context, page} = await new_page({viewport: {width: 320, height: 740}, isMobile: true, hasTouch: true});
        const driver = driver_of(page);
        await page.goto(server.url);
        await wait_for_state(driver, "line");
        const checked = await student_flows(driver);
        // The Monte Carlo method in Chromium's page and under Node: the same
        // bits from the same seed.
        const {lab} = await lab_or_skip(path.join(page_folder, "..", "typea-async.wasm"));
        const quantity = (symbol, mean, u, u_type_a, count, limit) => ({symbol, mean, u, u_type_a, count, freedom: NaN,
                                                                  partner: "", covariance: 0, limit,
                                                                  fit_x_mean: NaN, fit_u_y_mean: NaN, unit: "",
                                                                  fit_group: "", fit_index: 0, fit_covariances: []});
        const args = {formula: "ρ = 4*m/(pi*d^2*h)", seed: 2026, least: 0, blocks: 0, resume: false, unit: "",
                      quantities: [quantity("d", 20.022, 0.01332, 0.006633, 5, "0.02"),
                                   quantity("h", 50.12, 0.01633, 0.011547, 5, "0.02"),
                                   quantity("m", 123.45, 0.005774, NaN, 1, "0.01")]};
        const node_side = ((r) => [r.trials, r.y, r.u, r.low, r.high, r.shortest_low, r.shortest_high].map(String)
            .join(" "))(lab.monte_carlo(args));
        const page_side = await page.evaluate(async (given) => {
            const r = (await typea.functions()).monte_carlo(given);
            return [r.trials, r.y, r.u, r.low, r.high, r.shortest_low, r.shortest_high].map(String).join(" ");
        }, args);
        if (page_side !== node_side) {
            fail(`the Monte Carlo method from the same seed: in Chromium ${page_side}, under Node ${node_side}`);
        }
        await typed_run(driver, ["20.02", "20.04", "20.00"]);
        await page.fill("#lab-limit", "0.02");
        await page.fill("#lab-symbol", "d");
        await wait_for(driver, "document.getElementById('lab-symbol-note').textContent.includes('已保存为量 d')", "d kept");
        for (const [button, type] of [["#report-text", "txt"], ["#report-csv", "csv"]]) {
            const [download] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
            const bytes = fs.readFileSync(await download.path());
            const text = new TextDecoder("utf-8", {fatal: true}).decode(bytes);
            if (!download.suggestedFilename().endsWith(`.${type}`) || !text.includes("20.02")) {
                fail(`${button} downloads ${download.suggestedFilename()}:\n${text}`);
            }
        }
        // On paper: the inputs as well as the results.
        await page.emulateMedia({media: "print"});
        const printed = await page.evaluate(() => [...document.querySelectorAll("#lab .lab-inputs input")]
            .filter((input) => input.getBoundingClientRect().width > 0).length);
        if (printed < 3) {
            fail(`printed, the lab panel shows ${printed} of its inputs`);
        }
        await context.close();
        console.log(`${checked} at a phone's width; the Monte Carlo method's bits the same in Chromium as under ` +
                    "Node; the report downloaded as UTF-8 text and CSV; printed with its inputs");
    },

    // From the folder itself.
    FromItsFolder: async () => {
        const {context, page} = await new_page();
        await page.goto(`file://${path.join(page_folder, "index.html")}`);
        await wait_for_state(driver_of(page), "line");
        await wait_for_log(driver_of(page), "请输入重复测量次数：");
        // The lab's part from the folder too: a run's result and its picture.
        await two_values(page, driver_of(page), "3 4");
        await page.keyboard.press("x");
        await wait_for_state(driver_of(page), "ended");
        const shown = await page.evaluate(() => [document.getElementById("lab-lines").textContent,
                                                 document.querySelector("#picture svg") !== null]);
        if (!shown[0].includes("测量结果 x = (3.5 ± 0.5)") || !shown[1]) {
            fail(`file://: the lab's part shows "${shown[0]}", ${shown[1] ? "a" : "no"} picture`);
        }
        await no_faults(driver_of(page));
        await context.close();
        console.log("file://: the dialogue begins, and the lab's part comes from the folder");
    },

    // A desktop: the shared session, accessibility, the transcript, a
    // pasted column, Ctrl+D, and no request beyond the page's files.
    Desktop: async () => {
        const {context, page} = await new_page({acceptDownloads: true});
        const asked = [];
        context.on("request", (request) => asked.push(request.url()));
        const driver = driver_of(page);
        await page.goto(server.url);
        await dialogue_reload_and_keys(driver, (stage) => no_accessibility_violations(page, `at ${stage}`));
        const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
        const transcript = fs.readFileSync(await download.path());
        if (!transcript.equals(native_output(native, three_values_input))) {
            fail(`the transcript (${transcript.length} bytes) is not the Linux program's output`);
        }

        await page.click("#new-run");
        await wait_for_state(driver, "line");
        await no_accessibility_violations(page, "at a new run's start");
        // A column copied from a spreadsheet: CR LF, two cells of a row
        // apart by a tab; the last line stays in the field until Enter.
        // Pasted after a click on the page's blank space (below the
        // dialogue), as at a console.
        const column = "4\r\n1.5\t2.5\r\n3.5\r\n4.5";
        await page.evaluate(() => document.getElementById("line").blur());
        await page.mouse.click(640, 780);
        if (!(await page.evaluate("document.activeElement === document.getElementById('line')"))) {
            fail("a click on the page's blank space does not put the cursor in the line");
        }
        await paste(page, column);
        await wait_for_log(driver, "请输入第4次测量数据： ");
        if ((await page.inputValue("#line")) !== "4.5") {
            fail(`the field holds "${await page.inputValue("#line")}", not the last pasted line`);
        }
        await no_accessibility_violations(page, "in the middle of a run");
        await page.keyboard.press("Enter");
        await wait_for_state(driver, "key");
        // Each line goes to the program in turn, behind the prompt that
        // reads it; a line of two values as two lines.
        const results = gbk(native_output(native, "4\n1.5\n2.5\n3.5\n4.5\n"));
        const expected = "4\n\n请输入第1次测量数据： 1.5\n请输入第2次测量数据： 2.5\n请输入第3次测量数据： 3.5\n" +
                         "请输入第4次测量数据： 4.5\n" + results.slice(results.indexOf("\n\n该数据的平均值为："));
        const shown = (await page.evaluate(log_text)).split("请输入重复测量次数：").pop();
        if (shown !== expected) {
            fail(`the pasted column's run:\n${shown}\nshould be:\n${expected}`);
        }
        await page.keyboard.press("Enter");
        await wait_for_state(driver, "ended");

        // Text selected in the log to copy it: the click that ends the
        // selection leaves it, and the cursor, where they are. A column
        // pasted with the focus on no field reaches the program all the same.
        await page.click("#new-run");
        await wait_for_state(driver, "line");
        await page.evaluate(() => document.getElementById("line").blur());
        const first_line = await page.evaluate(() => {
            const block = document.querySelector("#dialogue .lines");
            block.scrollIntoView({block: "center"});
            const range = document.createRange();
            range.selectNodeContents(block);
            const r = range.getClientRects()[0];
            return {top: r.top + r.height / 2, left: r.left + 2, right: r.left + 150};
        });
        await page.mouse.move(first_line.left, first_line.top);
        await page.mouse.down();
        await page.mouse.move(first_line.right, first_line.top, {steps: 5});
        await page.mouse.up();
        const selected = await page.evaluate(() => [String(document.getSelection()),
                                                    document.activeElement === document.getElementById("line")]);
        if (selected[0].length < 3 || selected[1]) {
            fail(`selecting text in the log: "${selected[0]}" selected, the cursor ${selected[1] ? "moved" : "kept"}`);
        }
        await page.evaluate(() => document.getSelection().removeAllRanges());
        await paste(page, "2\r\n5 7\r\n");
        await wait_for_state(driver, "key");
        if (!(await page.evaluate(log_text)).endsWith("该数据的平均值为：6.000000\n该数据的A类（贝塞尔）不确定度为：1.000000\n\n\n\n按任意键退出程序……")) {
            fail(`a column pasted with the focus elsewhere:\n${await page.evaluate(log_text)}`);
        }
        await page.keyboard.press("Enter");
        await wait_for_state(driver, "ended");

        // Ctrl+D at the count: the input ends, nothing is asked.
        await page.click("#new-run");
        await wait_for_state(driver, "line");
        await page.keyboard.press("Control+d");
        await wait_for_state(driver, "key");
        const nothing_typed = gbk(native_output(native, ""));
        if (!(await page.evaluate(log_text)).endsWith("\n" + nothing_typed)) {
            fail(`Ctrl+D at the count:\n${await page.evaluate(log_text)}\nshould end with:\n${nothing_typed}`);
        }
        await page.keyboard.press("Escape");
        await wait_for_state(driver, "ended");

        const foreign = asked.filter((url) => !url.startsWith(server.origin + "/"));
        const names = fs.readdirSync(page_folder);
        const unknown = server.requests.filter((name) => !names.includes(name));
        if (foreign.length > 0 || unknown.length > 0) {
            fail(`requests beyond the page's own files: ${[...foreign, ...unknown].join(", ")}`);
        }
        await equal_readings(driver);
        const lab_cases = await lab_table(driver);
        await lab_panel(driver);
        await no_accessibility_violations(page, "with the lab report's panel");
        const indirect_cases = await indirect_table(driver);
        await indirect_flow(driver);
        await no_accessibility_violations(page, "with indirect measurement");
        await grubbs_flow(driver);
        await no_accessibility_violations(page, "with Grubbs' test and the coverage factor");
        // A Chinese input method composing each word, then committing it.
        const ime = await context.newCDPSession(page);
        await chinese_keyboard(driver, native, async (word) => {
            for (let i = 1; i <= word.length; ++i) {
                await ime.send("Input.imeSetComposition", {text: word.slice(0, i), selectionStart: i, selectionEnd: i});
            }
            await ime.send("Input.insertText", {text: word});
        });
        await no_accessibility_violations(page, "with the notes under the dialogue");
        // A column pasted with full-width digits and 。.
        await page.click("#new-run");
        await wait_for_state(driver, "line");
        await paste(page, "３\r\n９。８１\r\n９．７９\r\n９。８３\r\n");
        await wait_for_state(driver, "key");
        if (last_results(await page.evaluate(log_text)) !== result_lines(gbk(native_output(native, three_values_input)))) {
            fail(`a pasted column in full-width digits:\n${await page.evaluate(log_text)}`);
        }
        await page.keyboard.press("x");
        await wait_for_state(driver, "ended");
        await no_faults(driver);
        await context.close();
        console.log("desktop: the dialogue, the reload, the keys, equal readings, no accessibility violation, " +
                    "the transcript, a pasted column, Ctrl+D, only the page's own files asked for, the lab " +
                    `report's ${lab_cases} cases and its panel, indirect measurement's ${indirect_cases} cases and ` +
                    "a student's three quantities, Grubbs' test and its rerun, the coverage factor, a Chinese input method's " +
                    "forms composed and pasted");
    },

    // Two tabs, each with its own run: a second tab does not offer the
    // first one's run, which lives; a reload goes on with the tab's own
    // lines; once both are closed, a third tab offers both, newest first,
    // one to be discarded and the other gone on with.
    TwoTabs: async () => {
        const context = await browser.newContext();
        const tab = async () => {
            const page = watch(await context.newPage());
            await page.goto(server.url);
            return {page, driver: driver_of(page)};
        };
        const type_lines = async ({page, driver}, lines) => {
            for (const text of lines) {
                await wait_for_state(driver, "line");
                await page.keyboard.type(text);
                await page.keyboard.press("Enter");
            }
            await wait_for_state(driver, "line");
        };
        const a = await tab();
        await type_lines(a, ["4", "11.25", "11.5"]);
        const b = await tab();
        await type_lines(b, ["3", "99.5"]);
        await a.page.reload();
        await wait_for_log(a.driver, "请输入第3次测量数据： ");
        const resumed = await a.page.evaluate(log_text);
        if (!resumed.includes("11.25") || !resumed.includes("11.5") || resumed.includes("99.5")) {
            fail(`the first tab, reloaded, goes on with:\n${resumed}`);
        }
        await type_lines(a, ["11.75"]);
        await a.page.close();
        await b.page.close();

        const c = await tab();
        await wait_for_state(c.driver, "offer");
        const offered = await c.page.evaluate(() => [...document.querySelectorAll("#offers li span")]
            .map((item) => item.textContent));
        if (offered.length !== 2 || !offered[0].includes("4，11.25，11.5，11.75") || !offered[1].includes("3，99.5")) {
            fail(`the closed tabs' runs offered: ${JSON.stringify(offered)}`);
        }
        await no_accessibility_violations(c.page, "with the closed tabs' runs offered");
        await c.page.click("#offers li:nth-child(2) button:text('删除')");
        await wait_for(c.driver, "document.querySelectorAll('#offers li').length === 1", "one run is left offered");
        if ((await c.page.evaluate(kept_runs)) !== 1) {
            fail("the discarded run is still kept");
        }
        await c.page.click("#offers li button:text('继续')");
        await wait_for_log(c.driver, "请输入第3次测量数据： 11.75\n请输入第4次测量数据： ");
        await type_lines(c, []);
        await c.page.keyboard.type("12");
        await c.page.keyboard.press("Enter");
        await wait_for_state(c.driver, "key");
        const expected = result_lines(gbk(native_output(native, "4\n11.25\n11.5\n11.75\n12\n")));
        if (result_lines(await c.page.evaluate(log_text)) !== expected) {
            fail(`the run gone on with in a third tab:\n${await c.page.evaluate(log_text)}`);
        }
        await c.page.keyboard.press("x");
        await wait_for_state(c.driver, "ended");
        if ((await c.page.evaluate(kept_runs)) !== 0) {
            fail("a run is still kept after every run has ended or been discarded");
        }
        await no_faults(c.driver);
        await context.close();
        console.log("two tabs keep their own runs; a reload goes on with its own; closed tabs' runs offered, " +
                    "newest first, one discarded, one gone on with");
    },

    // What this browser refuses, said on the page: storage (refused, or
    // full), WebAssembly (missing, or not allowed to compile); a service
    // worker that cannot be registered changes nothing; and the lab's module
    // slow to come or missing.
    Refusals: async () => {
        const refusals = [
            ["storage refused", () => Object.defineProperty(window, "localStorage", {
                get() {
                    throw new DOMException("The operation is insecure.", "SecurityError");
                },
            })],
            ["storage full", () => {
                Storage.prototype.setItem = () => {
                    throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
                };
            }],
            ["no WebAssembly", () => delete globalThis.WebAssembly],
            ["WebAssembly not allowed to compile", () => {
                WebAssembly.compile = () => Promise.reject(new WebAssembly.CompileError("refused by policy"));
            }],
        ];
        for (const [name, refuse] of refusals) {
            const {context, page} = await new_page();
            await page.addInitScript(refuse);
            const driver = driver_of(page);
            await page.goto(server.url);
            if (name.startsWith("storage")) {
                await wait_for_state(driver, "line");
                const said = await page.evaluate(() => !document.getElementById("storage-note").hidden &&
                    document.getElementById("storage-note").textContent);
                if (!said || !said.includes("重新载入页面后")) {
                    fail(`${name}: the page does not say that typed values will not survive a reload`);
                }
                await two_values(page, driver, "1 2");
                if (!(await page.evaluate(log_text)).includes("该数据的平均值为：1.500000")) {
                    fail(`${name}: the run does not go on`);
                }
                // A quantity named: usable, and said to be lost on a reload.
                await page.keyboard.press("x");
                await wait_for_state(driver, "ended");
                await page.fill("#lab-limit", "0.01");
                await page.fill("#lab-symbol", "d");
                await page.waitForFunction(() => document.getElementById("lab-symbol-note").textContent
                    .includes("重新载入页面后它将会丢失"), null, {timeout: 10000});
            } else {
                await wait_for_state(driver, "refused");
                const said = await page.evaluate(() => document.getElementById("notice").textContent);
                if (!said.includes("WebAssembly") || !said.includes("typea.exe")) {
                    fail(`${name}: the page says "${said}"`);
                }
            }
            await no_faults(driver);
            await context.close();
        }
        const without_worker = await serve(page_folder, {refuse: ["sw.js"]});
        const {context, page} = await new_page();
        // (The browser notes the refused script on the console; the page goes on.)
        const refused_worker = (fault) => fault.includes("(404)");
        const driver = {...driver_of(page), faults: () => faults.get(page).filter((f) => !refused_worker(f))};
        await page.goto(without_worker.url);
        await wait_for_state(driver, "line");
        await two_values(page, driver, "3 4");
        await page.keyboard.press("x");
        await wait_for_state(driver, "ended");
        await no_faults(driver);
        faults.delete(page);
        await context.close();
        without_worker.close();
        // The Monte Carlo method's worker refused (its script not served):
        // the draw is made in the page, and its lines show.
        {
            const served = await serve(page_folder, {refuse: ["typea-worker.js"]});
            const {context, page} = await new_page();
            const mc_driver = {...driver_of(page), faults: () => faults.get(page).filter((f) => !refused_worker(f) &&
                                                                                          !f.includes(" 404 "))};
            await page.goto(served.url);
            await wait_for_state(mc_driver, "line");
            await page.keyboard.type("5");
            await page.keyboard.press("Enter");
            await page.keyboard.type("3.1 3.4 2.9 3.3 3.0");
            await page.keyboard.press("Enter");
            await wait_for_state(mc_driver, "key");
            await page.keyboard.press("x");
            await wait_for_state(mc_driver, "ended");
            await page.waitForFunction(() => !document.getElementById("lab").hidden, null, {timeout: 30000});
            await page.fill("#lab-symbol", "x");
            await page.waitForFunction(() => document.getElementById("lab-symbol-note").textContent.includes("已保存为量 x"),
                                       null, {timeout: 10000});
            await page.fill("#formula", "y = 2*x");
            await page.waitForFunction(() => !document.getElementById("monte-carlo").hidden &&
                                             document.querySelector("#monte-carlo button") !== null,
                                       null, {timeout: 10000});
            // (Drawn in the page a block at a time: 停止 there while it goes,
            // and the page answers between the blocks.)
            await page.click("#monte-carlo button");
            await page.waitForFunction(() => [...document.querySelectorAll("#monte-carlo button")].some((b) => b.textContent === "停止" && !b.hidden) &&
                                              document.querySelector("#monte-carlo p").textContent.includes("已抽样"),
                                       null, {timeout: 30000})
                .catch(async (error) => fail(`${error.message}: the draw in the page: no 停止 and no count while it goes; it says ` +
                                        await page.evaluate(() => document.getElementById("monte-carlo").textContent)));
            await page.waitForFunction(() => /^蒙特卡洛法：y = /m.test(document.getElementById("mc-lines").textContent),
                                       null, {timeout: 60000})
                .catch(async () => fail("the worker refused: no Monte Carlo lines from the page itself; it says " +
                                        await page.evaluate(() => document.getElementById("monte-carlo").textContent)));
            // Stopped in the page: no lines come after it.
            await page.click("#monte-carlo button");
            await page.waitForFunction(() => document.querySelector("#monte-carlo p").textContent.includes("已抽样"), null,
                                       {timeout: 30000});
            await page.click("#monte-carlo button:text-is('停止')");
            await sleep(1000);
            const after = await page.evaluate(() => [document.querySelector("#monte-carlo p").textContent,
                                                     document.getElementById("mc-lines").textContent]);
            if (after[0] !== "蒙特卡洛法：已停止。" || after[1] !== "") {
                fail(`the draw in the page stopped, yet: ${JSON.stringify(after)}`);
            }
            await no_faults(mc_driver);
            faults.delete(page);
            await context.close();
            served.close();
        }
        // 停止 while the worker's script is still on its way (slow Wi-Fi):
        // the stopped worker's late events are not a refusal; the next run
        // has a worker of its own, and 停止 while it goes.
        {
            const served = await serve(page_folder, {hold: ["typea-worker.js"]});
            const {context, page} = await new_page();
            // (As some browsers do: the worker ended while its script came
            // fires an error event after the end.)
            // (And the workers made, counted.)
            await page.addInitScript(() => {
                const terminate = Worker.prototype.terminate;
                Worker.prototype.terminate = function () {
                    terminate.call(this);
                    setTimeout(() => this.dispatchEvent(new ErrorEvent("error", {message: "a late error"})), 100);
                };
                const Made = Worker;
                window.workers_made = 0;
                window.Worker = function (...given) {
                    ++window.workers_made;
                    return new Made(...given);
                };
                window.Worker.prototype = Made.prototype;
            });
            const mc_driver = driver_of(page);
            await page.goto(served.url);
            await wait_for_state(mc_driver, "line");
            await two_values(page, mc_driver, "3.1 3.4");
            await page.keyboard.press("x");
            await page.waitForFunction(() => !document.getElementById("lab").hidden, null, {timeout: 30000});
            await page.fill("#lab-symbol", "x");
            await page.waitForFunction(() => document.getElementById("lab-symbol-note").textContent.includes("已保存为量 x"),
                                       null, {timeout: 10000});
            await page.fill("#formula", "y = 2*x");
            await page.waitForFunction(() => document.querySelector("#monte-carlo button") !== null, null, {timeout: 10000});
            await page.click("#monte-carlo button");
            for (let waited = 0; !served.requests.includes("typea-worker.js") && waited < 50; ++waited) {
                await sleep(100); // (the worker's script asked for, and held)
            }
            await page.click("#monte-carlo button:text-is('停止')");
            served.release("typea-worker.js");
            await sleep(1500);
            const made = await page.evaluate(() => window.workers_made);
            await page.click("#monte-carlo button");
            await page.waitForFunction(() => [...document.querySelectorAll("#monte-carlo button")].some((b) => b.textContent === "停止" && !b.hidden), null,
                                       {timeout: 5000})
                .catch(() => fail("the run after a stopped worker has no 停止"));
            await page.waitForFunction(() => /^蒙特卡洛法：/m.test(document.getElementById("mc-lines").textContent),
                                       null, {timeout: 60000})
                .catch(async () => fail("after a worker stopped while its script came: no lines; it says " +
                                        await page.evaluate(() => document.getElementById("monte-carlo").textContent)));
            if ((await page.evaluate(() => window.workers_made)) === made) {
                fail("after a worker stopped while its script came, the next run was drawn in the page, not in a worker");
            }
            await no_faults(mc_driver);
            faults.delete(page);
            await context.close();
            served.close();
        }
        // The lab's module slow to come, or not there at all: the dialogue
        // goes on, and the page says so where the lab's results would be,
        // then shows them once it has come.
        for (const [name, options, said] of [["slow", {hold: ["typea-lab.js"]}, "计算模块正在载入……"],
                                             ["missing", {refuse: ["typea-lab.js"]}, "计算模块（typea-lab.js）未能载入"]]) {
            const served = await serve(page_folder, options);
            const {context, page} = await new_page();
            // (The browser notes the missing script on the console; the page goes on.)
            const lab_driver = {...driver_of(page), faults: () => faults.get(page).filter((f) => !f.includes(" 404 "))};
            // (The held script would hold the load event too.)
            await page.goto(served.url, {waitUntil: "domcontentloaded"});
            await wait_for_state(lab_driver, "line");
            await two_values(page, lab_driver, "3 4");
            await page.keyboard.press("x");
            const picture = () => page.evaluate(() => document.getElementById("picture").textContent);
            await page.waitForFunction((said) => document.getElementById("picture").textContent.includes(said), said,
                                       {timeout: 30000});
            if (name === "slow") {
                // The panel shows with its fields only once the lab's part is in.
                if (!(await page.evaluate(() => document.getElementById("lab").hidden))) {
                    fail("the lab's module slow: the lab panel shows before its part is in");
                }
                served.release("typea-lab.js");
                await wait_for_state(lab_driver, "ended");
                await page.waitForFunction(() => document.getElementById("lab-lines").textContent.includes("u_C") &&
                                                  document.querySelector("#picture svg") !== null,
                                           null, {timeout: 30000});
            } else {
                await wait_for_state(lab_driver, "ended");
                if (!(await picture()).includes(said)) {
                    fail(`the lab's module missing: the picture says "${await picture()}"`);
                }
            }
            await no_faults(lab_driver);
            faults.delete(page);
            await context.close();
            served.close();
        }
        console.log("storage refused or full and WebAssembly missing or refused said on the page; a service " +
                    "worker refused changes nothing; the Monte Carlo method's worker refused, it draws in the page; " +
                    "the lab's module slow or missing said where its results " +
                    "would be, the dialogue going on");
    },

    // The picture of the series, from the program's doubles; and the page
    // installed and offline.
    PictureAndOffline: async () => {
        const {context, page} = await new_page({acceptDownloads: true});
        const driver = driver_of(page);
        const one_run = async (input) => {
            if ((await page.evaluate(state)) === "ended") {
                await page.click("#new-run");
            }
            await wait_for_state(driver, "line");
            await paste(page, input);
            await wait_for_state(driver, "key");
            await page.keyboard.press("Enter");
            await wait_for_state(driver, "ended");
        };
        await page.goto(server.url);

        // Where the marks sit, read back from the SVG: the value axis from
        // its tick labels, each mark and the mean line and band on it.
        const values = ["9.81", "9.79", "9.83", "9.80", "9.95"];
        const input = `${values.length}\n${values.join("\n")}\n`;
        await one_run(input);
        const drawn = await page.evaluate(() => {
            const svg = document.querySelector("#picture svg");
            const number = (element, name) => Number(element.getAttribute(name));
            return {
                ticks: [...svg.querySelectorAll("text.y-tick")].map((t) => [Number(t.textContent), number(t, "y") - 4]),
                points: [...svg.querySelectorAll(".values circle")].map((c) => [number(c, "cx"), number(c, "cy")]),
                mean: number(svg.querySelector("line.mean"), "y1"),
                band: [number(svg.querySelector("rect.band"), "y"), number(svg.querySelector("rect.band"), "height")],
                text: svg.textContent,
            };
        });
        const [[v0, y0], [v1, y1]] = [drawn.ticks[0], drawn.ticks[drawn.ticks.length - 1]];
        const y_of = (v) => y0 + ((v - v0) / (v1 - v0)) * (y1 - y0);
        const printed = result_lines(gbk(native_output(native, input))).match(/：(\S+)\n.*：(\S+)$/s);
        const [mean, u] = [Number(printed[1]), Number(printed[2])];
        const off = [];
        values.forEach((v, i) => {
            if (Math.abs(drawn.points[i][1] - y_of(Number(v))) > 0.05) {
                off.push(`value ${i + 1} at ${drawn.points[i][1]}, not ${y_of(Number(v))}`);
            }
            if (i > 0 && !(drawn.points[i][0] > drawn.points[i - 1][0])) {
                off.push(`value ${i + 1} is not right of value ${i}`);
            }
        });
        // (The Linux program prints six decimals: the line is where they say,
        // to within what the seventh decimal moves it.)
        const tolerance = 0.05 + Math.abs((y1 - y0) / (v1 - v0)) * 5e-7;
        if (Math.abs(drawn.mean - y_of(mean)) > tolerance) {
            off.push(`the mean line at ${drawn.mean}, not ${y_of(mean)}`);
        }
        if (Math.abs(drawn.band[0] - y_of(mean + u)) > 2 * tolerance ||
            Math.abs(drawn.band[0] + drawn.band[1] - y_of(mean - u)) > 2 * tolerance) {
            off.push(`the band at ${drawn.band}, not from ${y_of(mean + u)} to ${y_of(mean - u)}`);
        }
        if (drawn.points.length !== values.length || !drawn.text.includes(`x̄ = ${printed[1]}`) ||
            !drawn.text.includes(`u = ${printed[2]}`) || !drawn.text.includes(`共 ${values.length} 次测量`)) {
            off.push(`${drawn.points.length} marks; its legend and description: ${drawn.text}`);
        }
        if (off.length > 0) {
            fail(`the picture:\n${off.join("\n")}`);
        }

        // Saved as PNG: a valid image of twice the picture's size; as SVG.
        const [png] = await Promise.all([page.waitForEvent("download"), page.click("text=保存图片（PNG）")]);
        const image = fs.readFileSync(await png.path());
        if (!image.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) ||
            image.toString("latin1", 12, 16) !== "IHDR" || image.readUInt32BE(16) !== 1280 ||
            image.readUInt32BE(20) !== 720 || image.length < 5000) {
            fail(`the saved PNG is not a 1280x720 image of the picture (${image.length} bytes)`);
        }
        const [svg] = await Promise.all([page.waitForEvent("download"), page.click("text=保存图片（SVG）")]);
        const saved = fs.readFileSync(await svg.path(), "utf8");
        if (!saved.startsWith("<svg") || !saved.includes(`x̄ = ${printed[1]}`)) {
            fail("the saved SVG is not the picture");
        }

        // No picture, but the reason, for a count of 1 and for an infinity.
        for (const [input, reason] of [["1\n9.81\n", "少于两次"], ["3\n1\n1e400\n2\n", "第 2 次测量数据为 inf"]]) {
            await one_run(input);
            const shown = await page.evaluate(() => [document.querySelector("#picture svg") !== null,
                                                     document.querySelector("#picture").textContent]);
            if (shown[0] || !shown[1].includes(reason)) {
                fail(`${JSON.stringify(input)}: ${shown[0] ? "a picture" : "no picture"}, "${shown[1]}"`);
            }
        }

        // 10^5 values pasted: one mark per pixel column.
        const many = Array.from({length: 100000}, (_, i) => (9.8 + ((i * 7919) % 1000) / 20000).toFixed(6));
        await one_run(`${many.length}\r\n${many.join("\r\n")}\r\n`);
        const marks = await page.evaluate(() => [document.querySelectorAll("#picture .values circle").length,
                                                 document.querySelectorAll("#picture .values path").length]);
        if (marks[0] !== 0 || marks[1] !== 1) {
            fail(`10^5 values drawn as ${marks[0]} circles and ${marks[1]} paths`);
        }

        // Installable: the manifest parses, its icons are there.
        const manifest = JSON.parse(fs.readFileSync(path.join(page_folder, "manifest.webmanifest"), "utf8"));
        if (manifest.display !== "standalone" || !manifest.short_name || !manifest.name ||
            !manifest.icons.every((icon) => fs.existsSync(path.join(page_folder, icon.src)))) {
            fail(`the manifest: ${JSON.stringify(manifest)}`);
        }
        // Offline, once loaded: the service worker has kept the files.
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.reload();
        await wait_for(driver, "navigator.serviceWorker.controller !== null", "the service worker serves the page");
        // (The lab's part, which comes once the first prompt is drawn, in
        // and nothing more asked of the host before it goes away.)
        await page.evaluate(() => typea.functions());
        await server.settled();
        await context.setOffline(true);
        const asked_before = server.requests.length;
        await page.reload();
        // (The tab's last run back, with its picture, from the copies.)
        await wait_for_state(driver, "ended");
        await page.evaluate(() => typea.functions());
        // (Offline is the page's: the browser's own check of the service
        // worker's script for an update may still reach the host.)
        const asked = server.requests.slice(asked_before).filter((name) => name !== "sw.js");
        if (asked.length > 0 || !(await page.evaluate("navigator.serviceWorker.controller"))) {
            fail(`offline, the page did not come from the service worker's copies: it asked the host for ` +
                 `${asked.join(" ") || "nothing"}, its controller ${await page.evaluate("navigator.serviceWorker.controller !== null")}`);
        }
        await page.click("#new-run");
        await wait_for_state(driver, "line");
        await two_values(page, driver, "1 2");
        if (!(await page.evaluate(log_text)).includes("该数据的平均值为：1.500000")) {
            fail(`offline: ${await page.evaluate(log_text)}`);
        }
        await page.keyboard.press("x");
        await wait_for_state(driver, "ended");
        await context.close();
        console.log("the picture where the program's doubles put it, its PNG and SVG, the reasons for none, " +
                    "10^5 values drawn; the manifest; offline after one load");
    },

    // A phone, slowed down, with an Android keyboard's events.
    Phone: async () => {
        const series = [["2", "2.35", "2.45"], ["5", "7.2431", "7.2435", "7.2429", "7.2436", "7.2434"],
                        ["2", "2.35", "2.45"], ["3", "-1.5e-3", "2E-3", "0.0025"]];
        const {context, page} = await new_page(
            {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
        const cdp = await context.newCDPSession(page);
        await cdp.send("Emulation.setCPUThrottlingRate", {rate: 6});
        const driver = driver_of(page);
        for (const words of series) {
            await page.goto(server.url);
            await wait_for_state(driver, "line");
            await page.tap("#line");
            for (const word of words) {
                for (let i = 1; i <= word.length; ++i) {
                    await cdp.send("Input.imeSetComposition",
                                   {text: word.slice(0, i), selectionStart: i, selectionEnd: i});
                }
                await cdp.send("Input.insertText", {text: word});
                await page.keyboard.press("Enter");
            }
            await wait_for_state(driver, "key");
            const expected = result_lines(gbk(native_output(native, words.join("\n") + "\n")));
            const shown = result_lines(await page.evaluate(log_text));
            if (shown !== expected) {
                fail(`a phone's keyboard, ${words.join(" ")}:\n${shown}\nthe Linux program:\n${expected}`);
            }
            await page.touchscreen.tap(200, 600);
            await wait_for_state(driver, "ended");
        }
        await context.close();
        console.log(`a phone, slowed 6x, an Android keyboard's events: ${series.length} runs exact, a tap ends each`);
    },

    // Narrow screens: nothing wider than the screen; no number broken
    // across lines unless it alone is wider than the screen; the picture
    // laid out for the width, its labels 12 px high or more, its legend
    // above the marks; in the light scheme and the dark, and printed.
    NarrowScreens: async () => {
        for (const width of [320, 390]) {
            const {context, page} = await new_page(
                {viewport: {width, height: 700}, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
            const driver = driver_of(page);
            await page.goto(server.url);
            await wait_for_state(driver, "line");
            await paste(page, "3\n123456789.123456789\n-98765432.1\n1e300\n");
            await wait_for_state(driver, "key");
            await page.touchscreen.tap(width / 2, 20);
            await wait_for_state(driver, "ended");
            await page.click("#new-run");
            await wait_for_state(driver, "line");
            await paste(page, "6\n0.1003\n0.0998\n0.1012\n0.0975\n0.1001\n0.1019\n");
            await wait_for_state(driver, "key");
            await page.touchscreen.tap(width / 2, 20);
            await wait_for_state(driver, "ended");
            const faults_here = await page.evaluate(() => {
                const found = [];
                if (document.documentElement.scrollWidth > window.innerWidth) {
                    found.push(`the page is ${document.documentElement.scrollWidth} px wide`);
                }
                for (const element of document.querySelectorAll("h1, button, #line")) {
                    const box = element.getBoundingClientRect();
                    if (!element.hidden && (box.left < 0 || box.right > window.innerWidth)) {
                        found.push(`${element.id || element.tagName} reaches ${box.left}..${box.right}`);
                    }
                }
                // Each number's characters on one line, unless it is wider
                // than the dialogue.
                const log = document.getElementById("dialogue");
                const room = log.getBoundingClientRect().width;
                const walker = document.createTreeWalker(log, NodeFilter.SHOW_TEXT);
                for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
                    for (const match of node.data.matchAll(/[-+]?[0-9][0-9.eE+-]*/g)) {
                        const range = document.createRange();
                        range.setStart(node, match.index);
                        range.setEnd(node, match.index + match[0].length);
                        const rects = [...range.getClientRects()].filter((r) => r.width > 0);
                        const lines = new Set(rects.map((r) => Math.round(r.top)));
                        const wide = rects.reduce((sum, r) => sum + r.width, 0);
                        if (lines.size > 1 && wide <= room) {
                            found.push(`the number ${match[0]} is broken across ${lines.size} lines`);
                        }
                    }
                }
                // The picture at its size, not scaled: its text 12 px or more,
                // the legend above the plot.
                const svg = document.querySelector("#picture svg");
                if (svg === null) {
                    found.push("no picture");
                    return found;
                }
                const box = svg.getBoundingClientRect();
                if (Math.abs(box.width - Number(svg.getAttribute("width"))) > 0.5) {
                    found.push(`the picture is drawn ${svg.getAttribute("width")} wide and shown ${box.width} wide`);
                }
                for (const text of svg.querySelectorAll("text")) {
                    const r = text.getBoundingClientRect();
                    if (r.height < 12) {
                        found.push(`"${text.textContent}" is ${r.height.toFixed(1)} px high`);
                    }
                    if (r.left < box.left - 0.5 || r.right > box.right + 0.5) {
                        found.push(`"${text.textContent}" reaches out of the picture`);
                    }
                }
                const plot_top = Math.min(...[...svg.querySelectorAll(".axes line")].map((l) => l.getBoundingClientRect().top));
                const legend = svg.querySelector(".legend").getBoundingClientRect();
                if (legend.bottom > plot_top) {
                    found.push(`the legend reaches ${legend.bottom}, the plot begins at ${plot_top}`);
                }
                return found;
            });
            if (faults_here.length > 0) {
                fail(`at ${width} px: ${faults_here.join("; ")}`);
            }
            // The light scheme and the dark, each without an accessibility
            // violation; printed, dark text on white without the page's
            // controls, the picture in the print's colours.
            for (const scheme of ["light", "dark"]) {
                await page.emulateMedia({colorScheme: scheme});
                const colours = await page.evaluate(() => [getComputedStyle(document.body).backgroundColor,
                                                          getComputedStyle(document.body).color]);
                const light = colours[0] === "rgb(255, 255, 255)";
                if (light !== (scheme === "light")) {
                    fail(`the ${scheme} scheme at ${width} px: the page's colours are ${colours.join(" on ")}`);
                }
                await no_accessibility_violations(page, `in the ${scheme} scheme at ${width} px`);
            }
            await page.emulateMedia({media: "print", colorScheme: "dark"});
            const printed = await page.evaluate(() => {
                const style = (element) => getComputedStyle(element);
                const shown = [...document.querySelectorAll("button, #line")].filter((e) => style(e).display !== "none");
                const text = document.querySelector("#picture svg .labels text");
                return {background: style(document.body).backgroundColor, colour: style(document.body).color,
                        controls: shown.map((e) => e.id || e.textContent), label: style(text).fill,
                        picture: style(document.querySelector("#picture svg .background")).fill,
                        dialogue: style(document.getElementById("dialogue")).display};
            });
            if (printed.background !== "rgb(255, 255, 255)" || printed.colour !== "rgb(0, 0, 0)" ||
                printed.controls.length > 0 || printed.label !== "rgb(0, 0, 0)" ||
                printed.picture !== "rgb(255, 255, 255)" || printed.dialogue === "none") {
                fail(`printed at ${width} px: ${JSON.stringify(printed)}`);
            }
            await context.close();
        }
        console.log("320 and 390 px: no horizontal scrolling, no number broken, the picture laid out for the " +
                    "width (labels of 12 px or more, the legend above the plot); light and dark schemes without an " +
                    "accessibility violation; printed, dark on white without controls");
    },

    // Indirect measurement and Grubbs' test on a phone's screen: a
    // student's three quantities and the formulas over them, an outlier and
    // the run without it, nothing wider than the screen; then a budget of
    // two rows, each of its cells on the screen with its column's heading.
    NarrowScreenLab: async () => {
        const {context, page} = await new_page(
            {viewport: {width: 320, height: 700}, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
        const driver = driver_of(page);
        await page.goto(server.url);
        await indirect_flow(driver);
        await grubbs_flow(driver);
        // (50.12, h's mean in mm, a plain number: the formula's unit is a
        // mass over an area.)
        await page.fill("#formula-unit", "g/mm²");
        await page.fill("#formula", "ρ = 4*m/(pi*d^2*50.12)");
        await wait_for(driver, "document.querySelectorAll('#budget tbody tr').length === 2", "the budget's two rows",
                       10000);
        const budget_faults = await page.evaluate(() => {
            const found = [];
            const table = document.getElementById("budget");
            const box = table.getBoundingClientRect();
            if (box.left < 0 || box.right > window.innerWidth || table.scrollWidth > table.clientWidth) {
                found.push(`the table reaches ${box.left}..${box.right}, ${table.scrollWidth} px wide inside`);
            }
            const heads = [...table.querySelectorAll("thead th")].map((th) => th.textContent);
            for (const row of table.querySelectorAll("tbody tr")) {
                [...row.cells].forEach((cell, k) => {
                    const r = cell.getBoundingClientRect();
                    const label = getComputedStyle(cell, "::before").content;
                    if (r.width === 0 || r.height === 0 || r.left < 0 || r.right > window.innerWidth) {
                        found.push(`"${cell.textContent}" at ${r.left}..${r.right}, ${r.height} px high`);
                    }
                    if (cell.dataset.label !== heads[k] || label === "none" || label === "normal") {
                        found.push(`"${cell.textContent}" is labelled "${cell.dataset.label}" (${label}), ` +
                                   `its column "${heads[k]}"`);
                    }
                });
            }
            return found;
        });
        if (budget_faults.length > 0) {
            fail(`the budget at 320 px: ${budget_faults.join("; ")}`);
        }
        const wide = await page.evaluate(() => document.documentElement.scrollWidth);
        if (wide > 320) {
            fail(`indirect measurement and Grubbs' test at 320 px: the page is ${wide} px wide`);
        }
        await no_accessibility_violations(page, "with indirect measurement and Grubbs' test at 320 px");
        await context.close();
        console.log("indirect measurement and Grubbs' test at 320 px: nothing wider than the screen, the budget's " +
                    "cells on the screen, each with its heading, no accessibility violation");
    },

    // Angles typed in degrees and minutes in the dialogue (with a Chinese
    // keyboard's ’ and ” too), given to the program as decimal degrees and
    // said; the unit's field saying what it read, an unknown unit once
    // there; Δ仪 1′; the result in degrees and minutes.
    Angles: async () => {
        const {context, page} = await new_page();
        const driver = driver_of(page);
        await page.goto(server.url);
        await wait_for_state(driver, "line");
        await page.keyboard.type("3");
        await page.keyboard.press("Enter");
        await wait_for_log(driver, "请输入第1次测量数据： ");
        const notes = [];
        for (const [typed, said] of [["19°07′", "已将 19°07′ 按 19.116666666666667 读入（度）。"],
                                     ["19°08’", "已将 19°08’ 按 19.133333333333333 读入（度）。"],
                                     ["19°67′", "角度“19°67′”的分应小于 60。这一行没有读入，请改好后再按回车。"],
                                     ["19°07’30”", "已将 19°07’30” 按 19.125 读入（度）。"]]) {
            await page.fill("#line", "");
            await page.keyboard.type(typed);
            await page.keyboard.press("Enter");
            await wait_for(driver, `document.getElementById("line-note").textContent === ${JSON.stringify(said)}`,
                           `the note under the dialogue for ${typed}`, 10000);
            notes.push(said);
        }
        await wait_for_state(driver, "key");
        const log = await driver.value(log_text);
        for (const shown of ["请输入第1次测量数据： 19.116666666666667", "19.133333333333333", "19.125\n",
                             "该数据的平均值为：19.125000", "该数据的A类（贝塞尔）不确定度为：0.004811"]) {
            if (!log.includes(shown)) {
                fail(`the dialogue of angles shows no "${shown}":\n${log}`);
            }
        }
        await page.keyboard.press("x");
        await wait_for_state(driver, "ended");
        const unit_note = (text) => wait_for(driver, `(() => {
            const note = document.getElementById("lab-unit-note");
            return note.textContent === ${JSON.stringify(text)} && note.hidden === ${text === ""};
        })()`, `the unit's field saying "${text}"`, 10000);
        await page.fill("#lab-unit", "furlong");
        await unit_note("未识别的单位：“furlong”，不作换算。");
        await page.fill("#lab-unit", "");
        await unit_note("");
        await page.fill("#lab-unit", "°");
        await unit_note("单位：度（(π/180) rad）");
        await page.fill("#lab-limit", "1′");
        const want = ["A类不确定度 u_A = 0.004811°（程序所印）", "仪器允差 Δ仪 = 1′ ≈ 0.01667°",
                      "B类不确定度 u_B = Δ仪/√3 = 0.009623°", "合成不确定度 u_C = √(u_A² + u_B²) = 0.01076°",
                      "相对不确定度 u_r = u_C/|x̄| = 0.056%", "测量结果 x = (19.125 ± 0.011)°",
                      "测量结果（度、分）x = 19°07.5′ ± 0.6′"].join("\n");
        await wait_for(driver, `[...document.querySelectorAll('#lab-lines li span')].map((s) => s.textContent)
                                .join('\\n') === ${JSON.stringify(want)}`, "the lab panel's lines in degrees", 10000)
            .catch(async (error) => fail(`${error.message}\nthe lines:\n${await lab_lines(driver)}`));
        await no_accessibility_violations(page, "with the result in degrees and minutes");
        await no_faults(driver);
        await context.close();
        console.log(`angles typed in degrees and minutes, given as decimal degrees and said (${notes.length} ` +
                    "notes); the unit's field saying what it read; Δ仪 1′; the result in degrees and minutes");
    },
};

// One scenario: the page served and the browser launched for it alone.
async function run(name) {
    if (!Object.hasOwn(scenarios, name ?? "")) {
        fail(`no scenario "${name}": web_chromium.mjs PAGE_FOLDER NATIVE_TYPEA SCENARIO, one of ` +
             Object.keys(scenarios).join(", "));
    }
    ({page_folder, native} = arguments_or_skip());
    const chromium = chromium_or_skip();
    try {
        axe_source = fs.readFileSync(require_web.resolve("axe-core/axe.min.js"), "utf8");
    } catch {
        skip("axe-core is not installed (npm ci in web/, by scripts/install-deps)");
    }
    server = await serve(page_folder);
    browser = await chromium.launch(chromium_launch_options);
    try {
        await scenarios[name]();
        const seen = [...faults.values()].flat();
        if (seen.length > 0) {
            fail(`the pages reported: ${seen.join("; ")}`);
        }
    } finally {
        await browser.close();
        server.close();
    }
}

if (process.argv[2] === "--list") {
    console.log(Object.keys(scenarios).join("\n"));
} else {
    await run(process.argv[4]);
}
