#!/usr/bin/env -S node --no-warnings
// Runs typea's WebAssembly module under Node through the page's own WASI
// layer (web/dialogue/wasi_run.js), as a program of this machine: standard input,
// output and error are this process's, and so is the exit status. The key
// wait has no page here: it ends at once. Input left non-blocking that has
// nothing yet is waited for, as the page waits for a line; with --memory
// the run's memory is bounded to that many bytes.
//   wasm-run.mjs [--memory BYTES] MODULE.wasm
import fs from "node:fs";
import tty from "node:tty";
import { errno, program, run } from "../web/dialogue/wasi_run.js";

const args = process.argv.slice(2);
let memory_limit;
if (args[0] === "--memory") {
    memory_limit = Number(args[1]);
    args.splice(0, 2);
}

// This machine's error, as WASI numbers it.
const wasi_errno = (error) => ({
    EBADF: errno.badf, EINTR: errno.intr, EINVAL: errno.inval, EISDIR: errno.isdir, ENOMEM: errno.nomem,
    ENOSPC: errno.nospc, EPIPE: errno.pipe,
})[error.code] ?? errno.io;

// A short pause, for a descriptor that cannot take more yet.
const pause = () => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 2);

let buffer = new Uint8Array(1 << 16);
const status = await run(program(fs.readFileSync(args[0])), {
    screen: (fd) => tty.isatty(fd),
    read(max) {
        if (max > buffer.length) {
            buffer = new Uint8Array(max);
        }
        try {
            return buffer.subarray(0, fs.readSync(0, buffer, 0, max, null));
        } catch (error) {
            return error.code === "EAGAIN" ? null : {errno: wasi_errno(error)};
        }
    },
    input: () => new Promise((resolve) => setTimeout(resolve, 2)),
    write(fd, bytes) {
        for (;;) {
            try {
                return fs.writeSync(fd, bytes);
            } catch (error) {
                if (error.code !== "EAGAIN") {
                    return {errno: wasi_errno(error)};
                }
                pause();
            }
        }
    },
    key: null,
    memory_limit,
});
process.exitCode = status;
