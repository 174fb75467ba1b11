#!/usr/bin/env -S node --no-warnings
// The page's rooms and their imports, as the bundler saw them (its
// metafiles, page-graph.json and lab-graph.json, beside the page's folder):
// every module of web/ is a room of the page, reached from the entry of its
// script, page.js, or of the lab's, lab_page.js; the imports run
// without a circle; and no room reaches another through a global (each
// imports what it uses; the lab's script, a program of its own, hands its
// module over through the one global it sets, typea_lab_module, which
// lab_load.js alone takes). Prints the graph.
//
//   web_rooms.mjs PAGE_GRAPH.json
import fs from "node:fs";
import path from "node:path";
import { fail, here, skip } from "./web_common.mjs";

const graph_file = process.argv[2];
if (!graph_file || !fs.existsSync(graph_file)) {
    skip(`the page has not been built (cmake --workflow --preset wasm): ${graph_file}`);
}
// The lab's script's graph beside the page's.
const lab_graph_file = path.join(path.dirname(graph_file), "lab-graph.json");
const web = path.join(here, "..", "web");
const room = (input) => (input.startsWith("typea-module:")         ? "(the dialogue's module)"
                         : input.startsWith("typea-lab-module:")   ? "(the lab's module)"
                         : path.basename(input) === "contract.js" ? "(the lab's contract)"
                                                                   : path.basename(input));
const imports = new Map();
for (const file of [graph_file, lab_graph_file]) {
    for (const [name, input] of Object.entries(JSON.parse(fs.readFileSync(file, "utf8")).inputs)) {
        imports.set(room(name), input.imports.map((i) => room(i.path)));
    }
}

// (typea-worker.js is the worker's classic script, no module: it takes the
// lab's script itself.)
const modules = fs.readdirSync(web).filter((name) => name.endsWith(".js") && name !== "typea-worker.js");
const missing = modules.filter((name) => !imports.has(name));
if (missing.length > 0) {
    fail(`modules of web/ that neither page.js nor lab_page.js reaches: ${missing.join(", ")}`);
}

// A circle: a room that its own imports lead back to.
const done = new Set();
function visit(name, trail) {
    if (trail.includes(name)) {
        fail(`the imports run in a circle: ${[...trail.slice(trail.indexOf(name)), name].join(" → ")}`);
    }
    if (!done.has(name)) {
        for (const next of imports.get(name) ?? []) {
            visit(next, [...trail, name]);
        }
        done.add(name);
    }
}
visit("page.js", []);
visit("lab_page.js", []);

// Globals: a room that names another's global object, or puts one on
// globalThis, rather than importing.
for (const name of modules) {
    let source = fs.readFileSync(path.join(web, name), "utf8");
    if (name === "lab_load.js") {
        source = source.replaceAll("window.typea_lab_module", "");
    }
    const global = source.match(/\bglobalThis\b|\bwindow\.typea|\btypea_(wasi|picture|log|line|kept|lab|key_rule)\b/);
    if (global !== null) {
        fail(`${name} reaches for a global: ${global[0]}`);
    }
}

for (const [name, list] of [...imports].sort()) {
    console.log(`${name}${list.length > 0 ? ` → ${list.join(", ")}` : ""}`);
}
console.log(`${imports.size} rooms, no circle, no room reached through a global`);
