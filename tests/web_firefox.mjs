#!/usr/bin/env -S node --no-warnings
// The page in Firefox (Debian's firefox-esr, headless, driven by
// puppeteer-core over WebDriver BiDi): what the engines driven over
// WebDriver run (web_common.mjs's engine_sequence: the dialogue's start from
// file://, the session every engine runs, equal readings, the lab report,
// indirect measurement, Grubbs' test, a Chinese keyboard's forms); a page
// error or a crash fails it.
//
//   web_firefox.mjs PAGE_FOLDER NATIVE_TYPEA
import { arguments_or_skip, engine_sequence, firefox_or_skip, playwright_driver, serve } from "./web_common.mjs";
import { student_flows } from "./web_flows.mjs";

const {page_folder, native} = arguments_or_skip();
const server = await serve(page_folder);
const firefox = await firefox_or_skip();
const {browser} = firefox;
try {
    const page = await browser.newPage();
    const faults = [];
    page.on("pageerror", (error) => faults.push(`a page error: ${error}`));
    page.on("error", (error) => faults.push(`the page crashed: ${error}`));
    const driver = playwright_driver(page, () => faults, {open: (url) => page.goto(url)});
    const checked = await engine_sequence(driver, {page_folder, url: server.url, native});
    const flows = await student_flows(driver);
    console.log(`Firefox ${await browser.version()}: ${checked}; ${flows}`);
} finally {
    await firefox.close();
    server.close();
}
