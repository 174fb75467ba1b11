#!/usr/bin/env -S node --no-warnings
// The page in Firefox (Debian's firefox-esr, headless, driven by
// puppeteer-core over WebDriver BiDi): the session every engine runs
// (web_common.mjs: the dialogue, a reload in the middle of a run, the key
// rule, the picture) and equal readings, from a loopback server, the lab
// report's cases and panel, indirect measurement's cases and a student's
// three quantities, Grubbs' test and its rerun, the coverage factor, a
// Chinese keyboard's forms, and the dialogue's start from file://; a page
// error or a crash fails it.
//
//   web_firefox.mjs PAGE_FOLDER NATIVE_TYPEA
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {
    arguments_or_skip, chinese_keyboard, dialogue_reload_and_keys, equal_readings, grubbs_flow, guarded,
    indirect_flow, indirect_table, lab_panel, lab_table, require_web, serve, skip, wait_for_log, wait_for_state,
} from "./web_common.mjs";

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
        faults: () => faults,
    });
    await page.goto(`file://${path.join(page_folder, "index.html")}`);
    await wait_for_state(driver, "line");
    await wait_for_log(driver, "请输入重复测量次数：");
    await page.goto(server.url);
    await dialogue_reload_and_keys(driver);
    await equal_readings(driver);
    const lab_cases = await lab_table(driver);
    await lab_panel(driver);
    const indirect_cases = await indirect_table(driver);
    await indirect_flow(driver);
    await grubbs_flow(driver);
    await chinese_keyboard(driver, native, (text) => driver.type(text));
    console.log(`Firefox ${await browser.version()}: the dialogue, a reload in the middle of a run, the key rule, ` +
                `the picture, equal readings, the lab report's ${lab_cases} cases and its panel, indirect measurement's ` +
                `${indirect_cases} cases and a student's three quantities, Grubbs' test and its rerun, the coverage factor, a Chinese keyboard's forms`);
} finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
}
