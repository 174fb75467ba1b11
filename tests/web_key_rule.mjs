#!/usr/bin/env -S node --no-warnings
// The page's key rule (web/dialogue/key_rule.js) against the key cases it shares with
// the Windows program's (key_cases.tsv): each case's browser key event ends
// the page's wait exactly when its Windows record ends typea.exe's.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { key_ends_wait } from "../web/dialogue/key_rule.js";

const here = path.dirname(fileURLToPath(import.meta.url));
const unescape = (field) => field.replace(/\\x([0-9a-fA-F]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));

let cases = 0;
const wrong = [];
for (const line of fs.readFileSync(path.join(here, "key_cases.tsv"), "utf8").split("\n")) {
    if (line === "" || line.startsWith("#")) {
        continue;
    }
    const [name, press, , , , key, code, modifiers, ends] = line.split("\t").map(unescape);
    const held = new Set(modifiers === "-" ? [] : modifiers.split("+"));
    const event = {
        type: press === "down" ? "keydown" : "keyup",
        key,
        code: code === "-" ? "" : code,
        shiftKey: held.has("shift"),
        ctrlKey: held.has("ctrl"),
        altKey: held.has("alt"),
        metaKey: held.has("meta"),
    };
    if (key_ends_wait(event) !== (ends === "yes")) {
        wrong.push(`${name}: ${JSON.stringify(event)} should ${ends === "yes" ? "" : "not "}end the wait`);
    }
    ++cases;
}
if (cases < 40 || wrong.length > 0) {
    console.log(`FAIL: ${cases} cases\n${wrong.join("\n")}`);
    process.exit(1);
}
console.log(`${cases} key cases: the page's rule agrees with the Windows program's`);
