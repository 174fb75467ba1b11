// Runs typea's WebAssembly program (wasm32-wasi) with a small WASI layer of
// its own, in the page and under Node alike (the tests run every transcript
// through it). The program's blocking reads and its key wait are made
// asynchronous by binaryen's Asyncify: when the input has nothing yet, or
// the program waits for a key, its stack is unwound into memory of its own
// (typea_async_stack), and wound back once the input has come.
//
// The program imports four WASI calls (fd_read, fd_write, fd_filestat_get,
// proc_exit), the page's key wait (typea.wait_key) and its memory
// (env.memory: so that a run's memory can be bounded). What the page asks of
// it beyond a run (the run's results, the lab's answers) it answers with
// records in its memory, which read_record reads (src/page/record.h).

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

// A record the program answers with, at `at` in its memory (null at 0),
// copied out as an object: its first slot names its fields, "name:kind
// ...", and each field is a slot of 8 bytes after it (src/page/record.h).
const field_lists = new Map(); // a list's text -> [[name, kind], ...]
const decoder = new TextDecoder();
export function read_record(memory, at) {
    if (at === 0) {
        return null;
    }
    const view = new DataView(memory.buffer);
    const bytes = new Uint8Array(memory.buffer);
    const text = (slot) => {
        const from = view.getUint32(slot, true);
        return decoder.decode(bytes.subarray(from, from + view.getUint32(slot + 4, true)));
    };
    const list = text(at);
    if (!field_lists.has(list)) {
        field_lists.set(list, list.split(" ").map((field) => field.split(":")));
    }
    const record = {};
    field_lists.get(list).forEach(([name, kind], i) => {
        const slot = at + 8 * (i + 1);
        if (kind === "text") {
            record[name] = text(slot);
        } else if (kind === "number") {
            record[name] = view.getFloat64(slot, true);
        } else if (kind === "flag") {
            record[name] = view.getUint32(slot, true) !== 0;
        } else if (kind === "doubles") {
            const from = view.getUint32(slot, true);
            record[name] = new Float64Array(memory.buffer.slice(from, from + 8 * view.getUint32(slot + 4, true)));
        } else if (kind === "records") {
            const rows = [];
            for (let k = 0, row = view.getUint32(slot, true); k < view.getUint32(slot + 4, true); ++k) {
                rows.push(read_record(memory, row));
                row += 8 * (1 + field_lists.get(text(row)).length);
            }
            record[name] = rows;
        } else {
            throw new Error(`a record's field of an unknown kind: ${name}:${kind}`);
        }
    });
    return record;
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
//                       uncertainty, mean_text, uncertainty_text}, or null
//                       when the program computed none
//   io.memory_limit     (may be absent) the most memory, in bytes, that
//                       the run may have
//   io.fstat            (may be absent) fd_filestat_get's answer for fd
//                       instead of the usual one: {errno} to refuse
export async function run(compiled, io) {
    const module = await compiled.module;
    const maximum = io.memory_limit === undefined ? undefined
                                                 : Math.max(compiled.memory.initial, Math.floor(io.memory_limit / page_size));
    const memory = new WebAssembly.Memory({initial: compiled.memory.initial, maximum});
    let instance = null;
    let state = "normal"; // "unwinding" while the program waits, "rewinding" as it goes on
    let pending = null;
    let async_data = 0;
    let async_size = 0;
    // Views of the program's memory, made anew only when it has grown.
    let view = null;
    let bytes_view = null;
    const memory_view = () => {
        if (view === null || view.buffer !== memory.buffer) {
            view = new DataView(memory.buffer);
            bytes_view = new Uint8Array(memory.buffer);
        }
        return view;
    };
    const memory_bytes = () => {
        memory_view();
        return bytes_view;
    };

    // An import that may have to wait: attempt() does its work, or gives
    // undefined when it must wait for wait(); the program's stack is then
    // unwound, and wound back once wait() has settled, which calls the
    // import again with the same arguments.
    function may_wait(attempt, wait) {
        return (...args) => {
            if (state === "rewinding") {
                instance.exports.asyncify_stop_rewind();
                state = "normal";
            }
            const result = attempt(...args);
            if (result !== undefined) {
                return result;
            }
            pending = wait();
            memory_view().setUint32(async_data, async_data + 8, true);
            memory_view().setUint32(async_data + 4, async_data + async_size, true);
            instance.exports.asyncify_start_unwind(async_data);
            state = "unwinding";
            return 0;
        };
    }

    // The iovecs at iovs: [address, length] pairs.
    function buffers(iovs, count) {
        const at = memory_view();
        const list = [];
        for (let i = 0; i < count; ++i) {
            list.push([at.getUint32(iovs + 8 * i, true), at.getUint32(iovs + 8 * i + 4, true)]);
        }
        return list;
    }

    let key_pressed = false;
    const imports = {
        env: {memory},
        wasi_snapshot_preview1: {
            fd_read: may_wait(
                (fd, iovs, count, read_at) => {
                    if (fd !== 0) {
                        return errno.badf;
                    }
                    const list = buffers(iovs, count);
                    const room = list.reduce((sum, [, length]) => sum + length, 0);
                    const bytes = io.read(room);
                    if (bytes === null) {
                        return undefined;
                    }
                    if (bytes.errno !== undefined) {
                        return bytes.errno;
                    }
                    const target = memory_bytes();
                    let done = 0;
                    for (const [address, length] of list) {
                        const part = bytes.subarray(done, done + length);
                        target.set(part, address);
                        done += part.length;
                    }
                    memory_view().setUint32(read_at, done, true);
                    return errno.success;
                },
                () => io.input()),
            fd_write(fd, iovs, count, written_at) {
                if (fd !== 1 && fd !== 2) {
                    return errno.badf;
                }
                let done = 0;
                for (const [address, length] of buffers(iovs, count)) {
                    if (length === 0) {
                        continue;
                    }
                    const taken = io.write(fd, memory_bytes().subarray(address, address + length));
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
                memory_view().setUint32(written_at, done, true);
                return errno.success;
            },
            fd_filestat_get(fd, stat_at) {
                if (fd < 0 || fd > 2) {
                    return errno.badf;
                }
                const refused = io.fstat?.(fd);
                if (refused !== undefined) {
                    return refused.errno;
                }
                for (let i = 0; i < 64; i += 4) {
                    memory_view().setUint32(stat_at + i, 0, true);
                }
                memory_view().setUint8(stat_at + 16,
                                       io.screen(fd) ? filetype.character_device : filetype.regular_file);
                return errno.success;
            },
            proc_exit(code) {
                throw new exit_status(code);
            },
        },
        typea: {
            wait_key: may_wait(
                () => (io.key === null || key_pressed ? 0 : undefined),
                () => {
                    io.results?.(read_record(memory, instance.exports.typea_results()));
                    return io.key().then(() => {
                        key_pressed = true;
                    });
                }),
        },
    };
    instance = await WebAssembly.instantiate(module, imports);
    async_data = instance.exports.typea_async_stack();
    async_size = instance.exports.typea_async_stack_size();
    try {
        instance.exports._start();
        while (state === "unwinding") {
            instance.exports.asyncify_stop_unwind();
            state = "normal";
            await pending;
            state = "rewinding";
            instance.exports.asyncify_start_rewind(async_data);
            instance.exports._start();
        }
        return 0;
    } catch (error) {
        if (error instanceof exit_status) {
            return error.code;
        }
        throw error;
    }
}

// Runs the program once on the bytes of input (a Uint8Array), standard
// output a screen or not; resolves to {status, output}, its standard output
// as one Uint8Array. (The page's transcript, the tests, the bench.)
export async function run_on_bytes(compiled, input, {screen = false} = {}) {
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
        key: null,
    });
    const output = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let length = 0;
    for (const part of parts) {
        output.set(part, length);
        length += part.length;
    }
    return {status, output};
}

// The program's own functions, apart from a run: an instance that is never
// started (its calls to the system refused), each function answering with
// a record (the lab's arithmetic, the picture's labels).
export async function functions(compiled) {
    const module = await compiled.module;
    const memory = new WebAssembly.Memory({initial: compiled.memory.initial});
    const refused = () => errno.badf;
    const instance = await WebAssembly.instantiate(module, {
        env: {memory},
        wasi_snapshot_preview1: {fd_read: refused, fd_write: refused, fd_filestat_get: refused,
                                 proc_exit(code) { throw new exit_status(code); }},
        typea: {wait_key() {}},
    });
    const e = instance.exports;
    const encoder = new TextEncoder();
    // Texts into the room the program makes for them, one after another:
    // [address, size] for each, or [0, size] when there is no room.
    const texts = (...values) => {
        const all = values.map((value) => encoder.encode(value));
        const at = e.typea_text_room(all.reduce((sum, bytes) => sum + bytes.length, 0));
        let next = at;
        return all.map((bytes) => {
            if (at === 0) {
                return [0, bytes.length];
            }
            new Uint8Array(memory.buffer).set(bytes, next);
            next += bytes.length;
            return [next - bytes.length, bytes.length];
        });
    };
    const text = (value) => texts(value)[0];
    // Doubles into the room the program makes for them: their address, or 0.
    const numbers = (values) => {
        const at = e.typea_number_room(values.length);
        if (at !== 0) {
            new Float64Array(memory.buffer, at, values.length).set(values);
        }
        return at;
    };
    // The coverage factor as the module takes it: k = 1, 2, or t (0).
    const factor = (k) => (k === "t" ? 0 : Number(k));
    return {
        // The result as a lab report writes it: the run's mean, Type A
        // uncertainty and count, the limit of error as typed, whether the
        // uncertainty is rounded up, and the coverage factor k (1, 2 or
        // "t"; 1 unless told).
        lab_result: (mean, u_a, count, limit, round_up, k = 1) =>
            read_record(memory, e.typea_lab_result(mean, u_a, count, ...text(limit), round_up ? 1 : 0, factor(k))),
        // Grubbs' test on a run's values (a Float64Array) with its mean;
        // null when there is no room for the values.
        grubbs(values, mean) {
            const at = numbers(values);
            return at === 0 ? null : read_record(memory, e.typea_grubbs(at, values.length, mean));
        },
        // m × 10^power (m a BigInt), or the shortest decimal that reads
        // back as a finite v, in plain decimals and in exponent form:
        // {plain, exponent}.
        decimal_labels: (m, power) => read_record(memory, e.typea_decimal_labels(m, power)),
        shortest_labels: (v) => read_record(memory, e.typea_shortest_labels(v)),
        // Why a text cannot be a quantity's symbol: {why}, empty when it can.
        symbol_check: (symbol) => read_record(memory, e.typea_symbol_check(...text(symbol))),
        // An indirect measurement: the formula at the quantities' means
        // ([{symbol, mean, u, u_a, count}]: u_a not-a-number, or absent,
        // for a single value), its budget, u_C and the result, with the
        // coverage factor k; or its fault.
        indirect(formula, quantities, round_up, k = 1) {
            const [formula_text, symbols] = texts(formula, quantities.map((q) => q.symbol).join(" "));
            const at = numbers(quantities.flatMap((q) => [q.mean, q.u, q.u_a ?? NaN, q.count ?? 1]));
            return read_record(memory, e.typea_indirect(...formula_text, ...symbols, at, quantities.length,
                                                        round_up ? 1 : 0, factor(k)));
        },
    };
}

