// The page's script, typea.js, bundled by esbuild (web/package.json pins
// it) from the page's ES modules, its entry web/dialogue/page.js: a classic script
// (an IIFE; the page opens from file:// too, where it could not load
// modules or fetch the program), minified, its Chinese as UTF-8, with the
// bundle's global `typea` for what the entry exports. The dialogue's
// module comes in as the module typea-module, made here: its bytes in
// base64; the lab's contract as the module typea-contract (the build's
// contract.js).
// The bundler's metafile, beside the script, shows the modules and their
// imports. And the lab's script, typea-lab.js, the same way from its entry
// web/lab/lab_page.js, with the lab's module as the module typea-lab-module:
// what the entry exports is the global typea_lab_module, which the page
// takes once the script has loaded; its metafile beside the first.
//   node bundle-page.mjs OUTPUT.js METAFILE.json MODULE.wasm ENTRY.js CONTRACT.js
//                        LAB.wasm LAB_OUTPUT.js LAB_ENTRY.js LAB_METAFILE.json
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const [output, metafile, module_file, entry, contract_file, lab_file, lab_output, lab_entry, lab_metafile] =
    process.argv.slice(2);
const web = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "web");
let esbuild;
try {
    esbuild = createRequire(path.join(web, "package.json"))("esbuild");
} catch {
    console.error("esbuild is not installed: scripts/install-deps (npm ci in web/)");
    process.exit(1);
}

// A module's bytes as the script carries them: base64, which the browser
// decodes itself (Uint8Array.fromBase64): a string of a character per byte,
// a fifth smaller gzipped, took the page longer to parse and to decode, a
// character at a time, than the whole module took to compile.
function module_source(file) {
    return `export default ${JSON.stringify(fs.readFileSync(file).toString("base64"))};\n`;
}

const common = {
    bundle: true,
    format: "iife",
    charset: "ascii",
    minify: true,
    legalComments: "none",
    logLevel: "warning",
};

// The plugin that gives the bundle a module's bytes (as `name`) and the
// lab's contract.
function plugin(name, file) {
    return {
        name,
        setup(build) {
            build.onResolve({filter: new RegExp(`^${name}$`)}, () => ({path: path.basename(file), namespace: name}));
            build.onLoad({filter: /.*/, namespace: name}, () => ({contents: module_source(file), loader: "js"}));
            build.onResolve({filter: /^typea-contract$/}, () => ({path: path.resolve(contract_file)}));
        },
    };
}

for (const [from, to, graph, global, name, file] of [[entry, output, metafile, "typea", "typea-module", module_file],
                                                      [lab_entry, lab_output, lab_metafile, "typea_lab_module",
                                                       "typea-lab-module", lab_file]]) {
    const result = await esbuild.build({
        ...common,
        entryPoints: [from],
        outfile: to,
        globalName: global,
        metafile: true,
        absWorkingDir: path.dirname(web),  // the metafile's paths from the project's folder: web/…
        plugins: [plugin(name, file)],
    });
    fs.writeFileSync(graph, JSON.stringify(result.metafile, null, 1));
}
