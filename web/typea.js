// typea in the browser: the program's own WebAssembly (typea-wasm.js holds
// it), run with a small WASI layer of the page's own; its blocking reads and
// its key wait are made asynchronous by Asyncify (binaryen). The terminal
// (xterm.js) edits lines as a cooked terminal does: echo, Backspace, Enter;
// values pasted in one go arrive as typed. After the exit prompt one key
// ends the run, with the console's key rules.
"use strict";

const typea = (() => {
    // WASI's numbers that the layer needs.
    const errno_success = 0;
    const errno_badf = 8;
    const filetype_character_device = 2;
    const filetype_regular_file = 4;

    // proc_exit: the program has ended with this status.
    class exit_status {
        constructor(code) {
            this.code = code;
        }
    }

    function decode_base64(text) {
        const binary = atob(text);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i) {
            bytes[i] = binary.charCodeAt(i);
        }
        return bytes;
    }

    const compiled = WebAssembly.compile(decode_base64(globalThis.typea_wasm));

    // Runs the program once; resolves to its exit status.
    //   io.terminal         standard input, output and error are a terminal
    //   io.read(max)        up to max bytes of standard input (an empty array
    //                       at its end), or null when none have come yet
    //   io.input()          a promise that settles when input may have come
    //   io.write(fd, bytes) standard output (1) or error (2)
    //   io.key()            a promise that settles on one key press; null:
    //                       there is no terminal, the wait ends at once
    async function run(io) {
        const module = await compiled;
        let instance = null;
        let state = "normal"; // "unwinding" while the program waits, "rewinding" as it goes on
        let pending = null;
        let async_data = 0;
        let async_size = 0;
        const memory = () => new DataView(instance.exports.memory.buffer);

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
                const view = memory();
                view.setUint32(async_data, async_data + 8, true);
                view.setUint32(async_data + 4, async_data + async_size, true);
                instance.exports.asyncify_start_unwind(async_data);
                state = "unwinding";
                return 0;
            };
        }

        // The iovecs at iovs: [address, length] pairs.
        function buffers(iovs, count) {
            const view = memory();
            const list = [];
            for (let i = 0; i < count; ++i) {
                list.push([view.getUint32(iovs + 8 * i, true), view.getUint32(iovs + 8 * i + 4, true)]);
            }
            return list;
        }

        let key_pressed = false;
        const imports = {
            wasi_snapshot_preview1: {
                fd_read: may_wait(
                    (fd, iovs, count, read_at) => {
                        if (fd !== 0) {
                            return errno_badf;
                        }
                        const list = buffers(iovs, count);
                        const room = list.reduce((sum, [, length]) => sum + length, 0);
                        const bytes = io.read(room);
                        if (bytes === null) {
                            return undefined;
                        }
                        const target = new Uint8Array(instance.exports.memory.buffer);
                        let done = 0;
                        for (const [address, length] of list) {
                            const part = bytes.subarray(done, done + length);
                            target.set(part, address);
                            done += part.length;
                        }
                        memory().setUint32(read_at, done, true);
                        return errno_success;
                    },
                    () => io.input()),
                fd_write(fd, iovs, count, written_at) {
                    if (fd !== 1 && fd !== 2) {
                        return errno_badf;
                    }
                    const source = new Uint8Array(instance.exports.memory.buffer);
                    let done = 0;
                    for (const [address, length] of buffers(iovs, count)) {
                        io.write(fd, source.slice(address, address + length));
                        done += length;
                    }
                    memory().setUint32(written_at, done, true);
                    return errno_success;
                },
                fd_filestat_get(fd, stat_at) {
                    if (fd < 0 || fd > 2) {
                        return errno_badf;
                    }
                    const view = memory();
                    for (let i = 0; i < 64; i += 4) {
                        view.setUint32(stat_at + i, 0, true);
                    }
                    view.setUint8(stat_at + 16, io.terminal ? filetype_character_device : filetype_regular_file);
                    return errno_success;
                },
                proc_exit(code) {
                    throw new exit_status(code);
                },
            },
            typea: {
                wait_key: may_wait(
                    () => (io.key === null || key_pressed ? 0 : undefined),
                    () => io.key().then(() => {
                        key_pressed = true;
                    })),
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

    // Keys that do not end the wait, as at the console: modifiers and locks
    // alone, and keypad keys held with Alt (they type a character code).
    const not_ending = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "CapsLock", "NumLock",
                                "ScrollLock", "Fn", "FnLock", "Hyper", "Super", "Symbol", "SymbolLock"]);

    function key_ends_wait(event) {
        if (not_ending.has(event.key)) {
            return false;
        }
        return !(event.altKey && event.code.startsWith("Numpad"));
    }

    // A character's width at the terminal: two columns for East Asian wide
    // characters (enough for what a user types here).
    function width_of(character) {
        const c = character.codePointAt(0);
        return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
                (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
                (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x20000 && c <= 0x3fffd)
            ? 2
            : 1;
    }

    // The page: one terminal, one run at a time.
    function start_page(document) {
        const term = new Terminal({
            convertEol: true, // a line feed starts a new line, as a terminal's output processing does
            cursorBlink: true,
            fontSize: 16,
            scrollback: 100000,
            fontFamily: '"Noto Sans Mono CJK SC", "Sarasa Mono SC", "NSimSun", "SimSun", monospace',
        });
        term.open(document.getElementById("terminal"));
        term.focus();
        const new_run = document.getElementById("new-run");
        const download = document.getElementById("download");
        const encoder = new TextEncoder();
        const decoders = {1: new TextDecoder(), 2: new TextDecoder()};

        let mode = "idle"; // "line": the program reads; "key": it waits for a key
        let line = [];     // the characters of the line being edited
        let queue = [];    // lines given to the program, not yet read
        let ended = false; // Ctrl+D at the start of a line: the input ends
        let typed = [];    // every line given to the program, for the transcript
        let input_waiter = null;
        let key_waiter = null;
        let last_was_cr = false;

        function give(bytes) {
            queue.push(bytes);
            typed.push(bytes);
            if (input_waiter !== null) {
                input_waiter();
                input_waiter = null;
            }
        }

        function edit(character) {
            if (character === "\n" && last_was_cr) {
                last_was_cr = false; // the line feed of CR LF
                return;
            }
            last_was_cr = character === "\r";
            if (character === "\r" || character === "\n") {
                term.write("\r\n");
                give(encoder.encode(line.join("") + "\n"));
                line = [];
            } else if (character === "\x7f" || character === "\b") {
                const gone = line.pop();
                if (gone !== undefined) {
                    const width = width_of(gone);
                    term.write("\b".repeat(width) + " ".repeat(width) + "\b".repeat(width));
                }
            } else if (character === "\x04") {
                if (line.length === 0) {
                    ended = true; // Ctrl+D: the end of the input
                    if (input_waiter !== null) {
                        input_waiter();
                        input_waiter = null;
                    }
                } else {
                    give(encoder.encode(line.join("")));
                    line = [];
                }
            } else if (character === "\t" || character >= " ") {
                line.push(character);
                term.write(character);
            }
        }

        term.onData((data) => {
            if (mode !== "line" || data.startsWith("\x1b")) {
                return; // (cursor and function keys: not part of a line)
            }
            for (const character of data) {
                edit(character);
            }
        });
        term.attachCustomKeyEventHandler((event) => {
            if (mode !== "key") {
                return true;
            }
            if (event.type === "keydown" && key_ends_wait(event) && key_waiter !== null) {
                const done = key_waiter;
                key_waiter = null;
                done();
            }
            event.preventDefault();
            return false;
        });

        function read_line_input(max) {
            if (queue.length === 0) {
                return ended ? new Uint8Array(0) : null;
            }
            const first = queue[0];
            if (first.length <= max) {
                queue.shift();
                return first;
            }
            queue[0] = first.subarray(max);
            return first.subarray(0, max);
        }

        // The transcript: the program run once more on the same input, its
        // standard output a file, as a pipe or a file gets it: GBK bytes.
        async function transcript(input) {
            const bytes = [];
            let at = 0;
            const all = new Uint8Array(input.reduce((sum, part) => sum + part.length, 0));
            for (const part of input) {
                all.set(part, at);
                at += part.length;
            }
            let given = 0;
            await run({
                terminal: false,
                read(max) {
                    const part = all.subarray(given, given + max);
                    given += part.length;
                    return part;
                },
                input: () => Promise.resolve(),
                write(fd, part) {
                    if (fd === 1) {
                        bytes.push(part);
                    }
                },
                key: null,
            });
            return new Blob(bytes, {type: "application/octet-stream"});
        }

        async function one_run() {
            new_run.disabled = true;
            download.disabled = true;
            line = [];
            queue = [];
            typed = [];
            ended = false;
            mode = "line";
            term.focus();
            const status = await run({
                terminal: true,
                read: read_line_input,
                input: () => new Promise((resolve) => {
                    input_waiter = resolve;
                }),
                write(fd, bytes) {
                    term.write(decoders[fd].decode(bytes, {stream: true}));
                },
                key() {
                    mode = "key";
                    return new Promise((resolve) => {
                        key_waiter = resolve;
                    });
                },
            });
            mode = "idle";
            term.write("\r\n");
            const input = typed;
            download.onclick = async () => {
                const link = document.createElement("a");
                link.href = URL.createObjectURL(await transcript(input));
                link.download = "typea-transcript.txt";
                link.click();
                setTimeout(() => URL.revokeObjectURL(link.href), 10000);
            };
            download.disabled = false;
            new_run.disabled = false;
            new_run.focus();
            return status;
        }

        new_run.onclick = () => {
            term.write("\r\n");
            one_run();
        };
        one_run();
        return {term, transcript};
    }

    return {run, start_page, key_ends_wait};
})();

if (typeof document !== "undefined") {
    globalThis.typea_page = typea.start_page(document);
}
