#!/usr/bin/env -S node --no-warnings
// The page in Firefox (Debian's firefox-esr, headless, driven by
// puppeteer-core over WebDriver BiDi): what the engines driven over
// WebDriver run (web_common.mjs's engine_sequence: the dialogue's start from
// file://, the session every engine runs, equal readings, the lab report,
// indirect measurement, Grubbs' test, a Chinese keyboard's forms); a page
// error or a crash fails it.
//
//   web_firefox.mjs PAGE_FOLDER NATIVE_TYPEA
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { arguments_or_skip, engine_sequence, guarded, require_web, serve, skip } from "./web_common.mjs";
import { student_flows } from "./web_flows.mjs";

const {page_folder, native} = arguments_or_skip();
const firefox_path = "/usr/bin/firefox-esr";
if (!fs.existsSync(firefox_path)) {
    skip("firefox-esr is not installed (Debian's firefox-esr, by scripts/install-deps)");
}
let puppeteer;
try {
    puppeteer = require_web("puppeteer-core");
} catch {
    skip("puppeteer-core is not installed (npm ci in web/, by scripts/install-deps)");
}

const server = await serve(page_folder);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "typea-firefox-"));
const browser = await puppeteer.launch({
    browser: "firefox",
    protocol: "webDriverBiDi",
    executablePath: firefox_path,
    headless: true,
    userDataDir: profile,
    // No updates, studies or telemetry: the machine may have no network.
    extraPrefsFirefox: {"app.update.enabled": false, "app.normandy.enabled": false, "datareporting.policy.dataSubmissionEnabled": false},
});
try {
    const page = await browser.newPage();
    const faults = [];
    page.on("pageerror", (error) => faults.push(`a page error: ${error}`));
    page.on("error", (error) => faults.push(`the page crashed: ${error}`));
    const driver = guarded({
        value: (expression) => page.evaluate(expression),
        type: (text) => page.keyboard.type(text),
        press: (key) => page.keyboard.press(key),
        click: (selector) => page.click(selector),
        reload: () => page.reload(),
        open: (url) => page.goto(url),
        faults: () => faults,
    });
    const checked = await engine_sequence(driver, {page_folder, url: server.url, native});
    const flows = await student_flows(driver);
    console.log(`Firefox ${await browser.version()}: ${checked}; ${flows}`);
} finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
}
