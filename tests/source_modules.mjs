#!/usr/bin/env -S node --no-warnings
// The program's rooms and how they call each other, as their includes say:
// a room is a header and the files that hold what it declares, by their
// names: x.h with x.cpp, and with x_PART.cpp (platform_posix.cpp,
// formula_parse.cpp) and x_PART.h (formula_program.h) that have no room of
// their own (a header with a file of its name); a room uses every room
// whose header one of its files includes. No room of src/ (the program, the lab
// and the page's modules) uses, through others, a room that uses it: no
// circle. Prints the rooms that use others.
//
//   source_rooms.mjs
import fs from "node:fs";
import path from "node:path";
import { fail, here } from "./web_common.mjs";

const src = path.join(here, "..", "src");
const files = fs.readdirSync(src, {recursive: true}).filter((name) => /\.(h|cpp)$/.test(name));
const stem = (name) => path.basename(name).replace(/\.(h|cpp)$/, "");
const headers = new Set(files.filter((name) => name.endsWith(".h")).map(stem));
const sources = new Set(files.filter((name) => name.endsWith(".cpp")).map(stem));
function room(name) {
    const s = stem(name);
    if (headers.has(s) && sources.has(s)) {
        return s;
    }
    const parts = [...headers].filter((h) => h !== s && s.startsWith(`${h}_`)).sort((a, b) => b.length - a.length);
    return parts[0] ?? s;
}
const rooms = new Set(files.map(room));
const uses = new Map([...rooms].map((name) => [name, new Set()]));
for (const name of files) {
    const source = fs.readFileSync(path.join(src, name), "utf8");
    for (const [, header] of source.matchAll(/^#include "([^"]+)"/gm)) {
        const used = room(header);
        if (rooms.has(used) && used !== room(name)) {
            uses.get(room(name)).add(used);
        }
    }
}
const done = new Set();
function visit(name, trail) {
    if (trail.includes(name)) {
        fail(`the rooms call each other in a circle: ${[...trail.slice(trail.indexOf(name)), name].join(" → ")}`);
    }
    if (!done.has(name)) {
        for (const next of uses.get(name)) {
            visit(next, [...trail, name]);
        }
        done.add(name);
    }
}
for (const name of rooms) {
    visit(name, []);
}
for (const [name, list] of [...uses].sort()) {
    if (list.size > 0) {
        console.log(`${name} → ${[...list].sort().join(", ")}`);
    }
}
console.log(`${rooms.size} rooms of src/, no circle`);
