// The line being typed and the key wait. The line is a native text field at
// the end of the log: Enter (or the soft keyboard's Next) gives its text
// and a line end to the program, which echoes it into the log as it reads
// it, so each value stands behind the prompt that took it. As at a
// console, a click anywhere on the dialogue or the page's blank space puts
// the cursor in the line, and a paste anywhere goes to it. A pasted column
// (CR LF, tabs) goes to the program a line at a time; Ctrl+D at an empty
// field ends the input. After the exit prompt one key ends the run, by the
// console's key rule (key_rule.js), or a tap or any key of a touch screen's
// keyboard; the key is neither echoed nor used. What a Chinese keyboard
// types for digits, signs, the full stop and the space is read as the ASCII
// it stands for (keyboard.js), typed or pasted. A line of several numbers is
// given as that many lines, one held back when its comma may be a decimal
// comma, and the page says what the program takes of a line when that is
// not all of it (line_split.js). The page's state is state.js's: the line
// sets busy, line and key.
import { key_ends_wait } from "./key_rule.js";
import { map_field, to_half_width } from "../shared/keyboard.js";
import { plain_number, split_line } from "./line_split.js";

const encoder = new TextEncoder();

// page: {field, entry, on_mapped, asked, say}: on_mapped() when a character
// typed was mapped; asked(), the prompt the program wrote last (-1 none, 0
// the count's, k value k's: prompts.js); say(text), what the page says of the line entered
// last ("" for nothing); log: the dialogue's log (log.js); state: the
// page's state (state.js).
export function create(document, window, page, log, state) {
    const {field, entry, on_mapped, asked, say} = page;
    map_field(field, on_mapped);
    // The run's input: the lines entered and not yet read (null: Ctrl+D),
    // the line being read and how far, whether the input has ended,
    // everything the program has read, and who waits for a line or a key.
    let run = null;
    let line_bytes = new Uint8Array(256);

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

    // Standard input: the line being read, or the next line entered,
    // echoed as the program takes it; null while there is none.
    function read(max) {
        if (run.given === null) {
            if (run.next === run.lines.length) {
                run.lines = [];
                run.next = 0;
                return run.ended ? new Uint8Array(0) : null;
            }
            const text = run.lines[run.next++];
            run.typed.push(text);
            run.asked.push(asked());
            if (text === null) {
                run.ended = true;
                return new Uint8Array(0);
            }
            run.given = utf8_of(text);
            run.given_at = 0;
            log.put(run.given);
        }
        const part = run.given.subarray(run.given_at, run.given_at + max);
        run.given_at += part.length;
        if (run.given_at === run.given.length) {
            run.given = null;
        }
        return part;
    }

    function wake_input() {
        const waiter = run?.input_waiter;
        if (waiter) {
            run.input_waiter = null;
            waiter();
        }
    }

    function end_wait() {
        const waiter = run?.key_waiter;
        if (waiter) {
            run.key_waiter = null;
            field.value = "";
            waiter();
        }
    }

    function enter(text) {
        run.lines.push(text);
        wake_input();
    }

    // Lines entered (each without its line end; the first answers the
    // prompt showing, the others values): given to the program, as many
    // as they hold numbers; false, and the reason said, when one is held.
    function enter_lines(lines) {
        const now = asked();
        const kind = now === 0 ? "count" : now > 0 ? "value" : null;
        // (A column of plain numbers, as most pastes are, goes as it is.)
        if (lines.every((text, i) => plain_number(text, i === 0 ? kind : "value"))) {
            say("");
            for (const text of lines) {
                run.lines.push(text + "\n");
            }
            wake_input();
            return true;
        }
        const split = lines.map((text, i) => split_line(text, i === 0 ? kind : "value"));
        const held = split.find((result) => result.held !== undefined);
        if (held !== undefined) {
            say(held.held);
            return false;
        }
        say(split.map((result) => result.note).filter((note) => note !== "").join(" "));
        for (const result of split) {
            run.lines.push(...result.lines.map((text) => text + "\n"));
        }
        wake_input();
        return true;
    }

    const {takes_lines} = state;
    const waits_for_key = () => state.now() === "key";

    function enter_line() {
        if (takes_lines() && enter_lines([field.value])) {
            field.value = "";
        }
    }

    entry.addEventListener("submit", (event) => {
        event.preventDefault();
        enter_line();
    });

    document.addEventListener("keydown", (event) => {
        if (waits_for_key() && event.target !== field && control(event.target)) {
            // (A key on a control of the page's own, 撤销上一个值 with the
            // focus, is that control's.)
        } else if (waits_for_key()) {
            event.preventDefault();
            if (key_ends_wait(event)) {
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

    // A control of the page's own (a button, a link), or another field.
    const control = (target) => target instanceof Element &&
                                target.closest("button, a, input, select, textarea, summary, [contenteditable]");

    // Several lines pasted at once (a spreadsheet's column, with CR LF
    // or tabs): each complete line goes to the program in turn; what
    // follows the last line end stays in the field. A paste anywhere on
    // the page but in another control goes to the line, as it would at
    // a console.
    document.addEventListener("paste", (event) => {
        if (event.target !== field && control(event.target)) {
            return;
        }
        const text = event.clipboardData?.getData("text/plain") ?? "";
        if (waits_for_key()) {
            event.preventDefault();
            end_wait();
            return;
        }
        if (!takes_lines() || field.hidden) {
            return;
        }
        const at_field = event.target === field;
        if (at_field && !/[\r\n\t]/.test(text)) {
            return;
        }
        event.preventDefault();
        const value = field.value;
        const [from, to] = at_field ? [field.selectionStart, field.selectionEnd] : [value.length, value.length];
        const half = to_half_width(text);
        if (half !== text) {
            on_mapped();
        }
        const lines = (value.slice(0, from) + half + value.slice(to)).split(/\r\n|\r|\n/);
        const rest = lines.pop();
        field.focus({preventScroll: true});
        if (enter_lines(lines)) {
            field.value = rest;
        }
    });

    // A click or a tap on the dialogue or on the page's blank space puts
    // the cursor in the line, as a click in a console's window does: not
    // one on a control, nor one that ends a selection of text (to copy
    // it). A touch keeps the soft keyboard open: it does not take the
    // focus from the line at all.
    let touched = false;
    document.addEventListener("pointerdown", (event) => {
        touched = event.pointerType !== "mouse";
    }, true);
    document.addEventListener("mousedown", (event) => {
        if (touched && takes_lines() && document.activeElement === field && !control(event.target)) {
            event.preventDefault();
        }
    });
    document.addEventListener("click", (event) => {
        if (!takes_lines() || field.hidden || control(event.target) || event.defaultPrevented) {
            return;
        }
        const selection = document.getSelection();
        if (selection !== null && !selection.isCollapsed) {
            return;
        }
        field.focus({preventScroll: true});
    });

    // The key wait on a touch screen: a tap (a touch that scrolls the
    // page ends in pointercancel instead), or any key of the soft
    // keyboard (which may send no key events, only the text it makes).
    // (A tap on a control of the page, 撤销上一个值, is that control's.)
    document.addEventListener("pointerup", (event) => {
        if (waits_for_key() && event.pointerType !== "mouse" && (event.target === field || !control(event.target))) {
            end_wait();
        }
    });
    field.addEventListener("beforeinput", (event) => {
        if (waits_for_key()) {
            event.preventDefault();
            end_wait();
        }
    });
    field.addEventListener("input", () => {
        if (waits_for_key()) {
            end_wait();
        }
    });
    window.visualViewport?.addEventListener("resize", () => {
        if (document.activeElement === field) {
            field.scrollIntoView({block: "nearest"});
        }
    });

    return {
        // A run's input begins: replay, the lines a run before a reload
        // had read, come first.
        begin(replay) {
            run = {lines: [...replay], next: 0, given: null, given_at: 0, ended: false, typed: [], asked: [],
                   input_waiter: null, key_waiter: null};
            field.value = "";
            field.hidden = false;
            state.set("busy");
            // (Without scrolling, which would lay the page out before the
            // first prompt is there: in_view brings it into view then.)
            field.focus({preventScroll: true});
        },

        read,

        // Settles when a line may have come.
        input() {
            state.set("line");
            return new Promise((resolve) => {
                run.input_waiter = resolve;
            });
        },

        // Settles on the key that ends the wait; by_itself, at once (a
        // run fed again to show its results).
        key(by_itself = false) {
            state.set("key");
            field.value = "";
            if (by_itself) {
                return Promise.resolve();
            }
            return new Promise((resolve) => {
                run.key_waiter = resolve;
            });
        },

        // Everything the program has read, in order.
        typed: () => run.typed,

        // The prompt each of those lines answered (asked()).
        answered: () => run.asked,

        // The lines entered that the program has not read (it had all it
        // asked for).
        unread: () => run.lines.slice(run.next).filter((text) => text !== null && text.trim() !== ""),

        // The run is given up: nothing more reaches it (another takes
        // its place).
        drop() {
            if (run !== null) {
                run.input_waiter = null;
                run.key_waiter = null;
            }
        },

        // The run has ended: nothing more is typed into it.
        end() {
            field.hidden = true;
        },

        // The field in view, while the program waits.
        in_view() {
            if (state.now() === "line" || waits_for_key()) {
                field.scrollIntoView({block: "nearest"});
            }
        },
    };
}

