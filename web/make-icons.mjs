#!/usr/bin/env -S node --no-warnings
// Draws the page's PNG icons (icon-192.png, icon-512.png) from icon.svg with
// Debian's chromium, driven by playwright-core (the tests' driver). Run it
// after changing icon.svg; the PNGs are kept in the repository.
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
        await page.screenshot({path: path.join(here, `icon-${size}.png`), omitBackground: true});
        await page.close();
    }
} finally {
    await browser.close();
}
