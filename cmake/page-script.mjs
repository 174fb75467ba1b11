// The page's one script: its scripts one after another, with the program's
// module among them where "@module" stands, as a script of its own:
// globalThis.typea_wasm, the module's bytes as the characters U+0000 to
// U+00FF of one string (a quote, a backslash and the line ends escaped),
// which the page turns back into bytes one character at a time. So the
// page opens from file:// too, where it could not fetch the module; and,
// gzipped as hosts serve it, the string is a fifth smaller than base64.
//   node page-script.mjs OUTPUT.js MODULE.wasm SCRIPT.js ... @module SCRIPT.js ...
import fs from "node:fs";
import path from "node:path";

const [output, module_file, ...scripts] = process.argv.slice(2);

function module_script() {
    const bytes = fs.readFileSync(module_file);
    const escapes = {0x22: "\\\"", 0x5c: "\\\\", 0x0a: "\\n", 0x0d: "\\r"};
    const parts = [];
    for (let start = 0; start < bytes.length; start += 65536) {
        let part = "";
        for (const byte of bytes.subarray(start, start + 65536)) {
            part += escapes[byte] ?? String.fromCharCode(byte);
        }
        parts.push(part);
    }
    return `globalThis.typea_wasm = "${parts.join("")}";\n`;
}

const joined = scripts.map((script) => {
    const [name, text] = script === "@module" ? ["the module", module_script()]
                                              : [path.basename(script), fs.readFileSync(script, "utf8")];
    return `// ---- ${name}\n${text}\n`;
});
fs.writeFileSync(output, joined.join(""), "utf8");
