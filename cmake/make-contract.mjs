// The page's module of the lab's contract, written from the lab's module
// itself (its export typea_contract: the list in src/page/contract.h), so
// that the page and the C++ name every function, argument, field and
// choice alike:
//   node make-contract.mjs LAB.wasm OUTPUT.js
import fs from "node:fs";
import { lab_instance } from "../web/lab/lab_module.js";
import { read_record } from "../web/shared/record.js";

const [module_file, output] = process.argv.slice(2);
const exports = await lab_instance(await WebAssembly.compile(fs.readFileSync(module_file)));
const c = read_record(exports.memory, exports.typea_contract());
const by_name = (rows, value) => Object.fromEntries(rows.map((row) => [row.name, value(row)]));
const contract = {
    choices: by_name(c.choices, (row) => row.list.split(" ")),
    argument_records: by_name(c.argument_records, (row) => row.list),
    functions: by_name(c.functions, (row) => ({arguments: row.arguments, answer: row.answer})),
    texts: by_name(c.texts, (row) => row.list),
};
const lines = [
    "// Made by the build from the lab's module (src/page/contract.h, by",
    "// cmake/make-contract.mjs): its choices, the record types its arguments",
    "// hold, its functions with their arguments and answers (lists of",
    "// name:kind), and the program's texts that the page recognises.",
    ...Object.entries(contract).map(([name, value]) => `export const ${name} = ${JSON.stringify(value, null, 4)};`),
    "",
];
fs.writeFileSync(output, lines.join("\n"));
