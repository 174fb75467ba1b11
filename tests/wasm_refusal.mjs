#!/usr/bin/env -S node --no-warnings
// When the page's WASI layer refuses: the WebAssembly program runs through
// web/dialogue/wasi_run.js with each of its imports failing in turn (the first read,
// the second, ...; the Nth of every kind), and each time its outcome is the
// one sound outcome for that kind of failure, as the native program's
// refusal test has it for each system call. Standard output is a screen
// (UTF-8), standard error is not (GBK); reads take a few bytes at a time and
// writes a few bytes, so that numbers arrive in pieces and every output path
// meets short writes. Also: memory that cannot grow, and the results the
// page reads through the program's own functions.
//
//   wasm_refusal.mjs MODULE.wasm
import fs from "node:fs";
import { errno, program as compile, run as run_program, run_on_bytes } from "../web/dialogue/wasi_run.js";
import { fail, module_or_skip } from "./web_common.mjs";

const module_file = module_or_skip(process.argv[2]);
const program = compile(fs.readFileSync(module_file));

const kinds = ["fd_read", "fd_write", "fd_filestat_get"];
// The C library's words for the errors (wasi-libc's strerror).
const words = {[errno.io]: "I/O error", [errno.nospc]: "No space left on device"};
const utf8 = (bytes) => new TextDecoder().decode(bytes);
const gbk = (bytes) => new TextDecoder("gbk").decode(bytes);

// One run on input; fail: {kind, at, error} (the at-th call of kind fails
// with error), or none; memory_limit in bytes, or none.
async function run(input, {fail: failing, memory_limit} = {}) {
    const calls = {fd_read: 0, fd_write: 0, fd_filestat_get: 0};
    const out = [];
    const err = [];
    let read = 0;
    let failed = null; // {fd}: the call that failed, on fd
    let results;
    const fails = (kind, fd) => {
        if (++calls[kind] === failing?.at && kind === failing.kind) {
            failed = {fd};
            return true;
        }
        return false;
    };
    const status = await run_program(program, {
        screen: (fd) => fd === 1,
        fstat: (fd) => (fails("fd_filestat_get", fd) ? {errno: failing.error} : undefined),
        read(max) {
            if (fails("fd_read", 0)) {
                return {errno: failing.error};
            }
            const part = input.subarray(read, read + Math.min(max, 4));
            read += part.length;
            return part;
        },
        input: () => Promise.resolve(),
        write(fd, bytes) {
            if (fails("fd_write", fd)) {
                return {errno: failing.error};
            }
            const part = bytes.slice(0, 3);
            (fd === 1 ? out : err).push(part);
            return part.length;
        },
        key: () => Promise.resolve(),
        results: (r) => {
            results = r;
        },
        memory_limit,
    });
    return {status, out: Buffer.concat(out), err: Buffer.concat(err), calls, failed, read, results};
}

const text = (s) => new TextEncoder().encode(s);
const input = text("3\n1.5 2.5\n3.5\n");
const good = await run(input);
if (good.status !== 0 || good.err.length !== 0 || !utf8(good.out).includes("该数据的平均值为：2.500000")) {
    fail(`the run without refusals: status ${good.status}, ${utf8(good.out)} ${gbk(good.err)}`);
}
// The results the page draws, through the program's functions.
const r = good.results;
if (r?.count !== 3 || r.values.join(" ") !== "1.5 2.5 3.5" || r.mean !== 2.5 || r.mean_text !== "2.500000" ||
    r.uncertainty !== Math.sqrt(2 / 3 / 2) || r.uncertainty_text !== "0.577350") {
    fail(`the results read from the program: ${JSON.stringify(r)}`);
}
for (const kind of kinds) {
    if (good.calls[kind] === 0) {
        fail(`${kind} is never called`);
    }
}

const problems = [];
const expect = (ok, what) => {
    if (!ok) {
        problems.push(what);
    }
};
let tried = 0;
const refusals = [["fd_read", errno.io], ["fd_read", errno.intr], ["fd_write", errno.nospc], ["fd_write", errno.intr],
                  ["fd_filestat_get", errno.io]];
for (const [kind, error] of refusals) {
    for (let at = 1; at <= good.calls[kind]; ++at) {
        ++tried;
        const o = await run(input, {fail: {kind, at, error}});
        const where = `${kind} number ${at} fails with WASI error ${error}`;
        const prefix = good.out.subarray(0, o.out.length).equals(o.out);
        if (error === errno.intr) {
            // Interrupted: tried again, as if nothing happened.
            expect(o.status === 0 && o.out.equals(good.out) && o.err.length === 0, `${where}: not tried again`);
        } else if (kind === "fd_read") {
            // Standard input: the dialogue goes on as if the input had ended
            // where the read failed.
            const ended = await run_on_bytes(program, input.subarray(0, o.read), {screen: true});
            expect(o.status === 1 && gbk(o.err) === `无法读取标准输入：${words[error]}\n` &&
                   Buffer.from(ended.output).equals(o.out),
                   `${where}: status ${o.status}, "${gbk(o.err)}", ${utf8(o.out)}`);
        } else if (kind === "fd_write" && o.failed.fd === 1) {
            // Nothing written after the failure; the dialogue went on.
            expect(o.status === 1 && prefix && gbk(o.err) === `无法写入标准输出：${words[error]}\n`,
                   `${where}: status ${o.status}, "${gbk(o.err)}", ${utf8(o.out)}`);
        } else if (kind === "fd_filestat_get" && o.failed.fd === 1) {
            // Standard output cannot be told a screen: the GBK bytes, as a
            // file gets them.
            expect(o.status === 0 && gbk(o.out) === utf8(good.out) && o.err.length === 0,
                   `${where}: status ${o.status}, ${gbk(o.out)}`);
        } else {
            expect(o.status === 0 && o.out.equals(good.out) && o.err.length === 0,
                   `${where}: status ${o.status}, "${gbk(o.err)}"`);
        }
    }
}

// Memory that cannot grow beyond what the program starts with: said so,
// nothing printed; and room for a few values only, in a run that asks for
// many: said so right after the value's prompt, no results.
const no_growth = await run(input, {memory_limit: 0});
expect(no_growth.status === 1 && gbk(no_growth.err) === "内存不足，程序退出。\n" && no_growth.out.length === 0,
       `memory that cannot grow: status ${no_growth.status}, "${gbk(no_growth.err)}", ${utf8(no_growth.out)}`);
const many = text(`100000000\n${"1\n".repeat(400000)}`);
const bounded = await run(many, {memory_limit: 2 << 20});
const k = gbk(bounded.err).match(/^内存不足，无法保存第(\d+)次测量数据，程序退出。\n$/)?.[1];
expect(bounded.status === 1 && k !== undefined && utf8(bounded.out).endsWith(`请输入第${k}次测量数据： `) &&
       !utf8(bounded.out).includes("平均值"),
       `memory for a few values: status ${bounded.status}, "${gbk(bounded.err)}"`);

if (problems.length > 0) {
    fail(`${problems.length} of ${tried} refusals:\n${problems.slice(0, 20).join("\n")}`);
}
console.log(`${tried} refusals of fd_read, fd_write and fd_filestat_get, each in turn, and memory that cannot ` +
            "grow: each with its one outcome");
