// typea in the browser: the program's own WebAssembly (typea-wasm.js holds
// it), run with a small WASI layer of the page's own; its blocking reads and
// its key wait are made asynchronous by Asyncify (binaryen). The dialogue is
// the page's own elements: the program's output is text in a log, the line
// being typed a native text field at its end (so every keyboard, input
// method, paste and screen reader works as in any form). Enter gives the
// field's line to the program; the line shows in the log as its echo when
// the program reads it, so each value stands behind the prompt that took it.
// After the exit prompt one key ends the run, with the console's key rule
// (key_rule.js), or a tap on a touch screen. Every line given to the program
// is kept in this browser's storage until the run ends, so that a reload or
// a discarded tab can go on where it was.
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
    //   io.results(r)       (may be absent) as the key wait begins, the run's
    //                       results from the program's memory: {count, values
    //                       (a Float64Array), mean, uncertainty, mean_text,
    //                       uncertainty_text}, or null when it computed none
    async function run(io) {
        const module = await compiled;
        let instance = null;
        let state = "normal"; // "unwinding" while the program waits, "rewinding" as it goes on
        let pending = null;
        let async_data = 0;
        let async_size = 0;
        // Views of the program's memory, made anew only when it has grown.
        let view = null;
        let bytes_view = null;
        const memory = () => {
            if (view === null || view.buffer !== instance.exports.memory.buffer) {
                view = new DataView(instance.exports.memory.buffer);
                bytes_view = new Uint8Array(instance.exports.memory.buffer);
            }
            return view;
        };
        const memory_bytes = () => {
            memory();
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
                memory().setUint32(async_data, async_data + 8, true);
                memory().setUint32(async_data + 4, async_data + async_size, true);
                instance.exports.asyncify_start_unwind(async_data);
                state = "unwinding";
                return 0;
            };
        }

        // The iovecs at iovs: [address, length] pairs.
        function buffers(iovs, count) {
            const at = memory();
            const list = [];
            for (let i = 0; i < count; ++i) {
                list.push([at.getUint32(iovs + 8 * i, true), at.getUint32(iovs + 8 * i + 4, true)]);
            }
            return list;
        }

        // The results where the program keeps them for the page (its
        // typea_results record: platform_wasi.cpp), copied out.
        function results() {
            const at = instance.exports.typea_results();
            const view = memory();
            if (view.getInt32(at + 28, true) !== 1) {
                return null;
            }
            const text = (from) => {
                const bytes = memory_bytes();
                const end = bytes.indexOf(0, from);
                return new TextDecoder().decode(bytes.subarray(from, end));
            };
            const values_at = view.getUint32(at + 16, true);
            const stored = view.getInt32(at + 24, true);
            return {
                count: view.getInt32(at + 20, true),
                values: new Float64Array(instance.exports.memory.buffer.slice(values_at, values_at + 8 * stored)),
                mean: view.getFloat64(at, true),
                uncertainty: view.getFloat64(at + 8, true),
                mean_text: text(at + 32),
                uncertainty_text: text(at + 72),
            };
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
                        const target = memory_bytes();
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
                    const source = memory_bytes();
                    let done = 0;
                    for (const [address, length] of buffers(iovs, count)) {
                        io.write(fd, source.subarray(address, address + length));
                        done += length;
                    }
                    memory().setUint32(written_at, done, true);
                    return errno_success;
                },
                fd_filestat_get(fd, stat_at) {
                    if (fd < 0 || fd > 2) {
                        return errno_badf;
                    }
                    for (let i = 0; i < 64; i += 4) {
                        memory().setUint32(stat_at + i, 0, true);
                    }
                    memory().setUint8(stat_at + 16, io.terminal ? filetype_character_device : filetype_regular_file);
                    return errno_success;
                },
                proc_exit(code) {
                    throw new exit_status(code);
                },
            },
            typea: {
                wait_key: may_wait(
                    () => (io.key === null || key_pressed ? 0 : undefined),
                    () => {
                        io.results?.(results());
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

    // The page: one dialogue, one run at a time.
    function start_page(document, window) {
        const body = document.body;
        const log = document.getElementById("dialogue");
        const field = document.getElementById("line");
        const entry = document.getElementById("entry");
        const new_run = document.getElementById("new-run");
        const download = document.getElementById("download");
        const resume = document.getElementById("resume");
        const notice = document.getElementById("notice");
        const picture = document.getElementById("picture");
        const encoder = new TextEncoder();
        const newline = encoder.encode("\n");
        const kept_name = "typea.input";

        let mode = "idle";  // "line": the program waits for input, "busy": it runs, "key": it waits for a key
        let pending = [];   // lines entered, not yet read by the program; null: Ctrl+D
        let pending_at = 0;
        let given = null;   // the bytes of the line being read, and how far
        let given_at = 0;
        let ended = false;  // the input has ended (Ctrl+D at an empty field)
        let typed = [];     // everything the program has read, in order: the transcript's input, and what is kept
        let kept_count = 0; // how much of typed is in the storage
        let output = new Uint8Array(1 << 16); // what the program wrote, and the echo, since the log last got it:
        let output_length = 0;                // UTF-8, shown in one piece
        let decoder = null;
        let line_bytes = new Uint8Array(256);
        let input_waiter = null;
        let key_waiter = null;
        let run_results = null; // what the program computed, read as its key wait began
        let runs = 0;

        // The storage may be refused (a private window, a full quota): the
        // page then keeps nothing, and says nothing of it.
        function store(value) {
            try {
                if (value === null) {
                    window.localStorage.removeItem(kept_name);
                } else {
                    window.localStorage.setItem(kept_name, JSON.stringify(value));
                }
                return true;
            } catch {
                return false;
            }
        }

        function kept_input() {
            try {
                const kept = JSON.parse(window.localStorage.getItem(kept_name) ?? "null");
                return Array.isArray(kept?.input) && kept.input.length > 0 ? kept.input : null;
            } catch {
                return null;
            }
        }

        function keep() {
            if (typed.length !== kept_count && store({input: typed})) {
                kept_count = typed.length;
            }
        }

        function set_mode(next) {
            mode = next;
            body.dataset.state = next;
        }

        function put(bytes) {
            if (output_length + bytes.length > output.length) {
                const larger = new Uint8Array(Math.max(2 * output.length, output_length + bytes.length));
                larger.set(output.subarray(0, output_length));
                output = larger;
            }
            output.set(bytes, output_length);
            output_length += bytes.length;
        }

        // A line's UTF-8 bytes; most lines are ASCII, copied as they are
        // (valid until the next line is asked for).
        function utf8_of(text) {
            if (text.length > line_bytes.length) {
                line_bytes = new Uint8Array(2 * text.length);
            }
            for (let i = 0; i < text.length; ++i) {
                const code = text.charCodeAt(i);
                if (code >= 0x80) {
                    return encoder.encode(text);
                }
                line_bytes[i] = code;
            }
            return line_bytes.subarray(0, text.length);
        }

        // The log: its complete lines in blocks of up to block_lines lines,
        // each laid out only when it is near the screen (content-visibility),
        // so that a long series costs the browser no more than the lines in
        // view; then the unfinished last line, with the field behind it.
        const block_lines = 1000;
        let last_block = null;
        let last_block_lines = 0;
        const unfinished = document.createTextNode("");
        log.insertBefore(unfinished, field);

        function add_lines(text) {
            let from = 0;
            while (from < text.length) {
                if (last_block === null || last_block_lines === block_lines) {
                    last_block = document.createElement("div");
                    last_block.className = "lines";
                    last_block.appendChild(document.createTextNode(""));
                    log.insertBefore(last_block, unfinished);
                    last_block_lines = 0;
                }
                let to = from;
                while (to < text.length && last_block_lines < block_lines) {
                    to = text.indexOf("\n", to) + 1;
                    ++last_block_lines;
                }
                last_block.firstChild.appendData(text.slice(from, to));
                last_block.style.containIntrinsicBlockSize = `auto ${1.5 * last_block_lines}em`;
                from = to;
            }
        }

        // The output written so far into the log; then the field in view,
        // named by the prompt it answers.
        function show() {
            if (output_length > 0) {
                const text = unfinished.data + decoder.decode(output.subarray(0, output_length), {stream: true});
                output_length = 0;
                const cut = text.lastIndexOf("\n") + 1;
                if (cut > 0) {
                    add_lines(text.slice(0, cut));
                }
                unfinished.data = text.slice(cut);
                const line = unfinished.data.trim();
                if (line !== "") {
                    field.setAttribute("aria-label", line);
                }
            }
            keep();
            if (mode !== "idle") {
                field.scrollIntoView({block: "nearest"});
            }
        }

        function wake_input() {
            if (input_waiter !== null) {
                const waiter = input_waiter;
                input_waiter = null;
                waiter();
            }
        }

        function end_wait() {
            if (key_waiter !== null) {
                const waiter = key_waiter;
                key_waiter = null;
                field.value = "";
                waiter();
            }
        }

        // Standard input: the line being read, or the next line entered,
        // echoed as the program takes it; null while there is none.
        function read(max) {
            if (given === null) {
                if (pending_at === pending.length) {
                    pending = [];
                    pending_at = 0;
                    return ended ? new Uint8Array(0) : null;
                }
                const text = pending[pending_at++];
                typed.push(text);
                if (text === null) {
                    ended = true;
                    return new Uint8Array(0);
                }
                given = utf8_of(text);
                given_at = 0;
                put(given);
            }
            const part = given.subarray(given_at, given_at + max);
            given_at += part.length;
            if (given_at === given.length) {
                given = null;
            }
            return part;
        }

        function enter(text) {
            pending.push(text);
            wake_input();
        }

        // Lines entered while the program runs (as it starts) wait for it.
        const takes_lines = () => mode === "line" || mode === "busy";

        function enter_line() {
            if (takes_lines()) {
                const text = field.value;
                field.value = "";
                enter(text + "\n");
            }
        }

        entry.addEventListener("submit", (event) => {
            event.preventDefault();
            enter_line();
        });

        document.addEventListener("keydown", (event) => {
            if (mode === "key") {
                event.preventDefault();
                if (typea_key_rule.key_ends_wait(event)) {
                    end_wait();
                }
            } else if (takes_lines() && event.target === field && !event.isComposing && event.keyCode !== 229) {
                if (event.key === "Enter") {
                    event.preventDefault();
                    enter_line();
                } else if (event.ctrlKey && !event.altKey && (event.key === "d" || event.key === "D")) {
                    // Ctrl+D, as at a terminal: at an empty field the end of
                    // the input; otherwise the text typed so far, without a
                    // line end.
                    event.preventDefault();
                    const text = field.value;
                    field.value = "";
                    enter(text === "" ? null : text);
                }
            }
        }, true);

        // Several lines pasted at once (a spreadsheet's column, with CR LF
        // or tabs): each complete line goes to the program in turn; what
        // follows the last line end stays in the field.
        field.addEventListener("paste", (event) => {
            const text = event.clipboardData?.getData("text/plain") ?? "";
            if (mode === "key") {
                event.preventDefault();
                end_wait();
                return;
            }
            if (!/[\r\n\t]/.test(text)) {
                return;
            }
            event.preventDefault();
            const value = field.value;
            const lines = (value.slice(0, field.selectionStart) + text + value.slice(field.selectionEnd)).split(/\r\n|\r|\n/);
            field.value = lines.pop();
            if (takes_lines()) {
                for (const line of lines) {
                    pending.push(line + "\n");
                }
                wake_input();
            }
        });

        // The key wait on a touch screen: a tap (a touch that scrolls the
        // page ends in pointercancel instead), or any key of the soft
        // keyboard (which may send no key events, only the text it makes).
        document.addEventListener("pointerup", (event) => {
            if (mode === "key" && event.pointerType !== "mouse") {
                end_wait();
            }
        });
        field.addEventListener("beforeinput", (event) => {
            if (mode === "key") {
                event.preventDefault();
                end_wait();
            }
        });
        field.addEventListener("input", () => {
            if (mode === "key") {
                end_wait();
            } else if (mode === "idle") {
                field.value = "";
            }
        });
        window.visualViewport?.addEventListener("resize", () => {
            if (document.activeElement === field) {
                field.scrollIntoView({block: "nearest"});
            }
        });
        window.addEventListener("pagehide", keep);

        // The transcript: the program run once more on the same input, its
        // standard output a file, as a pipe or a file gets it: GBK bytes.
        async function transcript(input) {
            const bytes = [];
            const all = encoder.encode(input.filter((text) => text !== null).join(""));
            let at = 0;
            await run({
                terminal: false,
                read(max) {
                    const part = all.subarray(at, at + max);
                    at += part.length;
                    return part;
                },
                input: () => Promise.resolve(),
                write(fd, part) {
                    if (fd === 1) {
                        bytes.push(part.slice());
                    }
                },
                key: null,
            });
            return new Blob(bytes, {type: "application/octet-stream"});
        }

        // A file the browser downloads: the transcript, the picture.
        function save(blob, name) {
            const link = document.createElement("a");
            link.href = URL.createObjectURL(blob);
            link.download = name;
            link.click();
            setTimeout(() => URL.revokeObjectURL(link.href), 10000);
        }

        // Under the results once the run has ended: the picture of the
        // series, or the line that says why there is none.
        function show_picture() {
            const why = typea_picture.why_not(run_results);
            if (why !== null) {
                const line = document.createElement("p");
                line.textContent = why;
                picture.replaceChildren(line);
            } else {
                const svg = typea_picture.draw(run_results, `series-${runs}`);
                const save_png = document.createElement("button");
                save_png.type = "button";
                save_png.textContent = "保存图片（PNG）";
                save_png.onclick = () => typea_picture.save_png(document, svg, save);
                const save_svg = document.createElement("button");
                save_svg.type = "button";
                save_svg.textContent = "保存图片（SVG）";
                save_svg.onclick = () => typea_picture.save_svg(svg, save);
                const buttons = document.createElement("div");
                buttons.className = "buttons";
                buttons.append(save_png, save_svg);
                picture.replaceChildren(svg, buttons);
            }
            picture.hidden = false;
        }

        // One run; replay: the lines a run before the reload had read.
        async function one_run(replay) {
            new_run.disabled = true;
            download.disabled = true;
            resume.hidden = true;
            notice.hidden = true;
            pending = replay;
            pending_at = 0;
            given = null;
            ended = false;
            typed = [];
            kept_count = 0;
            store(null);
            decoder = new TextDecoder();
            run_results = null;
            ++runs;
            picture.hidden = true;
            picture.replaceChildren();
            field.value = "";
            field.hidden = false;
            set_mode("busy");
            field.focus();
            const status = await run({
                terminal: true,
                read,
                input() {
                    set_mode("line");
                    show();
                    return new Promise((resolve) => {
                        input_waiter = resolve;
                    });
                },
                // (Standard output and error are both the screen: the
                // program writes whole characters to each.)
                write(fd, bytes) {
                    put(bytes);
                },
                results(results) {
                    run_results = results;
                },
                key() {
                    set_mode("key");
                    field.value = "";
                    show();
                    return new Promise((resolve) => {
                        key_waiter = resolve;
                    });
                },
            });
            put(newline);
            set_mode("idle");
            show();
            set_mode("ended");
            store(null);
            const input = typed;
            field.hidden = true;
            show_picture();
            download.onclick = async () => save(await transcript(input), "typea-transcript.txt");
            download.disabled = false;
            new_run.disabled = false;
            new_run.focus();
            return status;
        }

        new_run.onclick = () => {
            if (last_block !== null || unfinished.data !== "") {
                put(newline);
            }
            one_run([]);
        };
        const kept = kept_input();
        if (kept === null) {
            one_run([]);
        } else {
            // A run that did not end: a reload, or a tab the browser discarded.
            const lines = kept.filter((text) => text !== null).length;
            notice.textContent = `上次的测量没有结束：已保存输入的 ${lines} 行。`;
            notice.hidden = false;
            resume.hidden = false;
            resume.onclick = () => one_run(kept);
            new_run.disabled = false;
            set_mode("offer");
            resume.focus();
        }
        return {transcript};
    }

    return {run, start_page};
})();

if (typeof document !== "undefined") {
    globalThis.typea_page = typea.start_page(document, window);
    // Served from a host (not opened from its folder), the page keeps its
    // files in the browser, to run offline and to be installed (sw.js).
    if (location.protocol !== "file:" && "serviceWorker" in navigator) {
        navigator.serviceWorker.register("sw.js").catch(() => {});
    }
}
