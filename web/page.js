// typea in the browser: the page's wiring. The program is typea's own
// WebAssembly (typea_wasm, its bytes as a string), run by the page's WASI
// layer (wasi_run.js); its output goes to the dialogue's log (log.js), its
// input comes from the line being typed, and its key wait from the key rule
// (line.js); every line it reads is kept in this browser until the run ends
// (kept_runs.js); when a run has ended, the result as a lab report writes
// it (lab_panel.js) and the picture of its series (picture.js) show under
// the results. What this browser refuses (WebAssembly, storage) is said on
// the page, as is anything that goes wrong in it.
"use strict";

(() => {
    const element = (id) => document.getElementById(id);
    const body = document.body;
    const field = element("line");
    const new_run = element("new-run");
    const download = element("download");
    const notice = element("notice");
    const offers = element("offers");
    const picture = element("picture");
    const lab_panel = element("lab");
    const storage_note = element("storage-note");
    const problem = element("problem");

    // Anything that goes wrong in the page, said on it (and marked for the
    // tests: data-failed).
    function went_wrong(what) {
        if (body.dataset.failed === undefined) {
            body.dataset.failed = what;
            problem.textContent = `页面出错（${what}）。请重新载入页面：已输入的数据会保留。`;
            problem.hidden = false;
        }
    }
    window.addEventListener("error", (event) => went_wrong(String(event.message)));
    window.addEventListener("unhandledrejection", (event) => went_wrong(String(event.reason)));

    const log = typea_log.create(document, element("dialogue"), field);
    const line = typea_line.create(document, window, {body, field, entry: element("entry")}, log);
    const kept = typea_kept.open(window);

    function refused() {
        notice.textContent = "此浏览器不能运行本程序：它不支持或不允许 WebAssembly。请换用较新的 Chrome、Edge、" +
                             "Firefox 或 Safari（2021 年以后的版本），或在电脑上运行 typea 程序本身（Windows 的 " +
                             "typea.exe，Linux 的 typea）。";
        notice.hidden = false;
        new_run.disabled = true;
        field.hidden = true;
        line.set_mode("refused");
    }

    let program = null;
    try {
        // (The module's bytes, a character each.)
        const text = globalThis.typea_wasm;
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) {
            bytes[i] = text.charCodeAt(i);
        }
        program = typea_wasi.program(bytes);
    } catch {
        refused();
        return;
    }

    // The result as a lab report writes it, by the program's own functions
    // (an instance of it that never runs), made when first needed.
    let functions = null;
    const lab = typea_lab.create(document, lab_panel, () => (functions ??= typea_wasi.functions(program)));

    // Storage that keeps nothing: said under the dialogue, once it matters.
    function storage_refused(refusing) {
        storage_note.hidden = !refusing;
    }
    storage_refused(!kept.usable);

    // The run being made: its number (for the picture's ids), the results
    // the program computed (read as its key wait began), and how much of
    // its input is kept.
    let run = null;

    function keep() {
        const typed = line.typed();
        if (run !== null && typed.length !== run.kept) {
            const saved = kept.save(typed);
            storage_refused(!saved);
            if (saved) {
                run.kept = typed.length;
            }
        }
    }
    window.addEventListener("pagehide", () => {
        if (line.mode() === "line" || line.mode() === "key") {
            keep();
        }
    });

    // The program's output shown, the input kept, the field in view: each
    // time it waits.
    function waiting() {
        log.show();
        keep();
        line.in_view();
    }

    // A file the browser downloads: the transcript, the picture.
    function save(blob, name) {
        const link = document.createElement("a");
        link.href = URL.createObjectURL(blob);
        link.download = name;
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }

    // The transcript: the program run once more on the same input, its
    // standard output a file, as a pipe or a file gets it: GBK bytes.
    async function transcript(input) {
        const bytes = [];
        const all = new TextEncoder().encode(input.filter((text) => text !== null).join(""));
        let at = 0;
        await typea_wasi.run(program, {
            screen: () => false,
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
                return part.length;
            },
            key: null,
        });
        return new Blob(bytes, {type: "application/octet-stream"});
    }

    // Under the results once the run has ended: the picture of the series,
    // laid out for the width it has (and again when that changes), or the
    // line that says why there is none. Saved, it is the picture of the
    // usual size and colours.
    let drawn = null; // {results, number, width} of the picture shown
    function draw_picture() {
        const width = typea_picture.size_for(picture.clientWidth).width;
        if (drawn === null || drawn.width === width) {
            return;
        }
        drawn.width = width;
        const svg = typea_picture.draw(drawn.results, `series-${drawn.number}`, typea_picture.size_for(width));
        const old = picture.querySelector("svg");
        if (old !== null) {
            old.replaceWith(svg);
        } else {
            picture.prepend(svg);
        }
    }
    new ResizeObserver(() => draw_picture()).observe(picture);

    function show_picture(results, number) {
        drawn = null;
        const why = typea_picture.why_not(results);
        if (why !== null) {
            const reason = document.createElement("p");
            reason.textContent = why;
            picture.replaceChildren(reason);
        } else {
            const saved = () => typea_picture.draw(results, `series-${number}-saved`);
            const button = (text, action) => {
                const made = document.createElement("button");
                made.type = "button";
                made.textContent = text;
                made.onclick = action;
                return made;
            };
            const buttons = document.createElement("div");
            buttons.className = "buttons";
            buttons.append(button("保存图片（PNG）", () => typea_picture.save_png(document, saved(), save)),
                           button("保存图片（SVG）", () => typea_picture.save_svg(saved(), save)));
            picture.replaceChildren(buttons);
            picture.hidden = false;
            drawn = {results, number, width: 0};
            draw_picture();
        }
        picture.hidden = false;
    }

    // One run; record: a kept run to go on with (its lines given to the
    // program first, so the screen is as it was), or null.
    async function one_run(record) {
        run = {number: (run?.number ?? 0) + 1, results: null, kept: record?.input.length ?? 0};
        const current = run;
        new_run.disabled = true;
        download.disabled = true;
        offers.hidden = true;
        notice.hidden = true;
        picture.hidden = true;
        picture.replaceChildren();
        lab.show(null);
        kept.begin(record);
        log.begin_run();
        line.begin(record?.input ?? []);
        await typea_wasi.run(program, {
            screen: () => true,
            read: line.read,
            input() {
                const waited = line.input();
                waiting();
                return waited;
            },
            // (Standard output and error are both the screen: the program
            // writes whole characters to each.)
            write(fd, bytes) {
                log.put(bytes);
                return bytes.length;
            },
            results(results) {
                current.results = results;
            },
            key() {
                const pressed = line.key();
                waiting();
                return pressed;
            },
        });
        line.set_mode("idle");
        log.end_line();
        line.set_mode("ended");
        kept.finish();
        const input = line.typed();
        line.end();
        show_picture(current.results, current.number);
        await lab.show(current.results);
        download.onclick = async () => save(await transcript(input), "typea-transcript.txt");
        download.disabled = false;
        new_run.disabled = false;
        new_run.focus();
    }

    new_run.onclick = () => one_run(null);

    // The runs of closed tabs, offered to go on with (newest first), or to
    // be discarded; a new run starts when none is left.
    function offer(records) {
        const list = offers.querySelector("ul");
        const items = records.map((record) => {
            const item = document.createElement("li");
            const text = document.createElement("span");
            text.textContent = typea_kept.summary(record);
            const go_on = document.createElement("button");
            go_on.type = "button";
            go_on.textContent = "继续";
            go_on.setAttribute("aria-label", `继续这次测量：${text.textContent}`);
            const discard = document.createElement("button");
            discard.type = "button";
            discard.textContent = "删除";
            discard.setAttribute("aria-label", `删除这次测量：${text.textContent}`);
            const gone = () => {
                item.remove();
                if (list.children.length === 0 && line.mode() === "offer") {
                    one_run(null);
                }
            };
            go_on.onclick = async () => {
                if (await kept.take(record.id)) {
                    one_run(record);
                } else {
                    gone(); // another tab has taken it meanwhile
                }
            };
            discard.onclick = () => {
                kept.discard(record.id);
                gone();
            };
            item.append(text, " ", go_on, " ", discard);
            return item;
        });
        list.replaceChildren(...items);
        offers.hidden = false;
        new_run.disabled = false;
        line.set_mode("offer");
        items[0].querySelector("button").focus();
    }

    (async () => {
        try {
            await program.module;
        } catch {
            refused();
            return;
        }
        // A reload goes on with the tab's own run; otherwise the runs of
        // closed tabs are offered, if there are any.
        const own = await kept.own();
        if (own !== null) {
            await one_run(own);
            return;
        }
        const others = await kept.others();
        if (others.length > 0) {
            offer(others);
        } else {
            await one_run(null);
        }
    })();

    // Served from a host (not opened from its folder), the page keeps its
    // files in the browser, to run offline and to be installed (sw.js); where
    // that is refused, nothing changes.
    if (location.protocol !== "file:" && "serviceWorker" in navigator) {
        navigator.serviceWorker.register("sw.js").catch(() => {});
    }
})();
