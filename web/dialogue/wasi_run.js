// Runs typea's dialogue, its WebAssembly module (wasm32-wasi), with a small
// WASI layer of its own, in the page and under Node alike (the tests run
// every transcript through it). The program's blocking reads and its key wait are made
// asynchronous by binaryen's Asyncify: when the input has nothing yet, or
// the program waits for a key, its stack is unwound into memory of its own
// (typea_async_stack), and wound back once the input has come.
//
// The program imports four WASI calls (fd_read, fd_write, fd_filestat_get,
// proc_exit), the page's key wait (typea.wait_key) and its memory
// (env.memory: so that a run's memory can be bounded). The run's results it
// gives as a record in its memory, which read_record reads (record.js).

import { read_record } from "../shared/record.js";

// WASI's numbers that the layer uses.
export const errno = {success: 0, again: 6, badf: 8, intr: 27, inval: 28, io: 29, isdir: 31, nomem: 48, nospc: 51,
               pipe: 64};
const filetype = {character_device: 2, regular_file: 4};
const page_size = 65536;

// proc_exit: the program has ended with this status.
class exit_status {
    constructor(code) {
        this.code = code;
    }
}

// The limits of the memory that a module imports, read from its bytes
// (the JavaScript API does not tell them): {initial, maximum} in pages.
function memory_import(bytes) {
    let at = 8; // past the magic number and the version
    const leb = () => {
        let value = 0;
        let shift = 0;
        let byte;
        do {
            byte = bytes[at++];
            value += (byte & 0x7f) * 2 ** shift;
            shift += 7;
        } while (byte & 0x80);
        return value;
    };
    const skip_name = () => {
        const length = leb();
        at += length;
    };
    const limits = () => {
        const flags = bytes[at++];
        const initial = leb();
        return {initial, maximum: flags & 1 ? leb() : undefined};
    };
    while (at < bytes.length) {
        const section = bytes[at++];
        const size = leb();
        const end = at + size;
        if (section === 2) { // imports
            for (let count = leb(); count > 0; --count) {
                skip_name();
                skip_name();
                const kind = bytes[at++];
                if (kind === 0) { // a function: its type
                    leb();
                } else if (kind === 1) { // a table: its type and limits
                    ++at;
                    limits();
                } else if (kind === 2) {
                    return limits();
                } else { // a global: its type and mutability
                    at += 2;
                }
            }
        }
        at = end;
    }
    return null;
}

// The program, compiled once from its bytes, to be run any number of
// times.
export function program(bytes) {
    return {module: WebAssembly.compile(bytes), memory: memory_import(bytes)};
}

// Runs the program once; resolves to its exit status.
//   io.screen(fd)       standard output or error (1, 2) is a screen: it
//                       gets the texts as UTF-8, else as GBK bytes
//   io.read(max)        up to max bytes of standard input (an empty array
//                       at its end), null when none have come yet, or
//                       {errno} when it cannot be read
//   io.input()          a promise that settles when input may have come
//   io.write(fd, bytes) standard output (1) or error (2): how many of the
//                       bytes it took (at least one), or {errno}
//   io.key()            a promise that settles on one key press (io.key
//                       null: there is no key to wait for, the wait ends
//                       at once)
//   io.results(r)       (may be absent) as the key wait begins, the run's
//                       results: {count, values (a Float64Array), mean,
//                       uncertainty, mean_text, uncertainty_text,
//                       not_finite_at, not_finite_text}, or null when the
//                       program computed none
//   io.memory_limit     (may be absent) the most memory, in bytes, that
//                       the run may have
//   io.fstat            (may be absent) fd_filestat_get's answer for fd
//                       instead of the usual one: {errno} to refuse
export async function run(compiled, io) {
    const module = await compiled.module;
    const r = run_record(compiled, io);
    r.instance = await WebAssembly.instantiate(module, imports_of(r));
    r.async_data = r.instance.exports.typea_async_stack();
    r.async_size = r.instance.exports.typea_async_stack_size();
    return run_to_end(r);
}

// A run, the plain record the calls below take: io, the program's memory
// and instance; state, "unwinding" while the program waits, "rewinding" as
// it goes on, else "normal"; pending, what it waits for; the Asyncify
// stack (async_data, async_size); views of the memory, made anew only when
// it has grown (view, bytes_view); whether the key wait has had its key.
function run_record(compiled, io) {
    const maximum = io.memory_limit === undefined ? undefined
                                                 : Math.max(compiled.memory.initial, Math.floor(io.memory_limit / page_size));
    return {io, memory: new WebAssembly.Memory({initial: compiled.memory.initial, maximum}), instance: null,
            state: "normal", pending: null, async_data: 0, async_size: 0, view: null, bytes_view: null,
            key_pressed: false};
}

function memory_view(r) {
    if (r.view === null || r.view.buffer !== r.memory.buffer) {
        r.view = new DataView(r.memory.buffer);
        r.bytes_view = new Uint8Array(r.memory.buffer);
    }
    return r.view;
}

function memory_bytes(r) {
    memory_view(r);
    return r.bytes_view;
}

// What the program imports.
function imports_of(r) {
    return {
        env: {memory: r.memory},
        wasi_snapshot_preview1: {
            fd_read: may_wait(r, fd_read, () => r.io.input()),
            fd_write: (fd, iovs, count, written_at) => fd_write(r, fd, iovs, count, written_at),
            fd_filestat_get: (fd, stat_at) => fd_filestat_get(r, fd, stat_at),
            proc_exit(code) {
                throw new exit_status(code);
            },
        },
        typea: {wait_key: may_wait(r, key_now, key_wait)},
    };
}

// An import that may have to wait: attempt(r, ...) does its work, or gives
// undefined when it must wait for wait(r); the program's stack is then
// unwound, and wound back once wait() has settled, which calls the import
// again with the same arguments.
function may_wait(r, attempt, wait) {
    return (...args) => {
        if (r.state === "rewinding") {
            r.instance.exports.asyncify_stop_rewind();
            r.state = "normal";
        }
        const result = attempt(r, ...args);
        if (result !== undefined) {
            return result;
        }
        r.pending = wait(r);
        memory_view(r).setUint32(r.async_data, r.async_data + 8, true);
        memory_view(r).setUint32(r.async_data + 4, r.async_data + r.async_size, true);
        r.instance.exports.asyncify_start_unwind(r.async_data);
        r.state = "unwinding";
        return 0;
    };
}

// The program from its start to its end, wound back after each wait.
async function run_to_end(r) {
    const exports = r.instance.exports;
    try {
        exports._start();
        while (r.state === "unwinding") {
            exports.asyncify_stop_unwind();
            r.state = "normal";
            await r.pending;
            r.state = "rewinding";
            exports.asyncify_start_rewind(r.async_data);
            exports._start();
        }
        return 0;
    } catch (error) {
        if (error instanceof exit_status) {
            return error.code;
        }
        throw error;
    }
}

// The iovecs at iovs: [address, length] pairs.
function buffers(r, iovs, count) {
    const at = memory_view(r);
    const list = [];
    for (let i = 0; i < count; ++i) {
        list.push([at.getUint32(iovs + 8 * i, true), at.getUint32(iovs + 8 * i + 4, true)]);
    }
    return list;
}

// Standard input into the iovecs; undefined while none has come.
function fd_read(r, fd, iovs, count, read_at) {
    if (fd !== 0) {
        return errno.badf;
    }
    const list = buffers(r, iovs, count);
    const room = list.reduce((sum, [, length]) => sum + length, 0);
    const bytes = r.io.read(room);
    if (bytes === null) {
        return undefined;
    }
    if (bytes.errno !== undefined) {
        return bytes.errno;
    }
    const target = memory_bytes(r);
    let done = 0;
    for (const [address, length] of list) {
        const part = bytes.subarray(done, done + length);
        target.set(part, address);
        done += part.length;
    }
    memory_view(r).setUint32(read_at, done, true);
    return errno.success;
}

function fd_write(r, fd, iovs, count, written_at) {
    if (fd !== 1 && fd !== 2) {
        return errno.badf;
    }
    let done = 0;
    for (const [address, length] of buffers(r, iovs, count)) {
        if (length === 0) {
            continue;
        }
        const taken = r.io.write(fd, memory_bytes(r).subarray(address, address + length));
        if (taken.errno !== undefined) {
            if (done === 0) {
                return taken.errno;
            }
            break;
        }
        done += taken;
        if (taken < length) {
            break;
        }
    }
    memory_view(r).setUint32(written_at, done, true);
    return errno.success;
}

function fd_filestat_get(r, fd, stat_at) {
    if (fd < 0 || fd > 2) {
        return errno.badf;
    }
    const refused = r.io.fstat?.(fd);
    if (refused !== undefined) {
        return refused.errno;
    }
    const view = memory_view(r);
    for (let i = 0; i < 64; i += 4) {
        view.setUint32(stat_at + i, 0, true);
    }
    view.setUint8(stat_at + 16, r.io.screen(fd) ? filetype.character_device : filetype.regular_file);
    return errno.success;
}

// The key wait: over at once when there is no key to wait for, or once
// the key has come; else the run's results go out as the wait begins.
function key_now(r) {
    return r.io.key === null || r.key_pressed ? 0 : undefined;
}

function key_wait(r) {
    r.io.results?.(read_record(r.memory, r.instance.exports.typea_results()));
    return r.io.key().then(() => {
        r.key_pressed = true;
    });
}

// Runs the program once on the bytes of input (a Uint8Array), standard
// output a screen or not; resolves to {status, output}, its standard output
// as one Uint8Array. Given results, its key wait gets a key at once and
// results(r) the run's results, as io.results. (The page's transcript, the
// tests, the bench.)
export async function run_on_bytes(compiled, input, {screen = false, results = undefined} = {}) {
    const parts = [];
    let at = 0;
    const status = await run(compiled, {
        screen: () => screen,
        read(max) {
            const part = input.subarray(at, at + max);
            at += part.length;
            return part;
        },
        input: () => Promise.resolve(),
        write(fd, part) {
            if (fd === 1) {
                parts.push(part.slice());
            }
            return part.length;
        },
        key: results === undefined ? null : () => Promise.resolve(),
        results,
    });
    const output = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let length = 0;
    for (const part of parts) {
        output.set(part, length);
        length += part.length;
    }
    return {status, output};
}
