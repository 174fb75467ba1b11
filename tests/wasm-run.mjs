#!/usr/bin/env -S node --no-warnings
// Runs typea's WebAssembly module under Node (node:wasi), as a program of
// this machine: standard input, output and error, and the exit status. The
// page's key wait has no terminal here: it ends at once.
//   wasm-run.mjs MODULE.wasm
import { WASI } from "node:wasi";
import fs from "node:fs";

const wasi = new WASI({ version: "preview1", args: [], env: {}, returnOnExit: true });
const module = new WebAssembly.Module(fs.readFileSync(process.argv[2]));
const instance = new WebAssembly.Instance(module, {
    wasi_snapshot_preview1: wasi.wasiImport,
    typea: { wait_key() {} },
});
process.exitCode = wasi.start(instance);
