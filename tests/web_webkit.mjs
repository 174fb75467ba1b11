#!/usr/bin/env -S node --no-warnings
// The page in WebKit, the engine of every browser on iPhone and iPad:
// WebKitGTK's MiniBrowser (Debian's webkit2gtk-driver), driven through
// WebKitWebDriver by selenium-webdriver, on a virtual X server of the test's
// own (Xvfb): what the engines driven over WebDriver run (web_common.mjs's
// engine_sequence: the dialogue's start from file://, the session every
// engine runs, equal readings, the lab report, indirect measurement, Grubbs'
// test, a Chinese keyboard's forms), then the student's flows of paired readings and
// of the Monte Carlo method (web_flows.mjs).
// What goes wrong in the page fails it (the page marks its own errors and
// unhandled rejections; a crashed web process fails the driver's calls).
//
//   web_webkit.mjs PAGE_FOLDER NATIVE_TYPEA
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { arguments_or_skip, engine_sequence, fail, guarded, package_or_skip, serve, skip, sleep } from "./web_common.mjs";
import { student_flows } from "./web_flows.mjs";

const {page_folder, native} = arguments_or_skip();
const driver_path = "/usr/bin/WebKitWebDriver";
const minibrowser = ["/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"]
    .map((folder) => path.join(folder, "webkit2gtk-4.1", "MiniBrowser")).find((file) => fs.existsSync(file));
if (!fs.existsSync(driver_path) || minibrowser === undefined) {
    skip("WebKitWebDriver or MiniBrowser is not installed (Debian's webkit2gtk-driver, by scripts/install-deps)");
}
if (!fs.existsSync("/usr/bin/Xvfb")) {
    skip("Xvfb is not installed (Debian's xvfb, by scripts/install-deps)");
}
const {Builder, By, Key} = package_or_skip("selenium-webdriver");

// A process of the test's own, ended with the test.
const children = [];
function start(command, args, options) {
    const child = spawn(command, args, {stdio: ["ignore", "ignore", "pipe"], ...options});
    let errors = "";
    child.stderr.on("data", (data) => {
        errors = (errors + data).slice(-4000);
    });
    children.push(child);
    return {child, errors: () => errors};
}

// An X server on the first free display, which it names itself.
async function x_server() {
    const xvfb = spawn("/usr/bin/Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                       {stdio: ["ignore", "ignore", "ignore", "pipe"]});
    children.push(xvfb);
    const display = await new Promise((resolve, reject) => {
        let text = "";
        xvfb.stdio[3].on("data", (data) => {
            text += data;
            if (text.includes("\n")) {
                resolve(`:${text.trim()}`);
            }
        });
        xvfb.on("exit", (code) => reject(new Error(`Xvfb ended with ${code}`)));
    });
    return display;
}

async function free_port() {
    const probe = net.createServer();
    await new Promise((resolve) => probe.listen(0, "127.0.0.1", resolve));
    const {port} = probe.address();
    await new Promise((resolve) => probe.close(resolve));
    return port;
}

// WebKitWebDriver on a free port, once it answers (a minute each time: a
// machine loaded with builds can take long to start it).
async function web_driver(display) {
    for (let attempt = 1; ; ++attempt) {
        const port = await free_port();
        const service = start(driver_path, [`--port=${port}`, "--host=127.0.0.1"], {env: {...process.env, DISPLAY: display}});
        const deadline = Date.now() + 60000;
        while (Date.now() < deadline && service.child.exitCode === null) {
            try {
                const answer = await fetch(`http://127.0.0.1:${port}/status`);
                if (answer.ok) {
                    return `http://127.0.0.1:${port}`;
                }
            } catch {
                // not listening yet
            }
            await sleep(100);
        }
        service.child.kill();
        if (attempt === 3) {
            fail(`WebKitWebDriver did not answer in three tries of a minute: ${service.errors()}`);
        }
    }
}

const server = await serve(page_folder);
let browser = null;
try {
    const display = await x_server();
    process.env.DISPLAY = display;
    browser = await new Builder().usingServer(await web_driver(display)).withCapabilities({
        browserName: "MiniBrowser",
        "webkitgtk:browserOptions": {binary: minibrowser, args: ["--automation"]},
    }).build();
    const keys = {Enter: Key.ENTER, Shift: Key.SHIFT, Control: Key.CONTROL};
    const driver = guarded({
        value: (expression) => browser.executeScript(`return (${expression});`),
        type: (text) => browser.actions().sendKeys(text).perform(),
        press: (key) => browser.actions().keyDown(keys[key] ?? key).keyUp(keys[key] ?? key).perform(),
        click: async (selector) => (await browser.findElement(By.css(selector))).click(),
        reload: () => browser.navigate().refresh(),
        open: (url) => browser.get(url),
    });
    const checked = await engine_sequence(driver, {page_folder, url: server.url, native});
    const flows = await student_flows(driver, ["paired readings", "Monte Carlo", "a grating's wavelength"]);
    const version = (await browser.getCapabilities()).get("browserVersion");
    console.log(`WebKitGTK ${version}: ${checked}; ${flows} (paired readings, Monte Carlo, a grating's wavelength)`);
} finally {
    await browser?.quit().catch(() => {});
    server.close();
    for (const child of children.reverse()) {
        child.kill();
    }
}
