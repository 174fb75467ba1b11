#!/usr/bin/env -S node --no-warnings
// What a Chinese keyboard types, as the page reads it (web/shared/keyboard.js):
// each typed line of keyboard_cases.tsv maps to what the program gets;
// nothing else is changed.
import fs from "node:fs";
import path from "node:path";
import { to_half_width } from "../web/shared/keyboard.js";
import { fail, here } from "./web_common.mjs";

const cases = fs.readFileSync(path.join(here, "keyboard_cases.tsv"), "utf8").split("\n")
    .filter((line) => line !== "" && !line.startsWith("#")).map((line) => line.split("\t"));
const wrong = cases.filter(([, typed, gets]) => to_half_width(typed) !== gets)
    .map(([what, typed, gets]) => `${what}: "${typed}" gives "${to_half_width(typed)}", not "${gets}"`);
if (cases.length < 10 || wrong.length > 0) {
    fail(`what a Chinese keyboard types (${cases.length} cases):\n${wrong.join("\n")}`);
}
console.log(`${cases.length} typed lines: each reaches the program as the page says`);
