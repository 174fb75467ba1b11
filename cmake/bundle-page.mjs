// The page's script, typea.js, bundled by esbuild (web/package.json pins
// it) from the page's ES modules, its entry web/page.js: a classic script
// (an IIFE; the page opens from file:// too, where it could not load
// modules or fetch the program), minified, its Chinese as UTF-8, with the
// bundle's global `typea` for what the entry exports. The dialogue's
// module comes in as the module typea-module, made here: its bytes as the
// characters U+0000 to U+00FF of one string (gzipped as hosts serve it, a
// fifth smaller than base64), the few that the bundler would write as
// escapes moved up by 0x100 (the page keeps the low byte of each); the
// lab's contract as the module typea-contract (the build's contract.js).
// The bundler's metafile, beside the script, shows the rooms and their
// imports. And the lab's script, typea-lab.js: the lab's module as such a
// string, the global typea_lab_module's default, which the page takes once
// the script has loaded.
//   node bundle-page.mjs OUTPUT.js METAFILE.json MODULE.wasm ENTRY.js CONTRACT.js LAB.wasm LAB_OUTPUT.js
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const [output, metafile, module_file, entry, contract_file, lab_file, lab_output] = process.argv.slice(2);
const web = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "web");
let esbuild;
try {
    esbuild = createRequire(path.join(web, "package.json"))("esbuild");
} catch {
    console.error("esbuild is not installed: scripts/install-deps (npm ci in web/)");
    process.exit(1);
}

// Bytes that the bundler writes as escapes in a string (a zero, the
// control characters it names, the backslash, the backquote and the dollar
// of its template literals).
const escaped = new Set([0x00, 0x07, 0x08, 0x0b, 0x0c, 0x0d, 0x1b, 0x24, 0x5c, 0x60]);
function module_source(file) {
    const bytes = fs.readFileSync(file);
    const parts = [];
    for (let start = 0; start < bytes.length; start += 65536) {
        const codes = Array.from(bytes.subarray(start, start + 65536), (byte) => (escaped.has(byte) ? 0x100 + byte : byte));
        parts.push(String.fromCharCode(...codes));
    }
    return `export default ${JSON.stringify(parts.join(""))};\n`;
}

const common = {
    bundle: true,
    format: "iife",
    charset: "utf8",
    minify: true,
    legalComments: "none",
    logLevel: "warning",
};

const result = await esbuild.build({
    ...common,
    entryPoints: [entry],
    outfile: output,
    globalName: "typea",
    metafile: true,
    plugins: [{
        name: "typea-module",
        setup(build) {
            build.onResolve({filter: /^typea-module$/}, () => ({path: path.basename(module_file), namespace: "typea-module"}));
            build.onLoad({filter: /.*/, namespace: "typea-module"}, () => ({contents: module_source(module_file), loader: "js"}));
            build.onResolve({filter: /^typea-contract$/}, () => ({path: path.resolve(contract_file)}));
        },
    }],
});
fs.writeFileSync(metafile, JSON.stringify(result.metafile, null, 1));

await esbuild.build({
    ...common,
    stdin: {contents: module_source(lab_file), loader: "js", sourcefile: path.basename(lab_file)},
    outfile: lab_output,
    globalName: "typea_lab_module",
});
