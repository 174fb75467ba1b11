// What the page's tests in the three browser engines share: the page served
// from a loopback port of the test's own, the Linux program's output to
// compare with, and one session that every engine runs through its own
// driver (the dialogue, the key rule, a reload in the middle of a run).
//
// A driver is an object with
//   value(expression)  the value of a JavaScript expression in the page
//   type(text)         types text into the element that has the focus
//   press(key)         presses one key: "Enter", "Shift", "Control", "x" ...
//   click(selector)    clicks an element
//   reload()           reloads the page
//   open(url)          (engine_sequence only) loads a page in the driver's tab
//   faults()           (may be absent) what the driver saw go wrong: a
//                      crashed renderer, a page error
// Every wait fails at once on a fault, and on anything the page itself says
// went wrong in it (data-failed: an error or an unhandled rejection).
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";

export const here = path.dirname(fileURLToPath(import.meta.url));
export const require_web = createRequire(path.join(here, "..", "web", "package.json"));

// Ends a test that cannot run here as skipped (77), saying why; on CI (the
// environment variable CI set, as .ci/run sets it), where no suite may
// skip, as failed, saying what is missing. Every skip of the tests in Node
// goes through here.
export function skip(why) {
    if (process.env.CI) {
        console.log(`FAIL: CI is set, where no test may skip, and this one cannot run: ${why}`);
        process.exit(1);
    }
    console.log(`skipped: ${why}`);
    process.exit(77);
}

// One of the tests' npm packages (web/package.json), or the test ends as
// skipped.
export function package_or_skip(name) {
    try {
        return require_web(name);
    } catch {
        skip(`${name} is not installed (npm ci in web/, by scripts/install-deps)`);
    }
}

// The WebAssembly program's file from the command line, or the test ends
// as skipped when it has not been built.
export function module_or_skip(module_file) {
    if (!module_file || !fs.existsSync(module_file)) {
        skip(`the WebAssembly program has not been built (cmake --workflow --preset wasm): ${module_file}`);
    }
    return module_file;
}

// The lab's functions as the page has them: its module and the contract the
// build wrote, beside the dialogue's module (module_file, from the command
// line); {contract, lab}, or the test ends as skipped when they have not
// been built.
export async function lab_or_skip(module_file) {
    const folder = path.dirname(module_or_skip(module_file));
    const lab_file = path.join(folder, "typea-lab-small.wasm");
    const contract_file = path.join(folder, "contract.js");
    if (!fs.existsSync(lab_file) || !fs.existsSync(contract_file)) {
        skip(`the lab's module has not been built (cmake --workflow --preset wasm): ${lab_file}`);
    }
    const contract = await import(pathToFileURL(contract_file));
    const {open_lab} = await import("../web/lab/lab_module.js");
    return {contract, lab: await open_lab(WebAssembly.compile(fs.readFileSync(lab_file)), contract)};
}

// fast-check, from the tests' npm packages, or the test ends as skipped.
export function fast_check_or_skip() {
    return package_or_skip("fast-check");
}

export function fail(why) {
    process.exitCode = 1;
    throw new Error(why);
}

// The page's folder and the Linux program from the command line:
//   TEST PAGE_FOLDER NATIVE_TYPEA
export function arguments_or_skip() {
    const [page_folder, native] = process.argv.slice(2);
    if (!page_folder || !fs.existsSync(path.join(page_folder, "typea.js"))) {
        skip(`the page has not been built (cmake --workflow --preset wasm): ${page_folder}`);
    }
    return {page_folder: path.resolve(page_folder), native};
}

// Debian's chromium as playwright-core launches it for the tests (and the
// benchmark): headless, without the sandbox or the GPU, nothing fetched for
// itself.
export const chromium_path = "/usr/bin/chromium";
export const chromium_launch_options = {
    executablePath: chromium_path,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
};

// playwright-core's chromium, or the test ends as skipped where Debian's
// chromium or playwright-core is missing.
export function chromium_or_skip() {
    if (!fs.existsSync(chromium_path)) {
        skip("chromium is not installed (Debian's chromium, by scripts/install-deps)");
    }
    return package_or_skip("playwright-core").chromium;
}

// Debian's firefox-esr driven by puppeteer-core over WebDriver BiDi, in a
// profile of its own, or the test ends as skipped where either is missing:
// {browser, close()} (close also removes the profile).
export async function firefox_or_skip() {
    const firefox_path = "/usr/bin/firefox-esr";
    if (!fs.existsSync(firefox_path)) {
        skip("firefox-esr is not installed (Debian's firefox-esr, by scripts/install-deps)");
    }
    const puppeteer = package_or_skip("puppeteer-core");
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "typea-firefox-"));
    const browser = await puppeteer.launch({
        browser: "firefox", protocol: "webDriverBiDi", executablePath: firefox_path, headless: true,
        userDataDir: profile,
        // No updates, studies or telemetry: the machine may have no network.
        extraPrefsFirefox: {"app.update.enabled": false, "app.normandy.enabled": false,
                            "datareporting.policy.dataSubmissionEnabled": false},
    });
    return {
        browser,
        async close() {
            await browser.close();
            fs.rmSync(profile, {recursive: true, force: true});
        },
    };
}

// The page's files over HTTP on a loopback port (but those in refuse: not
// found; those in hold: only once release(name) is called); every path
// asked for is kept in requests, and settled() waits until none has come
// for a second. As it runs: answer(name, status) has the host answer a
// file with that status (an error page; null: the file again), hold(name)
// holds a file from then on (until release(name)), and serve_from(folder)
// serves another folder's files (a new version of the page).
export async function serve(page_folder, {refuse = [], hold = []} = {}) {
    let folder = page_folder;
    const held = new Map();
    const hold_file = (name) => {
        let release;
        const released = new Promise((resolve) => {
            release = resolve;
        });
        held.set(name, {released, release});
    };
    hold.forEach(hold_file);
    const statuses = new Map();
    const types = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                   ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml", ".png": "image/png"};
    const requests = [];
    const server = http.createServer((request, response) => {
        const name = new URL(request.url, "http://localhost").pathname.slice(1) || "index.html";
        requests.push(name);
        const file = path.join(folder, path.basename(name));
        if (name.includes("/") || !fs.existsSync(file) || refuse.includes(name)) {
            response.writeHead(404).end();
            return;
        }
        if (statuses.has(name)) {
            response.writeHead(statuses.get(name), {"Content-Type": "text/html; charset=utf-8"})
                .end(`<!DOCTYPE html><title>${statuses.get(name)}</title><p>The host says ${statuses.get(name)}.</p>`);
            return;
        }
        (held.get(name)?.released ?? Promise.resolve()).then(() => {
            response.writeHead(200, {"Content-Type": types[path.extname(name)] ?? "application/octet-stream"});
            response.end(fs.readFileSync(file));
        });
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    return {
        url: `http://127.0.0.1:${server.address().port}/index.html`,
        origin: `http://127.0.0.1:${server.address().port}`,
        requests,
        release: (name) => held.get(name)?.release(),
        answer: (name, status) => (status === null ? statuses.delete(name) : statuses.set(name, status)),
        hold: hold_file,
        serve_from: (other) => {
            folder = other;
        },
        async settled() {
            for (let seen = -1; seen !== requests.length;) {
                seen = requests.length;
                await sleep(1000);
            }
        },
        close: () => {
            for (const {release} of held.values()) {
                release();
            }
            server.close();
        },
    };
}

// The Linux program's standard output for this input: GBK bytes.
export function native_output(native, input) {
    const run = spawnSync(native, [], {input});
    if (run.status !== 0) {
        fail(`${native} ended with ${run.status}`);
    }
    return run.stdout;
}

// The two result lines of a transcript, as text.
export function result_lines(text) {
    return text.split("\n").filter((line) => line.startsWith("该数据的")).join("\n");
}

// The result lines of the last run in a log of several.
export const last_results = (text) => result_lines(text).split("\n").slice(-2).join("\n");

export const gbk = (bytes) => new TextDecoder("gbk").decode(bytes);
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export const log_text = "document.getElementById('dialogue').textContent";
export const state = "document.body.dataset.state";

// Every number of a picture's layout (its fields, however deep) that is
// not finite, as "layout.marks.3.x is NaN".
export function non_finite_in(layout) {
    const found = [];
    (function collect(value, where) {
        if (typeof value === "number" && !Number.isFinite(value)) {
            found.push(`${where} is ${value}`);
        } else if (value !== null && typeof value === "object") {
            for (const [key, inner] of Object.entries(value)) {
                collect(inner, `${where}.${key}`);
            }
        }
    })(layout, "layout");
    return found;
}

// A playwright page's driver (guarded), its faults those faults() gives,
// with the calls in more beside (a puppeteer page takes the same calls).
export const playwright_driver = (page, faults, more = {}) => guarded({
    value: (expression) => page.evaluate(expression),
    type: (text) => page.keyboard.type(text),
    press: (key) => page.keyboard.press(key),
    click: (selector) => page.click(selector),
    reload: () => page.reload(),
    ...more,
    faults,
});

// The driver with each of its calls failed when the page does not answer
// within `seconds` (a page that hangs), rather than waiting for ever.
export function guarded(driver, seconds = 60) {
    const calls = {};
    for (const [name, call] of Object.entries(driver)) {
        calls[name] = name === "faults" ? call : (...args) => {
            let timer;
            const deadline = new Promise((resolve, reject) => {
                timer = setTimeout(() => {
                    process.exitCode = 1;
                    reject(new Error(`the page hangs: ${name}(${JSON.stringify(args).slice(1, -1).slice(0, 80)}) had no answer ` +
                                     `after ${seconds} s`));
                }, seconds * 1000);
            });
            return Promise.race([call(...args), deadline]).finally(() => clearTimeout(timer));
        };
    }
    return calls;
}

// Fails when the driver or the page has seen something go wrong.
export async function no_faults(driver) {
    const seen = [...(driver.faults?.() ?? [])];
    const failed = await driver.value("document.body?.dataset.failed ?? null");
    if (failed !== null) {
        seen.push(`the page says it went wrong: ${failed}`);
    }
    if (seen.length > 0) {
        fail(seen.join("; "));
    }
}

// Waits until the expression is true in the page.
export async function wait_for(driver, expression, what, timeout = 30000) {
    const deadline = Date.now() + timeout;
    for (;;) {
        await no_faults(driver);
        if (await driver.value(`!!(${expression})`)) {
            return;
        }
        if (Date.now() > deadline) {
            fail(`${what}: not so after ${timeout / 1000} s; state ${await driver.value(state)}, the log:\n` +
                 `${await driver.value(log_text)}`);
        }
        await sleep(50);
    }
}

export const wait_for_state = (driver, wanted) => wait_for(driver, `${state} === ${JSON.stringify(wanted)}`,
                                                          `the page's state is ${wanted}`);

export async function wait_for_log(driver, text) {
    await wait_for(driver, `${log_text}.includes(${JSON.stringify(text)})`, `the log shows "${text}"`);
}

// The screen of a run with the count 3 and the values 9.81, 9.79 and 9.83,
// each typed and Enter: as the console shows it, each value behind its
// prompt.
export const three_values_screen =
    "请输入重复测量次数：3\n\n请输入第1次测量数据： 9.81\n请输入第2次测量数据： 9.79\n请输入第3次测量数据： 9.83\n\n\n" +
    "该数据的平均值为：9.810000\n该数据的A类（贝塞尔）不确定度为：0.011547\n\n\n\n按任意键退出程序……";
export const three_values_input = "3\n9.81\n9.79\n9.83\n";

// The focus taken from the line (to nothing), then a click on what the
// selector names: the line has it back.
export async function click_beside(driver, selector) {
    await driver.value("(document.getElementById('line').blur(), true)");
    if (await driver.value("document.activeElement === document.getElementById('line')")) {
        fail("the line keeps the focus when told to let it go");
    }
    await driver.click(selector);
    await wait_for(driver, "document.activeElement === document.getElementById('line')",
                   `a click on ${selector} puts the cursor in the line`, 5000);
}

// What the page keeps in this browser's storage of unfinished runs.
export const kept_runs = "Object.keys(localStorage).filter((key) => key.startsWith('typea.run.')).length";

// The session every engine runs: the count and two values typed (each
// after a click beside the line), the page reloaded, the run gone on by
// itself with the kept lines (the screen as it was), the third value typed; at the exit prompt Shift and Ctrl alone leave
// it waiting and a letter ends it, unechoed; nothing is kept after, and the
// picture of the series shows under the results. at(stage) is called at its
// start ("start"), at the exit prompt ("exit") and with the picture shown
// ("ended").
export async function dialogue_reload_and_keys(driver, at = async () => {}) {
    await wait_for_state(driver, "line");
    await wait_for_log(driver, "请输入重复测量次数：");
    await at("start");
    // A click beside the field, on the header's text and on the dialogue,
    // puts the cursor in the line: what is typed next reaches it.
    await click_beside(driver, "h1");
    await driver.type("3");
    await driver.press("Enter");
    await wait_for_log(driver, "请输入第1次测量数据： ");
    await click_beside(driver, "#dialogue .lines");
    await driver.type("9.81");
    await driver.press("Enter");
    await wait_for_log(driver, "请输入第2次测量数据： ");
    await driver.type("9.79");
    await driver.press("Enter");
    await wait_for_log(driver, "请输入第3次测量数据： ");

    await driver.reload();
    await wait_for_log(driver, "请输入第3次测量数据： ");
    await wait_for_state(driver, "line");
    const resumed = await driver.value(log_text);
    if (resumed !== three_values_screen.slice(0, three_values_screen.indexOf("请输入第3次测量数据： ") + 12)) {
        fail(`after the reload the log is not the dialogue as it was:\n${resumed}`);
    }
    await driver.type("9.83");
    await driver.press("Enter");
    await wait_for_state(driver, "key");
    const shown = await driver.value(log_text);
    if (shown !== three_values_screen) {
        fail(`the log at the exit prompt:\n${shown}\nshould be:\n${three_values_screen}`);
    }
    await at("exit");

    // (The keys are recorded too, to be sure that each one reached the page.)
    await driver.value("(globalThis.keys_seen = [], document.addEventListener('keydown', (e) => keys_seen.push(e.key)))");
    for (const key of ["Shift", "Control"]) {
        await driver.press(key);
        await sleep(300);
        if ((await driver.value(state)) !== "key") {
            fail(`${key} alone ended the wait`);
        }
    }
    await driver.press("x");
    await wait_for_state(driver, "ended");
    const seen = await driver.value("keys_seen.join(' ')");
    if (seen !== "Shift Control x") {
        fail(`the page saw the keys ${seen}, not Shift Control x`);
    }
    if ((await driver.value(log_text)) !== three_values_screen + "\n") {
        fail(`the key was echoed, or the log changed: ${await driver.value(log_text)}`);
    }
    if ((await driver.value(kept_runs)) !== 0) {
        fail("the input is still kept after the run has ended");
    }
    if ((await driver.value("document.querySelectorAll('#picture svg .values circle').length")) !== 3) {
        fail("no picture of the three values under the results");
    }
    await at("ended");
}

// One run as a student types it: the count and Enter, the values on one
// line and Enter, a key at the exit prompt; a new run first when one has
// ended.
export async function typed_run(driver, values) {
    if ((await driver.value(state)) === "ended") {
        await driver.click("#new-run");
    }
    await wait_for_state(driver, "line");
    await driver.type(String(values.length));
    await driver.press("Enter");
    await wait_for_log(driver, "请输入第1次测量数据： ");
    await driver.type(values.join(" "));
    await driver.press("Enter");
    await wait_for_state(driver, "key");
    await driver.press("x");
    await wait_for_state(driver, "ended");
}

// Equal readings, the commonest series of a coarse instrument, once hung
// the page as it drew them: seven of 12.3 give a picture whose marks lie
// flat on the mean line. (From the end of a run.)
export async function equal_readings(driver) {
    await typed_run(driver, Array(7).fill("12.3"));
    const drawn = await driver.value(`(() => {
        const svg = document.querySelector("#picture svg");
        if (svg === null) {
            return null;
        }
        const mean = Number(svg.querySelector("line.mean").getAttribute("y1"));
        return [...svg.querySelectorAll(".values circle")].map((c) => Math.abs(Number(c.getAttribute("cy")) - mean));
    })()`);
    if (drawn === null || drawn.length !== 7 || drawn.some((off) => !(off < 0.5))) {
        fail(`seven equal readings drawn as ${JSON.stringify(drawn)} (each mark's distance from the mean line)`);
    }
    await no_faults(driver);
}

// The lab report's table of cases worked by hand (lab_cases.tsv), each given
// to the page's own WebAssembly program in the browser, through the
// functions the page offers (the bundle's global, typea): the texts must be
// the table's, in every engine.
export async function lab_table(driver) {
    const cases = fs.readFileSync(path.join(here, "lab_cases.tsv"), "utf8").split("\n")
        .filter((line) => line !== "" && !line.startsWith("#")).map((line) => line.split("\t"));
    const answers = await driver.value(`(async () => {
        const {lab_result} = await typea.functions();
        const k = {1: "standard", 2: "two", t: "student"};
        return JSON.parse(JSON.stringify(${JSON.stringify(cases)}.map(([, mean, u_a, limit, up, , , , , factor, n]) =>
            lab_result({mean: Number(mean), u_type_a: Number(u_a), count: Number(n ?? 0), limit: limit === "-" ? "" : limit,
                        round_up: up === "1", k: k[factor ?? 1], unit: ""}))));
    })()`);
    const wrong = [];
    cases.forEach(([what, , , , , expression, u_b, u_c, relative, , , k, freedom, expanded], i) => {
        const got = answers[i];
        for (const [name, want] of [["expression", expression], ["u_type_b", u_b], ["u_c", u_c], ["relative", relative],
                                    ["k", k], ["freedom", freedom], ["expanded", expanded]]) {
            if (want !== undefined && want !== "*" && got[name] !== want) {
                wrong.push(`${what}: ${name} "${got[name]}", not "${want}"`);
            }
        }
    });
    if (wrong.length > 0) {
        fail(`the lab report's cases in the page's program:\n${wrong.join("\n")}`);
    }
    return cases.length;
}

// The lab report's panel under a run's results, as a student fills it in:
// five values; the limit of error 0.02 and the unit mm typed; the rounding
// up chosen; a limit that is no number. (From the end of a run.)
export const lab_lines = (driver) => driver.value(
    "[...document.querySelectorAll('#lab-lines li span')].map((s) => s.textContent).join('\\n')");

// The panel's lines for lab_panel's five values: the unit as shown after each
// number ("" or " mm"); the limit of error as the panel read it ("" for
// none, a number: its B component, anything else: said to be no number);
// the result as rounded.
function five_values_lines(unit, limit, result) {
    const b = limit !== "" && Number.isFinite(Number(limit));
    return [
        `A类不确定度 u_A = 0.02926${unit}（程序所印：0.029257）`,
        ...(b ? [`仪器允差 Δ仪 = ${limit}${unit}`, `B类不确定度 u_B = Δ仪/√3 = 0.01155${unit}`]
              : limit === "" ? [] : [`仪器允差“${limit}”不是一个数：下面只计入A类分量。`]),
        b ? `合成不确定度 u_C = √(u_A² + u_B²) = 0.03145${unit}`
          : `合成不确定度 u_C = u_A = 0.02926${unit}（没有仪器允差：只计入A类分量）`,
        `相对不确定度 u_r = u_C/|x̄| = ${b ? "0.32" : "0.30"}%`,
        `测量结果 x = ${result}${unit}`,
    ];
}

export async function lab_panel(driver) {
    await typed_run(driver, ["9.81", "9.79", "9.83", "9.80", "9.95"]);
    // Each step: what it is, the fields clicked (each with what is typed
    // there, if anything), then the panel's unit, limit and result.
    const steps = [
        ["without a limit of error", [], "", "", "(9.836 ± 0.029)"],
        // (Δ仪 typed in full-width digits, as a Chinese keyboard may: read as ASCII.)
        ["with the limit 0.02 mm", [["#lab-limit", "０．０２"], ["#lab-unit", "mm"]], " mm", "0.02", "(9.84 ± 0.03)"],
        ["rounded up", [["#lab-up"]], " mm", "0.02", "(9.84 ± 0.04)"],
        // (0.029257 rounded up to two digits is 0.030, whose first digit is 3: one digit.)
        ["with a limit that is no number", [["#lab-limit", "x"]], " mm", "0.02x", "(9.84 ± 0.03)"],
    ];
    for (const [what, actions, unit, limit, result] of steps) {
        for (const [selector, text] of actions) {
            await driver.click(selector);
            if (text !== undefined) {
                await driver.type(text);
            }
        }
        const want = five_values_lines(unit, limit, result).join("\n");
        await wait_for(driver, `[...document.querySelectorAll('#lab-lines li span')].map((s) => s.textContent)
                                .join('\\n') === ${JSON.stringify(want)}`, `the lab report's lines ${what}`, 10000)
            .catch(async (error) => fail(`${error.message}\nthe lines:\n${await lab_lines(driver)}\nshould be:\n${want}`));
    }
    await no_faults(driver);
}

// The indirect measurement's table of cases worked by hand
// (indirect_cases.tsv), each given to the page's own WebAssembly program in
// the browser through the functions the page offers: the texts must be the
// table's, in every engine.
export async function indirect_table(driver) {
    const cases = fs.readFileSync(path.join(here, "indirect_cases.tsv"), "utf8").split("\n")
        .filter((line) => line !== "" && !line.startsWith("#")).map((line) => line.split("\t"));
    const quantities = (text) => text.split(" ").map((item) => {
        const [symbol, rest] = item.split("=");
        const [mean, u] = rest.split("±");
        return {symbol, mean: Number(mean), u: Number(u), u_type_a: NaN, count: 1, freedom: NaN, partner: "", covariance: 0,
                limit: ""};
    });
    const answers = await driver.value(`(async () => {
        const {indirect} = await typea.functions();
        // (NaN does not cross as JSON: u_type_a is set here.)
        return JSON.parse(JSON.stringify(${JSON.stringify(cases.map((c) => [c[1], quantities(c[2]), c[3] === "1"]))}
            .map(([formula, given, up]) => indirect({formula, quantities: given.map((q) => ({...q, u_type_a: NaN, freedom: NaN,
                                                                                  fit_x_mean: NaN, fit_u_y_mean: NaN, unit: "",
                                                                                  fit_group: "", fit_index: 0,
                                                                                  fit_covariances: []})),
                                                      round_up: up, k: "standard", unit: ""}))));
    })()`);
    const wrong = [];
    cases.forEach(([what, , , , value, c, contribution, share, u_c, relative, expression, fault], k) => {
        const got = answers[k];
        const want = fault === "-" ? [["fault", ""], ["value_text", value], ["c", c], ["contribution", contribution],
                                      ["share", share], ["u_c_text", u_c], ["relative", relative],
                                      ["expression", expression]]
                                   : [["fault", fault]];
        const rows = (field) => got.rows.map((row) => row[field]).join(";");
        const shown = {...got, c: rows("c_text"), contribution: rows("contribution"), share: rows("share")};
        for (const [name, text] of want) {
            if (!text.includes("*") && shown[name] !== text) {
                wrong.push(`${what}: ${name} "${shown[name]}", not "${text}"`);
            }
        }
    });
    if (wrong.length > 0) {
        fail(`the indirect measurement's cases in the page's program:\n${wrong.join("\n")}`);
    }
    return cases.length;
}

// Indirect measurement as a student does it: a cylinder's diameter (five
// values) and height (three) measured and named, the page reloaded (both
// still listed), its mass measured once (the panel says so; a result once
// Δ仪 is given) and named; the density's formula typed with its unit, the
// result read line by line; the volume from two quantities; a missing
// operator said where; a quantity removed, and the formula that used it
// said to name an unknown symbol. The density's formula is typed as a
// Chinese keyboard types it (（ ）＝ and a full-width digit), its result
// the ASCII formula's; a full-width comma is read as the ASCII one, which
// the fault names. (From the end of a run.)
const panel_lines = (selector) => `[...document.querySelectorAll('${selector} li span')].map((s) => s.textContent)`;

export async function indirect_flow(driver) {
    // The lab panel's Δ仪, unit and symbol typed afresh.
    const lab_fields = async (limit, unit, symbol) => {
        await driver.value(`(document.getElementById('lab-limit').value = '', document.getElementById('lab-unit').value = '', true)`);
        for (const [field, text] of [["#lab-limit", limit], ["#lab-unit", unit], ["#lab-symbol", symbol]]) {
            await driver.click(field);
            await driver.type(text);
        }
    };
    const named_run = async (values, limit, unit, symbol) => {
        await typed_run(driver, values);
        await lab_fields(limit, unit, symbol);
        await wait_for(driver, `document.getElementById('lab-symbol-note').textContent.includes('已保存为量 ${symbol}')`,
                       `the run is kept as the quantity ${symbol}`, 10000);
    };
    const listed = () => driver.value(`${panel_lines("#quantities")}.join('\\n')`);
    await named_run(["20.02", "20.04", "20.00", "20.02", "20.03"], "0.02", "mm", "d");
    await named_run(["50.12", "50.10", "50.14"], "0.02", "mm", "h");
    const before = await listed();
    if (before !== "d = 20.022000 mm，u = 0.01332 mm（5 次测量）\nh = 50.120000 mm，u = 0.01633 mm（3 次测量）") {
        fail(`the named quantities:\n${before}`);
    }

    await driver.reload();
    await wait_for_state(driver, "ended"); // (the tab's last run, back)
    await wait_for(driver, "!document.getElementById('indirect').hidden", "the quantities are listed after a reload");
    if ((await listed()) !== before) {
        fail(`after a reload the quantities are:\n${await listed()}`);
    }

    // Measured once: no result until Δ仪 is given.
    await typed_run(driver, ["123.45"]);
    await wait_for(driver, `${panel_lines("#lab-lines")}.join('\\n') === ${JSON.stringify(
        "只测量了一次：A类不确定度没有定义，不确定度只有B类分量 u_B = Δ仪/√3。\n" +
        "填写仪器允差 Δ仪，才有这次测量的不确定度和测量结果。")}`, "the lab panel under a run of one value");
    await lab_fields("0.01", "g", "m");
    await wait_for(driver, `${panel_lines("#lab-lines")}.at(-1) === '测量结果 m = (123.450 ± 0.006) g'`,
                   "the result of a value measured once");

    // The section's lines, the budget's rows (cells apart by |) among them.
    const section = `[...${panel_lines("#indirect-value")}, ...[...document.querySelectorAll('#budget tr')]
        .map((row) => [...row.cells].map((cell) => cell.textContent).join('|')), ...${panel_lines("#indirect-lines")}]
        .join('\\n')`;
    const expect_result = async (what, lines) => {
        const want = lines.join("\n");
        await wait_for(driver, `${section} === ${JSON.stringify(want)}`, what, 10000)
            .catch(async (error) => fail(`${error.message}\nthe section:\n${await driver.value(section)}\n` +
                                         `should be:\n${want}`));
    };
    const set_formula = async (formula, unit) => {
        await driver.value(`(() => {
            for (const [id, text] of [["formula", ${JSON.stringify(formula)}], ["formula-unit", ${JSON.stringify(unit)}]]) {
                const field = document.getElementById(id);
                field.value = text;
                field.dispatchEvent(new Event("input"));
            }
            return true;
        })()`);
    };
    const k_t = await driver.value(`document.querySelector('#formula-k option[value="student"]').textContent`);
    if (k_t !== "k = t（按 t 分布，P = 95%，有效自由度）") {
        fail(`the coverage factor's option k = t reads "${k_t}"`);
    }
    await driver.click("#formula");
    await driver.type("ρ＝４*m/（pi*d^2*h）");
    await driver.click("#formula-unit");
    await driver.type("g/mm³");
    await expect_result("the density from three quantities", [
        "ρ = 0.00782303 g/mm³（各量取平均值代入公式）",
        "量|灵敏系数 c = ∂ρ/∂x|u(x)||c|·u(x) g/mm³|占 u_C² 的比例",
        "d|-0.0007814 g/(mm³·mm)|0.01332 mm|0.00001041|94.2%",
        "h|-0.0001561 g/(mm³·mm)|0.01633 mm|0.000002549|5.65%",
        "m|0.00006337 g/(mm³·g)|0.005774 g|3.659 × 10⁻⁷|0.116%",
        "单位：各量换算为国际单位制（SI）单位代入公式：d、h 由 mm 换算为 m，m 由 g 换算为 kg。结果由 kg/m³ 换算为 g/mm³。",
        "合成不确定度 u_C(ρ) = √Σ(c_i·u_i)² = 0.00001072 g/mm³",
        "相对不确定度 u_r(ρ) = u_C/|ρ| = 0.14%",
        "测量结果 ρ = (0.007823 ± 0.000011) g/mm³",
    ]);
    if ((await driver.value("document.getElementById('formula').value")) !== "ρ=4*m/(pi*d^2*h)") {
        fail(`the formula's field holds "${await driver.value("document.getElementById('formula').value")}"`);
    }
    await set_formula("V = pi*d^2*h/4", "mm³");
    await expect_result("the volume from two quantities", [
        "V = 15780.3 mm³（各量取平均值代入公式）",
        "量|灵敏系数 c = ∂V/∂x|u(x)||c|·u(x) mm³|占 u_C² 的比例",
        "d|1576 mm³/mm|0.01332 mm|20.99|94.3%",
        "h|314.9 mm³/mm|0.01633 mm|5.141|5.66%",
        "单位：各量换算为国际单位制（SI）单位代入公式：d、h 由 mm 换算为 m。结果由 m³ 换算为 mm³。",
        "合成不确定度 u_C(V) = √Σ(c_i·u_i)² = 21.61 mm³",
        "相对不确定度 u_r(V) = u_C/|V| = 0.14%",
        "测量结果 V = (1.5780 ± 0.0022) × 10⁴ mm³",
    ]);
    await set_formula("2d", "mm");
    await expect_result("a missing operator", ["公式第 2 个字符“d”前缺少运算符：乘号要写出来，例如 2*m。"]);
    await set_formula("", "mm");
    await driver.click("#formula");
    await driver.type("d，2");
    await expect_result("a full-width comma", ["公式第 2 个字符的“,”只能用在 adiff 的两个自变量之间，例如 adiff(θ1, θ2)。"]);
    await driver.click("#quantities li:nth-child(2) button");
    await wait_for(driver, "document.querySelectorAll('#quantities li').length === 2", "the height is removed");
    await set_formula("V = pi*d^2*h/4", "mm³");
    await expect_result("a formula with a removed quantity", [
        "公式里的 h（公式第 12 个字符）不是已保存的量的符号，也不是常数或函数。"]);
    await no_faults(driver);
}

// Grubbs' test as a student meets it: six readings with one far off (the
// line names it, with G and G_crit), the button that runs the program again
// without it (the dialogue of five values, their results), the test on
// those (none found); then the coverage factor k = t chosen, and the
// result with ν_eff, k and U. (From the end of a run.)
export async function grubbs_flow(driver) {
    await typed_run(driver, ["0.82", "0.78", "0.80", "0.91", "0.79", "0.76"]);
    const grubbs_line = "document.querySelector('#grubbs p:last-of-type')?.firstChild?.textContent ?? ''";
    const said = "格拉布斯检验（GB/T 4883，显著性水平 0.05）：";
    await wait_for(driver, `${grubbs_line} === ${JSON.stringify(
        `${said}G = 1.890 > G_crit(6) = 1.822：第 4 个值 0.910000 是异常值。 `)}`, "the outlier is named", 10000)
        .catch(async (error) => fail(`${error.message}\nthe line: ${await driver.value(grubbs_line)}`));
    if ((await driver.value("document.querySelector('#grubbs button').textContent")) !== "剔除第4个值，重新计算") {
        fail(`the button: ${await driver.value("document.querySelector('#grubbs button').textContent")}`);
    }
    await driver.click("#grubbs button");
    // (The rerun fed the values as typed, to its results by itself.)
    const run = "请输入重复测量次数：5\n\n请输入第1次测量数据： 0.82\n请输入第2次测量数据： 0.78\n" +
                "请输入第3次测量数据： 0.80\n请输入第4次测量数据： 0.79\n请输入第5次测量数据： 0.76\n\n\n" +
                "该数据的平均值为：0.790000\n该数据的A类（贝塞尔）不确定度为：0.010000";
    await wait_for_log(driver, run);
    await wait_for_state(driver, "ended");
    await wait_for(driver, "document.querySelector('#grubbs p').textContent.startsWith('已剔除第 4 个值 0.91（')",
                   "the rerun says which value went", 10000);
    await wait_for(driver, `${grubbs_line} === ${JSON.stringify(
        `${said}G = 1.342 ≤ G_crit(5) = 1.671：没有发现异常值。`)}`, "the test on the rerun finds none", 10000)
        .catch(async (error) => fail(`${error.message}\nthe line: ${await driver.value(grubbs_line)}`));
    // (No limit of error or unit left from an earlier run: u_C is u_A.)
    await driver.value(`(() => {
        for (const id of ["lab-limit", "lab-unit"]) {
            document.getElementById(id).value = "";
        }
        const select = document.getElementById("lab-k");
        select.value = "student";
        select.dispatchEvent(new Event("change"));
        return true;
    })()`);
    await wait_for(driver, `${JSON.stringify("测量结果 x = (0.790 ± 0.028)，k = 2.776")} ===
                            [...document.querySelectorAll('#lab-lines li span')].at(-1).textContent`,
                   "the result with k = t", 10000)
        .catch(async (error) => fail(`${error.message}\nthe lines:\n${await lab_lines(driver)}`));
    const lines = await lab_lines(driver);
    for (const line of ["有效自由度 ν_eff = 4（韦尔奇–萨特思韦特公式，ν_A = n − 1，ν_B = ∞）",
                        "包含因子 k = t_0.975(ν_eff) = 2.776", "扩展不确定度 U = k·u_C = 0.02776（P = 95%）"]) {
        if (!lines.split("\n").includes(line)) {
            fail(`the lab panel with k = t has no line "${line}":\n${lines}`);
        }
    }
    await no_faults(driver);
}

// What a Chinese keyboard types, as a student types it (type_word(text)
// types one word as the engine's driver can: composed by an input method
// in Chromium, key by key elsewhere): the count and the values in
// full-width digits and with 。, read as ASCII (echoed so, the line under
// the dialogue saying so); a line that is no number (abc), making the
// program ask again, which the page explains until a line is taken; 9,81,
// held back by the page with the reason. The results are the Linux
// program's for the same ASCII. (From the end of a run.)
export async function chinese_keyboard(driver, native, type_word) {
    await driver.click("#new-run");
    await wait_for_state(driver, "line");
    const note = (id) => driver.value(`!document.getElementById('${id}').hidden`);
    const line = async (text, then) => {
        await type_word(text);
        await driver.press("Enter");
        await wait_for_state(driver, then);
    };
    await line("３", "line");
    await wait_for_log(driver, "请输入重复测量次数：3\n\n请输入第1次测量数据： ");
    if (!(await note("keyboard-note")) || await note("again-note")) {
        fail("a full-width 3: the line under the dialogue does not say it was read as ASCII");
    }
    await line("９。８１", "line");
    await wait_for_log(driver, "请输入第1次测量数据： 9.81\n请输入第2次测量数据： ");
    await line("abc", "line");
    await wait_for_log(driver, "请输入第2次测量数据： abc\n请输入第2次测量数据： ");
    if (!(await note("again-note"))) {
        fail("after abc the page does not say why the program asks again");
    }
    // (A comma between whole numbers may be a decimal comma: the line
    // stays in the field, with the reason, and is typed again.)
    await line("9,81", "line");
    await wait_for(driver, "document.getElementById('line-note').textContent.includes('小数点') && " +
                           "document.getElementById('line').value === '9,81'", "9,81 held back, with the reason");
    await driver.value("(document.getElementById('line').value = '', true)");
    await line("９．８３", "line");
    if (await note("again-note")) {
        fail("the line under the dialogue stays after a value was taken");
    }
    await line("9.79", "key");
    const expected = result_lines(gbk(native_output(native, "3\n9.81\nabc\n9.83\n9.79\n")));
    if (last_results(await driver.value(log_text)) !== expected) {
        fail(`typed on a Chinese keyboard:\n${await driver.value(log_text)}\nthe Linux program:\n${expected}`);
    }
    await driver.press("x");
    await wait_for_state(driver, "ended");
    await no_faults(driver);
}

// What the engines driven over WebDriver (Firefox, WebKit) run, in one tab:
// the dialogue's start from the page's folder (file://), then from the
// server (url) the session every engine runs, equal readings, the lab
// report's cases and panel, indirect measurement's cases and a student's
// three quantities, Grubbs' test and its rerun with the coverage factor,
// and a Chinese keyboard's forms typed key by key. Returns what it checked,
// for the engine's line in the log.
export async function engine_sequence(driver, {page_folder, url, native}) {
    await driver.open(`file://${path.join(page_folder, "index.html")}`);
    await wait_for_state(driver, "line");
    await wait_for_log(driver, "请输入重复测量次数：");
    await driver.open(url);
    await dialogue_reload_and_keys(driver);
    await equal_readings(driver);
    const lab_cases = await lab_table(driver);
    await lab_panel(driver);
    const indirect_cases = await indirect_table(driver);
    await indirect_flow(driver);
    await grubbs_flow(driver);
    await chinese_keyboard(driver, native, (text) => driver.type(text));
    return "the dialogue, a reload in the middle of a run, the key rule, the picture, equal readings, the lab " +
           `report's ${lab_cases} cases and its panel, indirect measurement's ${indirect_cases} cases and a ` +
           "student's three quantities, Grubbs' test and its rerun, the coverage factor, a Chinese keyboard's forms";
}
