#!/usr/bin/env -S node --no-warnings
// The program's modules and how they call each other, as their includes say:
// a module is a header and the files that hold what it declares, by their
// names: x.h with x.cpp, and with x_PART.cpp (platform_posix.cpp,
// formula_parse.cpp) and x_PART.h (formula_code.h) that have no module of
// their own (a header with a file of its name); a module uses every module
// whose header one of its files includes. No module of src/ (the program, the lab
// and the page's modules) uses, through others, a module that uses it: no
// circle. Prints the modules that use others.
//
//   source_modules.mjs
import fs from "node:fs";
import path from "node:path";
import { fail, here } from "./web_common.mjs";

const src = path.join(here, "..", "src");
const files = fs.readdirSync(src, {recursive: true}).filter((name) => /\.(h|cpp)$/.test(name));
const stem = (name) => path.basename(name).replace(/\.(h|cpp)$/, "");
const headers = new Set(files.filter((name) => name.endsWith(".h")).map(stem));
const sources = new Set(files.filter((name) => name.endsWith(".cpp")).map(stem));
function module(name) {
    const s = stem(name);
    if (headers.has(s) && sources.has(s)) {
        return s;
    }
    const parts = [...headers].filter((h) => h !== s && s.startsWith(`${h}_`)).sort((a, b) => b.length - a.length);
    return parts[0] ?? s;
}
const modules = new Set(files.map(module));
const uses = new Map([...modules].map((name) => [name, new Set()]));
for (const name of files) {
    const source = fs.readFileSync(path.join(src, name), "utf8");
    for (const [, header] of source.matchAll(/^#include "([^"]+)"/gm)) {
        const used = module(header);
        if (modules.has(used) && used !== module(name)) {
            uses.get(module(name)).add(used);
        }
    }
}
const done = new Set();
function visit(name, trail) {
    if (trail.includes(name)) {
        fail(`the modules call each other in a circle: ${[...trail.slice(trail.indexOf(name)), name].join(" → ")}`);
    }
    if (!done.has(name)) {
        for (const next of uses.get(name)) {
            visit(next, [...trail, name]);
        }
        done.add(name);
    }
}
for (const name of modules) {
    visit(name, []);
}
for (const [name, list] of [...uses].sort()) {
    if (list.size > 0) {
        console.log(`${name} → ${[...list].sort().join(", ")}`);
    }
}
console.log(`${modules.size} modules of src/, no circle`);
