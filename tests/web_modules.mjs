#!/usr/bin/env -S node --no-warnings
// The page's modules and their imports, as the bundler saw them (its
// metafiles, page-graph.json and lab-graph.json, beside the page's folder).
// web/ holds a folder per script: dialogue/ (the page's own script,
// typea.js, from dialogue/page.js), lab/ (the lab's, typea-lab.js, from
// lab/lab_page.js, which the page loads once the first prompt is drawn) and
// shared/ (what both scripts take). Checked here: each script reaches
// nothing of the other's folder (a lab panel in the dialogue's script would
// undo the first prompt's speed); every module of a folder is reached from
// its script, and a shared one from both (else it belongs in the folder of
// the one that takes it); the imports run without a circle; and no module
// reaches another through a global (each imports what it uses; the lab's
// script hands its part over through the one global it sets,
// typea_lab_module, which dialogue/lab_load.js alone takes). Prints the
// module map, by folder.
//
//   web_modules.mjs PAGE_GRAPH.json
import fs from "node:fs";
import path from "node:path";
import { fail, here, skip } from "./web_common.mjs";

const graph_file = process.argv[2];
if (!graph_file || !fs.existsSync(graph_file)) {
    skip(`the page has not been built (cmake --workflow --preset wasm): ${graph_file}`);
}
const lab_graph_file = path.join(path.dirname(graph_file), "lab-graph.json");
const web = path.join(here, "..", "web");
const folders = ["dialogue", "lab", "shared"];
// A module's name: its path under web/ (the metafile's paths are from the
// project's folder), or what the bundle makes of it.
const module_name = (input) => (input.startsWith("typea-module:")         ? "(the dialogue's module)"
                                : input.startsWith("typea-lab-module:")   ? "(the lab's module)"
                                : path.basename(input) === "contract.js" ? "(the lab's contract)"
                                                                          : path.relative(web, path.resolve(web, "..", input)));

// Each script's modules and their imports.
const imports = new Map();
const reached = {};
for (const [script, file] of [["dialogue", graph_file], ["lab", lab_graph_file]]) {
    reached[script] = new Set();
    for (const [name, input] of Object.entries(JSON.parse(fs.readFileSync(file, "utf8")).inputs)) {
        const module = module_name(name);
        reached[script].add(module);
        imports.set(module, input.imports.map((i) => module_name(i.path)));
    }
}

// (lab/typea-worker.js is the worker's classic script, no module: it takes
// the lab's script itself.)
const modules = folders.flatMap((folder) => fs.readdirSync(path.join(web, folder))
                                                .filter((name) => name.endsWith(".js") && name !== "typea-worker.js")
                                                .map((name) => `${folder}/${name}`));
const loose = fs.readdirSync(web).filter((name) => name.endsWith(".js"));
if (loose.length > 0) {
    fail(`modules outside the scripts' folders: ${loose.join(", ")}`);
}
for (const [script, other] of [["dialogue", "lab"], ["lab", "dialogue"]]) {
    const wrong = [...reached[script]].filter((name) => name.startsWith(`${other}/`));
    if (wrong.length > 0) {
        fail(`the ${script}'s script reaches the ${other}'s modules: ${wrong.join(", ")}`);
    }
}
for (const name of modules) {
    const folder = name.split("/")[0];
    const by = Object.keys(reached).filter((script) => reached[script].has(name));
    const belongs = folder === "shared" ? by.length === 2 : by.length === 1 && by[0] === folder;
    if (!belongs) {
        fail(`${name} is reached by ${by.length > 0 ? by.join(" and ") : "neither script"}`);
    }
}

// A circle: a module that its own imports lead back to.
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
visit("dialogue/page.js", []);
visit("lab/lab_page.js", []);

// Globals: a module that names another's global object, or puts one on
// globalThis, rather than importing.
for (const name of modules) {
    let source = fs.readFileSync(path.join(web, name), "utf8");
    if (name === "dialogue/lab_load.js") {
        source = source.replaceAll("window.typea_lab_module", "");
    }
    const global = source.match(/\bglobalThis\b|\bwindow\.typea|\btypea_(wasi|picture|log|line|kept|lab|key_rule)\b/);
    if (global !== null) {
        fail(`${name} reaches for a global: ${global[0]}`);
    }
}

for (const folder of folders) {
    console.log(`${folder}/`);
    for (const [name, list] of [...imports].filter(([name]) => name.startsWith(`${folder}/`)).sort()) {
        console.log(`  ${name.slice(folder.length + 1)}${list.length > 0 ? ` → ${list.join(", ")}` : ""}`);
    }
}
console.log(`${imports.size} modules; each script within its own folder and shared/; no circle, no global`);
