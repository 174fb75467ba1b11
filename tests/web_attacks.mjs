#!/usr/bin/env -S node --no-warnings
// The page attacked as a careless or hostile user would, one case a run,
// each with a browser and a server of its own, in Chromium (playwright-core)
// and in Firefox (puppeteer-core over WebDriver BiDi); a
// crashed renderer, a page error, an error on the console that the case does
// not cause itself, or a page that hangs fails it. The cases (CTest runs each
// as web.Attacks.<engine>.<name>):
// - TwoTabs: two tabs of one browser, each with its fit and formula: each
//   keeps its own inputs through the other's typing and its own reload, and
//   its fit's slope as a quantity of its own; a quantity one tab removes is
//   said in the other, not claimed as still saved; a brand-new tab starts
//   with the inputs a tab left last, and takes over the quantities of a tab
//   that was closed;
// - StorageFull: storage filled to its quota as the page runs: the fit, the
//   formula, the lab panel's symbol and the run's lines each say, at once,
//   that they were not kept;
// - StorageThrows: localStorage or sessionStorage throwing on its property,
//   getItem, setItem or removeItem: the page starts, runs, says storage is
//   refused, and promises nothing of a reload when something goes wrong;
// - HostErrors: after a first visit, the host answering 503 for the page,
//   its script or the lab's, or holding them: the service worker's copies
//   serve; a new version on the host, half there, failing, held or whole:
//   kept only whole, the page one version or the other, never a mix, and the
//   new one taking over once the old one's page is closed;
// - Errors: a ResizeObserver's loop notice, and the page's own pictures laid
//   out for a screen rotated back and forth, are no error of the page; every
//   real error is said, not the first alone;
// - EarlierVersion: what an earlier version kept, read by a new tab;
// - Seed: the Monte Carlo method's seed as typed, kept through a reload.
//
//   web_attacks.mjs PAGE_FOLDER NATIVE_TYPEA ENGINE.CASE
//   web_attacks.mjs --list          (the cases' names, one a line)
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {
    arguments_or_skip, chromium_launch_options, chromium_or_skip, fail, firefox_or_skip, log_text, no_faults,
    playwright_driver, serve, sleep, state, typed_run, wait_for, wait_for_log, wait_for_state,
} from "./web_common.mjs";

// The engines: launch() gives {tab(), tabs, close()}, a tab being
// {driver, goto(url), close(), init(script), page, expect(pattern)}: the
// tabs of one launch share one browser's storage. expect(pattern): faults
// the case causes itself, which do not fail it.
const engines = {
    Chromium: async () => {
        const chromium = chromium_or_skip();
        const browser = await chromium.launch(chromium_launch_options);
        const context = await browser.newContext();
        const tabs = [];
        return {
            async tab() {
                const page = await context.newPage();
                const made = watched(page, (seen) => {
                    page.on("crash", () => seen("the renderer crashed"));
                    page.on("pageerror", (error) => seen(`a page error: ${error}`));
                    page.on("console", (message) => message.type() === "error" && seen(`on the console: ${message.text()}`));
                });
                made.goto = (url) => page.goto(url);
                made.close = () => page.close();
                made.init = (script, arg) => page.addInitScript(script, arg);
                tabs.push(made);
                return made;
            },
            tabs,
            close: () => browser.close(),
        };
    },
    Firefox: async () => {
        const firefox = await firefox_or_skip();
        const {browser} = firefox;
        const tabs = [];
        return {
            async tab() {
                const page = await browser.newPage();
                const made = watched(page, (seen) => {
                    page.on("pageerror", (error) => seen(`a page error: ${error}`));
                    page.on("error", (error) => seen(`the page crashed: ${error}`));
                });
                made.goto = (url) => page.goto(url);
                made.close = () => page.close();
                made.init = (script, arg) => page.evaluateOnNewDocument(script, arg);
                tabs.push(made);
                return made;
            },
            tabs,
            close: () => firefox.close(),
        };
    },
};

// A tab's driver, with what went wrong in it (but what the case expects).
function watched(page, listen) {
    const seen = [];
    const expected = [];
    listen((fault) => seen.push(fault));
    const faults = () => seen.filter((fault) => !expected.some((pattern) => pattern.test(fault)));
    const driver = playwright_driver(page, faults);
    return {page, driver, faults, expect: (pattern) => expected.push(pattern)};
}

const text_of = (id) => `(document.getElementById(${JSON.stringify(id)})?.textContent ?? '')`;
const value_of = (id) => `document.getElementById(${JSON.stringify(id)}).value`;
const shown = (id) => `!document.getElementById(${JSON.stringify(id)}).hidden`;

// A field given text as typed (its input event).
const fill = (driver, id, text) => driver.value(`(() => {
    const field = document.getElementById(${JSON.stringify(id)});
    field.value = ${JSON.stringify(text)};
    field.dispatchEvent(new Event("input", {bubbles: true}));
    return true;
})()`);

async function said(driver, id, test, what) {
    await wait_for(driver, `((text) => ${test})(${text_of(id)})`, what, 15000)
        .catch(async (error) => fail(`${error.message}\n#${id} says: ${await driver.value(text_of(id))}`));
}

// What the page says it went wrong, once the test holds (a wait that the
// page's own saying does not end).
async function problem_said(driver, test, what) {
    for (const deadline = Date.now() + 15000; ;) {
        const seen = driver.faults();
        if (seen.length > 0) {
            fail(seen.join("; "));
        }
        const text = await driver.value(text_of("problem"));
        if (await driver.value(`((text) => ${test})(${JSON.stringify(text)})`)) {
            return;
        }
        if (Date.now() > deadline) {
            fail(`${what}: not so after 15 s; the page says: ${text}`);
        }
        await sleep(50);
    }
}

// The page waiting for the first line, whatever document is shown.
async function starts(driver, what) {
    const shown_now = "[document.body?.dataset.state ?? null, document.body?.innerText.slice(0, 200) ?? '']";
    for (const deadline = Date.now() + 15000; ;) {
        await no_faults(driver);
        const [now, text] = await driver.value(shown_now);
        if (now === "line") {
            return;
        }
        if (Date.now() > deadline) {
            fail(`${what}: the page does not start; its state is ${now}, it shows: ${text}`);
        }
        await sleep(50);
    }
}

// The page opened in a tab, the fit shown (the lab's part in).
async function opened(tab, url) {
    await tab.goto(url);
    await wait_for_state(tab.driver, "line");
    await wait_for(tab.driver, shown("fit"), "the fit shows");
}

const quantities_listed = "[...document.querySelectorAll('#quantities li span')].map((s) => s.textContent.split(' = ')[0]).sort().join(' ')";
const spring = "1 2.10\n2 3.95\n3 6.02\n4 8.01\n5 9.98\n6 12.05";
const pendulum = "1 4.1\n2 8.3\n3 11.9\n4 16.2\n5 19.8";

const cases = {
    // Two tabs, each its own fit and formula; a third opened while the
    // first lives, a fourth once the second is closed.
    TwoTabs: async ({launch, server}) => {
        const a = await launch.tab();
        await opened(a, server.url);
        await typed_run(a.driver, ["20.02", "20.04", "20.00"]);
        await fill(a.driver, "lab-limit", "0.02");
        await fill(a.driver, "lab-symbol", "d");
        await said(a.driver, "lab-symbol-note", "text.includes('已保存为量 d')", "the first tab's run kept as d");
        await fill(a.driver, "fit-data", spring);
        await fill(a.driver, "fit-b-symbol", "k");
        await said(a.driver, "fit-note", "text.includes('已保存为量 k（斜率）')", "the first tab keeps its slope as k");
        await wait_for(a.driver, shown("indirect"), "indirect measurement shows");
        await fill(a.driver, "formula", "F = 2*k");

        // A brand-new tab starts with the inputs the first left, copied;
        // its slope cannot be k while the first tab's k lives.
        const b = await launch.tab();
        await opened(b, server.url);
        if ((await b.driver.value(value_of("fit-data"))) !== spring || (await b.driver.value(value_of("formula"))) !== "F = 2*k") {
            fail(`a brand-new tab starts with the pairs ${JSON.stringify(await b.driver.value(value_of("fit-data")))} and ` +
                 `the formula "${await b.driver.value(value_of("formula"))}", not those the first tab left`);
        }
        await said(b.driver, "fit-note", "text.includes('符号 k 已是另一个量的符号')",
                   "a second tab's copied slope symbol is said to be the first tab's");
        await fill(b.driver, "fit-data", pendulum);
        await fill(b.driver, "fit-b-symbol", "m");
        await said(b.driver, "fit-note", "text.includes('已保存为量 m（斜率）')", "the second tab keeps its slope as m");
        await fill(b.driver, "formula", "G = 3*m");

        // The first tab: its k kept, beside the second's m; after its
        // reload, its own inputs.
        await wait_for(a.driver, `${quantities_listed} === 'd k m'`, "the first tab lists its d and k and the second's m")
            .catch(async (error) => fail(`${error.message}: it lists ${await a.driver.value(quantities_listed)}`));
        await said(a.driver, "fit-note", "text.includes('已保存为量 k（斜率）')", "the first tab still keeps k");
        await a.driver.reload();
        await wait_for_state(a.driver, "ended");
        await wait_for(a.driver, shown("fit"), "the fit shows after the reload");
        const own = await a.driver.value(`[${value_of("fit-data")}, ${value_of("fit-b-symbol")}, ${value_of("formula")}]`);
        if (JSON.stringify(own) !== JSON.stringify([spring, "k", "F = 2*k"])) {
            fail(`the first tab, reloaded, has the inputs ${JSON.stringify(own)}, not its own`);
        }
        await said(a.driver, "fit-note", "text.includes('已保存为量 k（斜率）')", "the first tab keeps k after its reload");
        await wait_for(a.driver, `${quantities_listed} === 'd k m'`, "d, k and m once after the reload")
            .catch(async (error) => fail(`${error.message}: it lists ${await a.driver.value(quantities_listed)}`));
        await wait_for(a.driver, "document.getElementById('indirect-value').textContent.startsWith('F = ')",
                       "the first tab's formula over its k");

        // k and d removed in the second tab: said in the first, their
        // symbols gone.
        await said(a.driver, "lab-symbol-note", "text.includes('已保存为量 d')", "the first tab keeps d after its reload");
        await b.driver.click("#quantities button[aria-label='删除量 k']");
        await b.driver.click("#quantities button[aria-label='删除量 d']");
        await said(a.driver, "fit-note", "text.includes('量 k（斜率）已被删除或替换') && !text.includes('已保存为量 k')",
                   "the first tab says its k was removed");
        await said(a.driver, "lab-symbol-note", "text.includes('量 d 已在另一个标签页里被删除或替换')",
                   "the first tab says its d was removed");
        if ((await a.driver.value(`[${value_of("fit-b-symbol")}, ${value_of("lab-symbol")}].join('')`)) !== "") {
            fail("the first tab keeps the symbols of quantities removed elsewhere");
        }
        await wait_for(b.driver, `${quantities_listed} === 'm'`, "k and d stay removed");

        // A brand-new tab while the second lives: its inputs copied, its
        // slope not the second's m. Once the second is closed, another
        // brand-new tab takes its m over (its inputs were the last left).
        await fill(b.driver, "fit-b-symbol", "q");
        await said(b.driver, "fit-note", "text.includes('已保存为量 q（斜率）')", "the second tab keeps its slope as q");
        const c = await launch.tab();
        await opened(c, server.url);
        await said(c.driver, "fit-note", "text.includes('符号 q 已是另一个量的符号')",
                   "a tab opened while the second lives does not take its q");
        await c.close();
        await b.close();
        const d = await launch.tab();
        await opened(d, server.url);
        await said(d.driver, "fit-note", "text.includes('已保存为量 q（斜率）')",
                   "a tab opened after the second was closed goes on with its q");
        await wait_for(d.driver, `${quantities_listed} === 'q'`, "q once")
            .catch(async (error) => fail(`${error.message}: it lists ${await d.driver.value(quantities_listed)}`));
        for (const tab of [a, d]) {
            await no_faults(tab.driver);
        }
        return "two tabs' fits and formulas their own through each other's typing and a reload; a quantity " +
               "removed elsewhere said; a new tab copies the last inputs, and takes over a closed tab's quantities";
    },

    // Storage filled as the page runs: each panel that keeps anything says
    // so at once.
    StorageFull: async ({launch, server}) => {
        const tab = await launch.tab();
        const {driver} = tab;
        await opened(tab, server.url);
        await typed_run(driver, ["20.02", "20.04", "20.00"]);
        const filled = await driver.value(`(() => {
            let count = 0;
            for (const storage of [localStorage, sessionStorage]) {
                for (let size = 1 << 22; size >= 1; size >>= 1) {
                    for (;;) {
                        try {
                            storage.setItem("fill." + count++, "x".repeat(size));
                        } catch {
                            break;
                        }
                    }
                }
            }
            return count;
        })()`);
        await fill(driver, "fit-data", spring);
        await fill(driver, "fit-b-symbol", "k");
        await said(driver, "fit-note", "text.includes('量 k（斜率）可用于下面的间接测量，但此浏览器没能保存它') && " +
                   "text.includes('没能保存这些输入') && !text.includes('已保存为量')",
                   "the fit says that neither its slope nor its inputs were kept");
        await wait_for(driver, shown("indirect"), "indirect measurement shows");
        await fill(driver, "formula", "F = 2*k");
        await said(driver, "formula-note", "text.includes('没能保存公式')", "the formula says it was not kept");
        await wait_for(driver, shown("formula-note"), "the formula's note shows");
        await fill(driver, "lab-limit", "0.02");
        await fill(driver, "lab-symbol", "d");
        await said(driver, "lab-symbol-note", "text.includes('重新载入页面后它将会丢失')", "the lab panel says d was not kept");
        await driver.click("#new-run");
        await wait_for_state(driver, "line");
        await driver.type("3");
        await driver.press("Enter");
        await wait_for_log(driver, "请输入第1次测量数据： ");
        await said(driver, "storage-note", "text.includes('没能保存') && text.includes('重新载入页面后')",
                   "the page says the run's lines were not kept");
        await wait_for(driver, shown("storage-note"), "the storage note shows");
        await no_faults(driver);
        return `storage filled (${filled} items): the fit, the formula, the lab panel's symbol and the run said unkept at once`;
    },

    // Storage throwing, each area, on each of its calls.
    StorageThrows: async ({launch, server}) => {
        const ways = [];
        for (const area of ["localStorage", "sessionStorage"]) {
            for (const call of ["property", "getItem", "setItem", "removeItem"]) {
                ways.push([area, call]);
            }
        }
        for (const [area, call] of ways) {
            const tab = await launch.tab();
            const {driver} = tab;
            await tab.init(([area, call]) => {
                const refused = () => new DOMException("The operation is insecure.", "SecurityError");
                const real = window[area];
                const proxy = new Proxy(real, {
                    get(target, name) {
                        if (name === call) {
                            return () => {
                                throw refused();
                            };
                        }
                        const value = Reflect.get(target, name);
                        return typeof value === "function" ? value.bind(target) : value;
                    },
                });
                Object.defineProperty(window, area, {
                    configurable: true,
                    get() {
                        if (call === "property") {
                            throw refused();
                        }
                        return proxy;
                    },
                });
            }, [area, call]);
            const what = `${area}${call === "property" ? "" : `.${call}`} throwing`;
            await tab.goto(server.url);
            await wait_for(driver, `${state} === 'line'`, `${what}: the page starts`);
            await said(driver, "storage-note", "text.includes('重新载入页面后')", `${what}: the page says storage is refused`);
            await wait_for(driver, shown("storage-note"), `${what}: the storage note shows`);
            await typed_run(driver, ["1", "2"]);
            if (!(await driver.value(log_text)).includes("该数据的平均值为：1.500000")) {
                fail(`${what}: the run does not go on`);
            }
            await wait_for(driver, shown("lab") + " && " + shown("fit"), `${what}: the lab's part shows`);
            await fill(driver, "fit-data", spring);
            await fill(driver, "fit-b-symbol", "k");
            // (The quantities are kept in localStorage.)
            await said(driver, "fit-note", area === "localStorage"
                ? "text.includes('量 k（斜率）可用于下面的间接测量，但此浏览器没能保存它') && !text.includes('已保存为量')"
                : "text.includes('已保存为量 k（斜率）')", `${what}: the fit says what it kept`);
            await no_faults(driver);
            // Something going wrong then: said, with no promise of a reload.
            await driver.value("(window.dispatchEvent(new ErrorEvent('error', {message: 'a test of the page'})), true)");
            await problem_said(driver, "text.includes('a test of the page') && !text.includes('会保留')",
                       `${what}: an error is said without promising what a reload keeps`);
            await tab.close();
        }
        return `storage throwing (${ways.map(([area, call]) => `${area} ${call}`).join(", ")}): the page starts, runs ` +
               "and says so";
    },

    // The service worker's copies against the host's errors and a new
    // version.
    HostErrors: async ({launch, server, page_folder}) => {
        // Two versions of the page, each marking what ran of it
        // (typea_mark), each with the service worker that names its files.
        const version_of = (name) => {
            const folder = fs.mkdtempSync(path.join(os.tmpdir(), `typea-${name}-`));
            for (const file of fs.readdirSync(page_folder)) {
                fs.copyFileSync(path.join(page_folder, file), path.join(folder, file));
            }
            let worker = fs.readFileSync(path.join(folder, "sw.js"), "utf8").replace(/const version = "([^"]*)"/,
                                                                                       `const version = "$1-${name}"`);
            for (const [file, mark] of [["typea.js", `page-${name}`], ["typea-lab.js", `lab-${name}`]]) {
                fs.appendFileSync(path.join(folder, file), `\n;self.typea_mark = (self.typea_mark ?? "") + "${mark} ";\n`);
                const digest = crypto.createHash("sha256").update(fs.readFileSync(path.join(folder, file))).digest("hex");
                worker = worker.replace(new RegExp(`"${file.replace(".", "\\.")}": "[0-9a-f]+"`), `"${file}": "${digest}"`);
            }
            fs.writeFileSync(path.join(folder, "sw.js"), worker);
            return folder;
        };
        const [one, two] = [version_of("v1"), version_of("v2")];
        server.serve_from(one);
        const marks = (driver) => driver.value("typea.functions().then(() => self.typea_mark, " +
                                               "(error) => `${self.typea_mark} and no lab (${error})`)");
        const tab = await launch.tab();
        const {driver} = tab;
        await tab.goto(server.url);
        await wait_for_state(driver, "line");
        await driver.value("navigator.serviceWorker.ready.then(() => true)");
        await driver.reload();
        await wait_for(driver, "navigator.serviceWorker.controller !== null", "the service worker serves the page");
        await wait_for_state(driver, "line");
        // (Each page left only once its lab's part is in: Firefox says a
        // request the worker answers and a navigation cuts short went wrong.)
        await marks(driver);

        // The host's errors, and requests it holds: the page as kept.
        // (The browser notes the host's errors on the console; an error
        // page shown, it asks for a favicon.ico, which the host has not.)
        tab.expect(/ (503|404) /);
        const checked = [];
        for (const [name, trouble] of [["index.html", 503], ["typea.js", 503], ["typea-lab.js", 503],
                                       ["index.html", "held"], ["typea.js", "held"], ["typea-lab.js", "held"]]) {
            if (trouble === "held") {
                server.hold(name);
            } else {
                server.answer(name, trouble);
            }
            for (const url of name === "index.html" ? [server.url, `${server.origin}/`] : [server.url]) {
                await tab.goto(url);
                const what = `${name} ${trouble === "held" ? "held by the host" : `answered ${trouble}`} (${url})`;
                await starts(driver, what);
                if ((await marks(driver)) !== "page-v1 lab-v1 ") {
                    fail(`${what}: the page ran ${await marks(driver)}`);
                }
                await wait_for(driver, shown("fit"), `${what}: the lab's part shows`);
            }
            server.answer(name, null);
            server.release(name);
            checked.push(`${name} ${trouble}`);
        }

        // A new version on the host: half there (its lab's script still the
        // old one's), its lab's script failing, held, then whole: the page
        // stays the old one, whole, as long as it is open, the new one kept
        // only once it is whole; the new one serves once the old one's page
        // is closed.
        const half = version_of("v2");
        fs.copyFileSync(path.join(one, "typea-lab.js"), path.join(half, "typea-lab.js"));
        // (The browser asked to look for a new version, and what became of
        // it, once its install has ended: kept to take over, or not.)
        const registration = "navigator.serviceWorker.getRegistration()";
        const look = () => driver.value(`${registration}.then((r) => {
            self.new_version = new Promise((resolve) => r.addEventListener("updatefound", () => {
                const worker = r.installing;
                worker.addEventListener("statechange", () => {
                    if (worker.state === "installed" || worker.state === "redundant") {
                        resolve(worker.state === "installed");
                    }
                });
            }, {once: true}));
            r.update().catch(() => {});
            return true;
        })`);
        const updated = async () => {
            await look();
            return driver.value("self.new_version");
        };
        const kept_new = async () => {
            for (let tries = 0; !(await driver.value(`${registration}.then((r) => r.waiting !== null)`)); ++tries) {
                if (tries > 600) {
                    fail("the new version, whole on the host, is not kept to take over");
                }
                await sleep(100);
            }
            return true;
        };
        const still_old = async (what) => {
            await driver.reload();
            await wait_for_state(driver, "line");
            if ((await marks(driver)) !== "page-v1 lab-v1 ") {
                fail(`${what}: the open page ran ${await marks(driver)}`);
            }
        };
        server.serve_from(half);
        if (await updated()) {
            fail("a new version half on the host is kept to take over");
        }
        await still_old("a new version half on the host");
        server.serve_from(two);
        server.answer("typea-lab.js", 503);
        if (await updated()) {
            fail("a new version whose lab's script fails is kept to take over");
        }
        await still_old("a new version whose lab's script fails");
        server.answer("typea-lab.js", null);
        server.hold("typea-lab.js");
        await look();
        await still_old("a new version whose lab's script the host holds");
        server.release("typea-lab.js");
        if (!(await kept_new())) {
            fail("the new version, whole on the host, is not kept to take over");
        }
        await still_old("the new version kept and waiting");
        await no_faults(driver);
        await tab.close();
        // Once no page of the old version is open, the new one serves (a
        // page opened as the old one's worker goes may still be the old
        // one's, whole).
        for (let tries = 0; ; ++tries) {
            const next = await launch.tab();
            await next.goto(server.url);
            await wait_for_state(next.driver, "line");
            const ran = await marks(next.driver);
            await no_faults(next.driver);
            await next.close();
            if (ran === "page-v2 lab-v2 ") {
                break;
            }
            if (ran !== "page-v1 lab-v1 " || tries > 20) {
                fail(`the old version's page closed: a new page ran ${ran}`);
            }
            await sleep(200);
        }
        for (const folder of [one, two, half]) {
            fs.rmSync(folder, {recursive: true, force: true});
        }
        return `the service worker's copies served through the host's errors (${checked.join(", ")}); a new version ` +
               "half there or failing kept out, whole kept and waiting, then taking over: never a mix";
    },

    // What the browser says of a ResizeObserver's loop is no page error;
    // every real error is said.
    Errors: async ({launch, server}) => {
        const tab = await launch.tab();
        const {driver} = tab;
        tab.expect(/ResizeObserver loop/);
        await opened(tab, server.url);
        await typed_run(driver, ["9.81", "9.79", "9.83", "9.80"]);
        await fill(driver, "fit-data", spring);
        await wait_for(driver, "document.querySelector('#picture svg') !== null && " +
                               "document.querySelector('#fit-picture svg') !== null", "both pictures drawn");
        // A screen rotated back and forth, with both pictures laid out anew.
        if (tab.page.setViewportSize !== undefined) {
            for (let turn = 0; turn < 6; ++turn) {
                await tab.page.setViewportSize(turn % 2 === 0 ? {width: 844, height: 390} : {width: 390, height: 844});
                await sleep(100);
            }
        } else {
            for (let turn = 0; turn < 6; ++turn) {
                await tab.page.setViewport(turn % 2 === 0 ? {width: 844, height: 390} : {width: 390, height: 844});
                await sleep(100);
            }
        }
        // A layout that changes what is observed as it is observed: the
        // browser's own loop notice.
        const noticed = await driver.value(`new Promise((resolve) => {
            let seen = false;
            window.addEventListener("error", (event) => {
                seen ||= /ResizeObserver loop/.test(event.message);
            });
            const box = document.createElement("div");
            document.body.append(box);
            let grown = 0;
            new ResizeObserver(() => {
                if (grown < 20) {
                    box.style.height = ++grown + "px";
                }
            }).observe(box);
            setTimeout(() => {
                box.remove();
                resolve(seen);
            }, 500);
        })`);
        if (!noticed) {
            fail("the browser gave no ResizeObserver loop notice to test the page with");
        }
        await sleep(200);
        if ((await driver.value(shown("problem"))) || (await driver.value("document.body.dataset.failed ?? null")) !== null) {
            fail(`a ResizeObserver's loop notice is said to be the page's error: ${await driver.value(text_of("problem"))}`);
        }
        await no_faults(driver);
        // Two real errors, one after the other: both said.
        tab.expect(/first of two errors|second of two errors/);
        await driver.value(`(setTimeout(() => {
            throw new Error("first of two errors");
        }), setTimeout(() => Promise.reject(new Error("second of two errors")), 50), true)`);
        await problem_said(driver, "text.includes('first of two errors') && text.includes('second of two errors')",
                   "both errors are said");
        return "a ResizeObserver's loop notice (and a rotated screen) no error; two errors both said";
    },

    // What an earlier version kept (the fit's and the formula's inputs
    // under keys shared by the tabs, the fit's quantities as fit-b and
    // fit-a, the coverage factor as 1, 2 or t): read by a new tab, the
    // fit's quantity taken over rather than refused as another's.
    EarlierVersion: async ({launch, server}) => {
        const first = await launch.tab();
        await opened(first, server.url);
        await fill(first.driver, "fit-data", spring);
        await fill(first.driver, "fit-b-symbol", "k");
        await said(first.driver, "fit-note", "text.includes('已保存为量 k（斜率）')", "k kept");
        await first.driver.value(`(() => {
            const fit = JSON.parse(localStorage.getItem("typea.fit"));
            delete fit.id;
            const quantities = JSON.parse(localStorage.getItem("typea.quantities"))
                .map((q) => ({...q, key: q.key.replace(/^fit\.[^.]*\.(b|a)$/, "fit-$1")}));
            localStorage.clear();
            localStorage.setItem("typea.fit", JSON.stringify(fit));
            localStorage.setItem("typea.formula", JSON.stringify({formula: "F = 2*k", unit: "N", round_up: false, k: "2"}));
            localStorage.setItem("typea.quantities", JSON.stringify(quantities));
            return true;
        })()`);
        await first.close();
        const tab = await launch.tab();
        const {driver} = tab;
        await opened(tab, server.url);
        await said(driver, "fit-note", "text.includes('已保存为量 k（斜率）')", "the earlier version's k taken over");
        const read = await driver.value(`[${value_of("fit-data")}, ${value_of("formula")}, ${value_of("formula-unit")},
                                          ${value_of("formula-k")}, ${quantities_listed},
                                          JSON.parse(localStorage.getItem("typea.quantities")).map((q) => q.key).join(" ")]`);
        if (read[0] !== spring || read[1] !== "F = 2*k" || read[2] !== "N" || read[3] !== "two" || read[4] !== "k" ||
            !/^fit\.[^.]+\.b$/.test(read[5])) {
            fail(`an earlier version's inputs and quantities read as ${JSON.stringify(read)}`);
        }
        await no_faults(driver);
        return "an earlier version's inputs read, its fit's quantity taken over";
    },

    // The Monte Carlo method's seed as typed, after a reload of the tab.
    Seed: async ({launch, server}) => {
        const tab = await launch.tab();
        const {driver} = tab;
        await opened(tab, server.url);
        await typed_run(driver, ["3.1", "3.4", "2.9", "3.3", "3.0"]);
        await fill(driver, "lab-symbol", "x");
        await said(driver, "lab-symbol-note", "text.includes('已保存为量 x')", "x kept");
        await fill(driver, "formula", "y = 2*x");
        await wait_for(driver, "document.getElementById('mc-seed') !== null && " + shown("monte-carlo"),
                       "the Monte Carlo method offered");
        await fill(driver, "mc-seed", "20260314");
        await driver.reload();
        await wait_for_state(driver, "ended");
        await wait_for(driver, "document.getElementById('mc-seed') !== null", "the Monte Carlo panel after the reload");
        const seed = await driver.value(value_of("mc-seed"));
        if (seed !== "20260314") {
            fail(`after a reload the seed is ${seed}, not the one typed`);
        }
        await no_faults(driver);
        return "the typed seed kept through a reload";
    },
};

// Every case in both engines.
const listed = [...Object.keys(cases).map((name) => `Chromium.${name}`),
                ...Object.keys(cases).map((name) => `Firefox.${name}`)];

if (process.argv[2] === "--list") {
    console.log(listed.join("\n"));
} else {
    const name = process.argv[4] ?? "";
    if (!listed.includes(name)) {
        fail(`no case "${name}": web_attacks.mjs PAGE_FOLDER NATIVE_TYPEA CASE, one of ${listed.join(", ")}`);
    }
    const {page_folder} = arguments_or_skip();
    const [engine, case_name] = name.split(".");
    const server = await serve(page_folder);
    const launch = await engines[engine]();
    try {
        const checked = await cases[case_name]({launch, server, page_folder});
        const seen = launch.tabs.flatMap((tab) => tab.faults());
        if (seen.length > 0) {
            fail(`the pages reported: ${seen.join("; ")}`);
        }
        console.log(`${engine}: ${checked}`);
    } finally {
        await launch.close();
        server.close();
    }
}
