// The lab's module (src/page/lab.cpp): an instance of it, and its functions
// as its contract lists them (the build writes the contract's module from
// the C++ list, cmake/make-contract.mjs). Each function takes one object of
// named arguments, exactly those of its list, and answers with a record
// that throws when a field it does not have is read (record.js).

import { read_record, write_record } from "../shared/record.js";

// An instance of the lab's module (a WebAssembly.Module), started: its
// exports. Its calls to the system are refused: it makes none that matter
// (no files, no input or output). progress(trials), when given, hears of
// each block of the Monte Carlo method's draws.
export async function lab_instance(compiled, progress = null) {
    const imports = {};
    for (const {module: name, name: field, kind} of WebAssembly.Module.imports(compiled)) {
        if (kind === "function") {
            imports[name] ??= {};
            imports[name][field] = name === "wasi_snapshot_preview1" && field === "proc_exit"
                                       ? (code) => {
                                             throw new Error(`the lab's module ended (${code})`);
                                         }
                                       : () => 8; // EBADF
        }
    }
    if (progress !== null && imports.typea?.progress !== undefined) {
        imports.typea.progress = progress;
    }
    const {exports} = await WebAssembly.instantiate(compiled, imports);
    exports._initialize?.();
    return exports;
}

// The lab's functions from its compiled module (a promise of a
// WebAssembly.Module) and its contract: a promise of {name(arguments)} for
// each function of the contract (progress: as lab_instance's).
export async function open_lab(module, contract, progress = null) {
    const e = await lab_instance(await module, progress);
    const memory = e.memory;
    const room = (size) => e.typea_argument_room(size);
    const functions = {};
    for (const [name, {arguments: list}] of Object.entries(contract.functions)) {
        const call = e[`typea_${name}`];
        functions[name] = (values) => {
            if (values === null || typeof values !== "object") {
                throw new Error(`${name} takes an object of named arguments`);
            }
            const at = write_record(memory, room, list, values, contract, name);
            if (at === 0) {
                return null; // no memory for the arguments
            }
            const answer = call(at);
            if (answer === 0) {
                throw new Error(`${name}: the lab's module does not take these arguments (${list})`);
            }
            return read_record(memory, answer, contract.choices);
        };
    }
    // (A function the contract does not list is refused, not undefined.)
    return new Proxy(Object.freeze(functions), {
        get(target, name, receiver) {
            if (typeof name === "string" && !(name in target) && name !== "then" && name !== "toJSON") {
                throw new Error(`the lab has no function ${name}`);
            }
            return Reflect.get(target, name, receiver);
        },
    });
}

// An answer as a plain object (to be posted from a worker): each of its
// fields as the contract lists them, arrays copied.
export function plain_answer(contract, name, answer) {
    const plain = {};
    for (const field of contract.functions[name].answer.split(" ")) {
        const key = field.split(":")[0];
        const value = answer[key];
        // (Records read are proxies, which a worker cannot post: copied
        // field by field.)
        plain[key] = ArrayBuffer.isView(value) ? value.slice()
            : Array.isArray(value) ? value.map((row) => ({...row})) : value;
    }
    return plain;
}

// The names of a choice's values, from the contract; throws on a name that
// is not one of them (a misspelt name fails where it is written).
export function named(contract, choice, ...names) {
    for (const name of names) {
        if (!contract.choices[choice]?.includes(name)) {
            throw new Error(`${choice} has no value ${name}`);
        }
    }
    return names.length === 1 ? names[0] : names;
}
