#!/usr/bin/env -S node --no-warnings
// Draws the page's PNG icons (icon-192.png, icon-512.png) from icon.svg with
// Debian's chromium, driven by playwright-core (the tests' driver), then
// makes them small: a palette of their few colours (pngquant) and the best
// compression (optipng), Debian's packages of those names; each is less than
// half as large gzipped, and the page's every byte counts. Run it after
// changing icon.svg; the PNGs are kept in the repository.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const {chromium} = createRequire(path.join(here, "package.json"))("playwright-core");
const svg = fs.readFileSync(path.join(here, "icon.svg"), "utf8");
const browser = await chromium.launch({executablePath: "/usr/bin/chromium", args: ["--no-sandbox"]});
try {
    for (const size of [192, 512]) {
        const page = await browser.newPage({viewport: {width: size, height: size}});
        await page.setContent(`<style>html,body{margin:0;background:transparent}svg{display:block}</style>` +
                              svg.replace('width="512" height="512"', `width="${size}" height="${size}"`));
        const file = path.join(here, `icon-${size}.png`);
        await page.screenshot({path: file, omitBackground: true});
        await page.close();
        execFileSync("pngquant", ["--quality=90-100", "--speed", "1", "--strip", "--force", "--output", file, file]);
        execFileSync("optipng", ["-quiet", "-o7", file]);
    }
} finally {
    await browser.close();
}
