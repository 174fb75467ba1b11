#!/usr/bin/env -S node --no-warnings
// What the page saves and exports, in Chromium (Debian's chromium, driven
// by playwright-core), as a student meets it; a crashed renderer, a page
// error, an error on the console or a page that hangs fails it:
// - the series' picture, the fit's and the Monte Carlo histogram saved as
//   PNG and SVG from a light page: dark on white, as the page's light
//   look (the picture's background white, its texts dark, most of the PNG
//   white); from a dark page too (a saved picture goes into a printed
//   report), while the picture on the screen takes the dark page's colours;
// - a unit pasted with U+000B: the saved SVG parses as XML (the browser's
//   own parser) and the PNG is saved; a PNG the browser cannot make is said
//   under its buttons, never silently dropped;
// - the histogram's x axis labelled by the lab's decimals, and its legend
//   saying where the two coverage intervals coincide (their texts the
//   same, or their lines closer than a pixel), and only there;
// - a 70-character formula whole in its field at 1280 px (one line) and at
//   320 px (wrapped), Enter typing no line end, a Chinese keyboard's （ read
//   as (;
// - the CSV with a unit typed as =HYPERLINK(…): its cell an apostrophe in
//   front; the text export as typed;
// - a value typed with a no-break space: the note names U+00A0; a symbol
//   typed with the micro sign (U+00B5) used in a formula with the Greek mu
//   (U+03BC); a formula with a no-break space: its fault names it;
// - over arbitrary labels (fast-check), the fit's picture as the page
//   draws it parses as XML, with each label's printable text.
//
//   web_exports.mjs PAGE_FOLDER NATIVE_TYPEA
import fs from "node:fs";
import { printable } from "../web/shared/download.js";
import {
    arguments_or_skip, chromium_launch_options, chromium_or_skip, fail, fast_check_or_skip, no_faults,
    playwright_driver, serve, state, typed_run, wait_for, wait_for_log, wait_for_state,
} from "./web_common.mjs";

const {page_folder} = arguments_or_skip();
const chromium = chromium_or_skip();
const fc = fast_check_or_skip();
const server = await serve(page_folder);
const browser = await chromium.launch(chromium_launch_options);

// What went wrong in each page: a crashed renderer, a page error, an error
// on the console.
const seen = [];
function watch(page) {
    page.on("crash", () => seen.push("the renderer crashed"));
    page.on("pageerror", (error) => seen.push(`a page error: ${error}`));
    page.on("console", (message) => message.type() === "error" && seen.push(`on the console: ${message.text()}`));
    return page;
}
const driver_of = (page) => playwright_driver(page, () => seen);

// The file a click on the button saves: {name, bytes}; a click that saves
// nothing within 15 s fails.
async function saved_by(page, selector, what) {
    const [download] = await Promise.all([
        page.waitForEvent("download", {timeout: 15000}).catch(() => fail(`${what}: nothing was saved`)),
        page.click(selector),
    ]);
    return {name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path())};
}

// A saved SVG as the browser's XML parser reads it: {fault} where it does
// not parse; else its background's fill, its texts and their fills.
const svg_read = (page, text) => page.evaluate((text) => {
    const doc = new DOMParser().parseFromString(text, "image/svg+xml");
    const error = doc.querySelector("parsererror");
    if (error !== null || doc.documentElement.localName !== "svg") {
        return {fault: error?.textContent ?? doc.documentElement.localName};
    }
    const texts = [...doc.querySelectorAll("text")];
    return {fault: "", background: doc.querySelector(".background").getAttribute("fill"),
            texts: texts.map((t) => t.textContent),
            fills: [...new Set(texts.map((t) => t.closest("[fill]")?.getAttribute("fill")))]};
}, text);

// A saved PNG as the browser decodes it: its size, its corner's colour and
// the share of its pixels that are light (each channel above 200).
const png_read = (page, bytes) => page.evaluate(async (base64) => {
    const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([data], {type: "image/png"}));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    let light = 0;
    for (let i = 0; i < pixels.length; i += 4) {
        light += pixels[i] > 200 && pixels[i + 1] > 200 && pixels[i + 2] > 200 ? 1 : 0;
    }
    return {width: image.width, height: image.height, corner: [...pixels.subarray(0, 4)].join(","),
            light: light / (pixels.length / 4)};
}, bytes.toString("base64"));

// A picture's PNG and SVG as its buttons (under root) save them, each
// checked: dark on white.
async function saved_light(page, root, what) {
    const png = await saved_by(page, `${root} button:text("保存图片（PNG）")`, `${what}'s PNG`);
    const image = await png_read(page, png.bytes);
    if (!png.name.endsWith(".png") || image.corner !== "255,255,255,255" || !(image.light > 0.8 && image.light < 1)) {
        fail(`${what}'s PNG ${png.name}: ${JSON.stringify(image)} (its corner white, most of it light)`);
    }
    const svg = await saved_by(page, `${root} button:text("保存图片（SVG）")`, `${what}'s SVG`);
    const read = await svg_read(page, svg.bytes.toString("utf8"));
    if (read.fault !== "" || read.background !== "#ffffff" || read.fills.join() !== "#1b1b1b") {
        fail(`${what}'s SVG ${svg.name}: ${JSON.stringify(read).slice(0, 400)}`);
    }
    return read;
}

const checked = [];
try {
    const context = await browser.newContext({viewport: {width: 1280, height: 900}, colorScheme: "light",
                                              acceptDownloads: true});
    const page = watch(await context.newPage());
    const driver = driver_of(page);
    await page.goto(server.url);
    await wait_for_state(driver, "line");

    const hyperlink = '=HYPERLINK("http://example.com/?"&A1,"a")';
    // The steps, each checked on its own (one that fails does not hide
    // the others'), in one page: each leaves what the next begins from.
    const steps = [
        ["a no-break space named", async () => {
            // A value with a no-break space: named in the note, not quoted back as
            // if it were a number.
            await page.keyboard.type("2");
            await page.keyboard.press("Enter");
            await page.keyboard.type("9.81\u00a0");
            await page.keyboard.press("Enter");
            // (The program read 9.81, then the no-break space as a line of its
            // own, and asks for the second value again.)
            await wait_for_log(driver, "请输入第2次测量数据： 请输入第2次测量数据： ");
            const said = await page.textContent("#line-note");
            await page.keyboard.type("9.79");
            await page.keyboard.press("Enter");
            await wait_for_state(driver, "key");
            await page.keyboard.press("x");
            await wait_for_state(driver, "ended");
            if (!said.includes("其后的“\u00a0”（含不可见字符 U+00A0）不是数")) {
                fail(`9.81 typed with a no-break space: the note says "${said}"`);
            }
        }],
        ["the series' picture saved dark on white from a light page and a dark one", async () => {
            // The series' picture, from a light page and a dark one.
            await typed_run(driver, ["9.81", "9.79", "9.83", "9.80", "9.95"]);
            await page.waitForSelector("#picture svg");
            await saved_light(page, "#picture", "the series' picture, light");
            await page.emulateMedia({colorScheme: "dark"});
            const screen = await page.evaluate(() => getComputedStyle(
                document.querySelector("#picture svg .background")).fill);
            if (screen !== "rgb(30, 30, 30)") {
                fail(`the series' picture on a dark page: its background ${screen}`);
            }
            await saved_light(page, "#picture", "the series' picture, from a dark page");
            await page.emulateMedia({colorScheme: "light"});
        }],
        ["µ and μ one symbol; a Δ仪's zero-width space and a formula's no-break space named", async () => {
            // The run as a quantity: its unit a spreadsheet's formula, its symbol
            // the micro sign.
            // (A Δ仪 with a zero-width space in it: no number, and said so.)
            await page.fill("#lab-limit", "0.0\u200b2");
            await wait_for(driver, "document.getElementById('lab-lines').textContent.includes(" +
                                   "'仪器允差“0.0\u200b2”（含不可见字符 U+200B）不是一个数')",
                           "Δ仪 with a zero-width space named", 10000)
                .catch(async (error) => fail(`${error.message}: ${await page.textContent("#lab-lines")}`));
            await page.fill("#lab-limit", "0.02");
            await page.fill("#lab-unit", hyperlink);
            // (The micro sign typed shows, and is kept, as the Greek mu: the
            // page's own check of a symbol taken twice sees one symbol.)
            await page.fill("#lab-symbol", "\u00b5");
            await wait_for(driver, "document.getElementById('lab-symbol').value === '\u03bc' && " +
                                   "document.getElementById('lab-symbol-note').textContent.includes('已保存为量 \u03bc')",
                           "the run typed as µ kept as μ", 10000);
            // The formula with the Greek mu: the same symbol.
            const value_line = "[...document.querySelectorAll('#indirect-value li span, #indirect-lines li span')]" +
                               ".map((s) => s.textContent).join('\\n')";
            await page.fill("#formula", "F = 2*\u03bc");
            await wait_for(driver, `${value_line}.startsWith('F = 19.672')`, "F from µ written as μ", 10000)
                .catch(async (error) => fail(`${error.message}:\n${await page.evaluate(value_line)}`));
            await page.fill("#formula", "F = 2\u00a0*\u03bc");
            await wait_for(driver, `${value_line}.includes('“\u00a0”（含不可见字符 U+00A0）不能用在公式里')`,
                           "the formula's fault names the no-break space", 10000)
                .catch(async (error) => fail(`${error.message}:\n${await page.evaluate(value_line)}`));
        }],
        ["a 70-character formula whole in its field at 1280 and 320 px", async () => {
            // A formula of 70 characters, whole in its field: at 1280 px on one
            // line, at 320 px wrapped; Enter types no line end; （ is (.
            // (μ the Greek mu, U+03BC, as the formula below writes it.)
            const long = "F = 2*μ + 0*μ*μ + 0*μ*μ*μ + 0*(μ - μ)/2 + sqrt(μ*μ)*0 + 0*abs(μ)/3 + 0";
            if ([...long].length !== 70) {
                fail(`the long formula has ${[...long].length} characters`);
            }
            const field_fits = () => page.evaluate(() => {
                const field = document.getElementById("formula");
                const line = parseFloat(getComputedStyle(field).lineHeight);
                return {whole: field.scrollWidth <= field.clientWidth && field.scrollHeight <= field.clientHeight + 1,
                        lines: Math.round(field.clientHeight / line), width: field.clientWidth,
                        page: document.documentElement.scrollWidth, screen: window.innerWidth};
            });
            await page.fill("#formula", "");
            await page.click("#formula");
            await page.keyboard.type(long);
            const wide = await field_fits();
            if (!wide.whole || wide.lines !== 1) {
                fail(`a 70-character formula at 1280 px: ${JSON.stringify(wide)}`);
            }
            await page.keyboard.press("Enter");
            await page.keyboard.type("（");
            const typed = await page.inputValue("#formula");
            if (typed !== `${long}(`) {
                fail(`Enter and （ in the formula's field give "${JSON.stringify(typed)}"`);
            }
            await page.setViewportSize({width: 320, height: 700});
            const narrow = await field_fits();
            if (!narrow.whole || narrow.lines < 2 || narrow.page > narrow.screen) {
                fail(`a 70-character formula at 320 px: ${JSON.stringify(narrow)}`);
            }
            await page.setViewportSize({width: 1280, height: 900});
        }],
        ["the histogram's axis the lab's, its coinciding intervals said, saved dark on white", async () => {
            // The Monte Carlo method's histogram: its x axis the lab's decimals,
            // the intervals' coincidence said where it is, saved dark on white.
            // (The symbol as it was kept, the micro sign.)
            await page.fill("#formula", "y = 2*\u00b5");
            await page.waitForSelector("#monte-carlo button", {state: "visible", timeout: 10000});
            await page.fill("#mc-seed", "936");
            await page.click("#monte-carlo button:text('蒙特卡洛法（JCGM 101）')");
            await page.waitForSelector("#mc-picture svg", {timeout: 60000});
            const histogram = await page.evaluate(async () => {
                const svg = document.querySelector("#mc-picture svg");
                const lines = [...document.querySelectorAll("#mc-lines li span")].map((s) => s.textContent);
                const interval = (word) => lines.find((line) => line.startsWith(word)).match(/\[(.*), (.*)\]/).slice(1);
                const x = (kind) => [...svg.querySelectorAll(`:scope > line.${kind}`)]
                    .map((l) => Number(l.getAttribute("x1")));
                const ticks = [...svg.querySelectorAll("text.x-tick")].map((t) => t.textContent);
                // (The lab's labels of round ticks: those of its decimal_labels for
                // their digits at the step's power of ten.)
                const {decimal_labels} = await typea.functions();
                const places = (t) => (t.split(".")[1] ?? "").length;
                const relabelled = ticks.map((t) => decimal_labels({m: BigInt(t.replace(".", "")),
                                                                    power: -places(t)}).plain);
                return {ticks, relabelled,
                        symmetric: interval("95% 包含区间（概率对称）"), shortest: interval("95% 最短包含区间"),
                        x_symmetric: x("mc-symmetric"), x_shortest: x("mc-shortest"),
                        said: svg.querySelector("text.mc-coincide")?.textContent ?? ""};
            });
            const numbers = histogram.ticks.map(Number);
            if (numbers.length < 2 || numbers.some((v, k) => !Number.isFinite(v) || (k > 0 && !(v > numbers[k - 1]))) ||
                histogram.ticks.some((t, k) => t !== histogram.relabelled[k]) ||
                new Set(histogram.ticks.map((t) => (t.split(".")[1] ?? "").length)).size !== 1) {
                fail(`the histogram's x axis: ${JSON.stringify(histogram)}`);
            }
            const end_alike = (k) => histogram.symmetric[k] === histogram.shortest[k] ||
                                     Math.abs(histogram.x_symmetric[k] - histogram.x_shortest[k]) < 1;
            const coincide = histogram.symmetric.join() === histogram.shortest.join() || (end_alike(0) && end_alike(1));
            if (!coincide || histogram.said !== "两个包含区间重合") {
                fail(`a linear formula's intervals (which coincide here) and the histogram's legend: ` +
                     JSON.stringify(histogram));
            }
            const saved_histogram = await saved_light(page, "#mc-picture", "the histogram");
            if (!histogram.ticks.every((t) => saved_histogram.texts.includes(t)) ||
                !saved_histogram.texts.includes(histogram.said)) {
                fail(`the saved histogram's texts: ${saved_histogram.texts.join(" | ")}`);
            }
        }],
        ["the CSV's HYPERLINK written as text, the text export as typed", async () => {
            // The report: the unit's HYPERLINK an apostrophe in front in the CSV,
            // as typed in the text.
            const csv = (await saved_by(page, "#report-csv", "the CSV")).bytes.toString("utf8");
            const text = (await saved_by(page, "#report-text", "the text")).bytes.toString("utf8");
            if (!csv.includes(`"'=HYPERLINK(""http://example.com/?""&A1,""a"")"`) || csv.includes(`\n"=HYPERLINK`) ||
                csv.includes(`,"=HYPERLINK`) || !text.includes(`（单位 ${hyperlink}）`)) {
                fail(`the report with the unit ${hyperlink}:\n${csv}\n${text}`);
            }
        }],
        ["a unit pasted with U+000B: the SVG parses, the PNG saved; a PNG not made is said", async () => {
            // The fit with a unit pasted with U+000B: its SVG parses, its PNG is
            // saved; a PNG that cannot be made is said.
            await page.fill("#fit-data", "1 2.1\n2 3.9\n3 6.2\n4 7.9");
            await page.fill("#fit-x-unit", "m\u000bs");
            await page.fill("#fit-y-unit", "k\u0001g");
            await page.waitForSelector("#fit-picture svg", {timeout: 10000});
            await wait_for(driver, "document.querySelector('#fit-picture svg').textContent.includes('x / ms')",
                           "the fit's picture with its unit", 10000);
            const fit = await saved_light(page, "#fit-picture", "the fit's picture with a unit pasted with U+000B");
            if (!fit.texts.includes("x / ms") || !fit.texts.includes("y / kg")) {
                fail(`the fit's saved SVG's texts: ${fit.texts.join(" | ")}`);
            }
            const note = "#fit-picture .buttons .note";
            for (const [how, refuse] of [
                ["no image from the canvas", "HTMLCanvasElement.prototype.toBlob = function (call) { call(null); }"],
                ["the SVG not drawn", "URL.createObjectURL = ((made) => (blob) => blob.type === 'image/svg+xml' ? " +
                                      "'blob:' + location.origin + '/none' : made(blob))(URL.createObjectURL)"],
            ]) {
                await page.evaluate(refuse);
                // (The refused image is noted on the console by the browser.)
                const before = seen.length;
                await page.click("#fit-picture button:text('保存图片（PNG）')");
                await page.waitForSelector(`${note}:not([hidden])`, {timeout: 10000})
                    .catch(() => fail(`a PNG that cannot be made (${how}) is not said`));
                const said = await page.textContent(note);
                if (!said.includes("图片没能存为 PNG")) {
                    fail(`a PNG that cannot be made (${how}): "${said}"`);
                }
                seen.splice(before, seen.length - before,
                            ...seen.slice(before).filter((f) => !f.includes("Failed to load")));
                await page.reload();
                await wait_for(driver, `${state} === 'ended'`, "the page back", 30000);
                await page.waitForSelector("#fit-picture svg", {timeout: 10000});
            }
        }],
        ["arbitrary labels (fast-check), each picture well-formed XML", async () => {
            // Arbitrary labels: the fit's picture as the page draws it parses as
            // XML, each label's printable text in it.
            const label = fc.oneof(fc.string({unit: "binary", maxLength: 12}),
                                   fc.string({unit: fc.integer({min: 0, max: 0x2f}).map((c) => String.fromCharCode(c)),
                                              maxLength: 8}));
            const outcome = await fc.check(fc.asyncProperty(label, label, async (x_unit, y_unit) => {
                const drawn = await page.evaluate(async ([x_unit, y_unit]) => {
                    const fields = [["fit-x-unit", x_unit], ["fit-y-unit", y_unit]];
                    for (const [id, text] of fields) {
                        const field = document.getElementById(id);
                        field.value = text;
                        field.dispatchEvent(new Event("input", {bubbles: true}));
                    }
                    // (Drawn once the lab's answer is in: after the handlers' promises.)
                    await new Promise((resolve) => setTimeout(resolve, 0));
                    return {units: fields.map(([id]) => document.getElementById(id).value),
                            svg: new XMLSerializer().serializeToString(document.querySelector("#fit-picture svg"))};
                }, [x_unit, y_unit]);
                const read = await svg_read(page, drawn.svg);
                const names = drawn.units.map((unit, i) => printable(unit.trim() === "" ? "xy"[i]
                                                                                          : `${"xy"[i]} / ${unit.trim()}`));
                if (read.fault !== "" || !names.every((name) => read.texts.includes(name))) {
                    throw new Error(`units ${JSON.stringify(drawn.units)}: ${read.fault || read.texts.join(" | ")}`);
                }
                return true;
            }), {numRuns: 60, seed: 1059});
            if (outcome.failed) {
                fail(`the fit's picture over arbitrary labels: ${outcome.errorInstance?.message}\n` +
                     fc.defaultReportMessage(outcome));
            }
        }],
    ];
    const failed = [];
    for (const [what, step] of steps) {
        try {
            await step();
            checked.push(what);
        } catch (error) {
            failed.push(`${what}: ${error.message}`);
        }
    }
    if (failed.length > 0) {
        fail(`${failed.length} of ${steps.length} steps failed:\n${failed.join("\n")}`);
    }
    await no_faults(driver);
    await context.close();
    if (seen.length > 0) {
        fail(`the pages reported: ${seen.join("; ")}`);
    }
} finally {
    await browser.close();
    server.close();
}
console.log(`Chromium: ${checked.join("; ")}`);
