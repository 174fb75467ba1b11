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
import { map_field } from "../shared/keyboard.js";
import { lines_given, pasted_lines, unread_lines } from "./typed_lines.js";

const encoder = new TextEncoder();

// The line, a plain record that the calls below take: page, {field, entry,
// on_mapped, asked, say}: on_mapped() when a character typed was mapped;
// asked(), the prompt the program wrote last (-1 none, 0 the count's, k
// value k's: prompts.js); say(text), what the page says of the line entered
// last ("" for nothing); log: the dialogue's log (log.js); state: the
// page's state (state.js); with the run's input (run, below), a line's
// UTF-8 bytes (bytes) and whether the last pointer was no mouse (touched).
export function create(document, window, page, log, state) {
    const line = {document, ...page, log, state, run: null, bytes: new Uint8Array(256), touched: false};
    map_field(page.field, page.on_mapped);
    wire_entry(line);
    wire_clicks(line);
    wire_key_wait(line, window);
    return line;
}

// The run's input: the lines entered and not yet read (null: Ctrl+D), the
// line being read and how far, whether the input has ended, everything the
// program has read and the prompt each answered, and who waits for a line
// or a key. A run's input begins: replay, the lines a run before a reload
// had read, come first.
export function begin(line, replay) {
    line.run = {lines: [...replay], next: 0, given: null, given_at: 0, ended: false, typed: [], asked: [],
                input_waiter: null, key_waiter: null};
    line.field.value = "";
    line.field.hidden = false;
    line.state.set("busy");
    // (Without scrolling, which would lay the page out before the first
    // prompt is there: in_view brings it into view then.)
    line.field.focus({preventScroll: true});
}

// A line's UTF-8 bytes; most lines are ASCII, copied as they are (valid
// until the next line is asked for).
function utf8_of(line, text) {
    if (text.length > line.bytes.length) {
        line.bytes = new Uint8Array(2 * text.length);
    }
    for (let i = 0; i < text.length; ++i) {
        const code = text.charCodeAt(i);
        if (code >= 0x80) {
            return encoder.encode(text);
        }
        line.bytes[i] = code;
    }
    return line.bytes.subarray(0, text.length);
}

// Standard input: the line being read, or the next line entered, echoed as
// the program takes it; null while there is none.
export function read(line, max) {
    const run = line.run;
    if (run.given === null) {
        if (run.next === run.lines.length) {
            run.lines = [];
            run.next = 0;
            return run.ended ? new Uint8Array(0) : null;
        }
        const text = run.lines[run.next++];
        run.typed.push(text);
        run.asked.push(line.asked());
        if (text === null) {
            run.ended = true;
            return new Uint8Array(0);
        }
        run.given = utf8_of(line, text);
        run.given_at = 0;
        line.log.put(run.given);
    }
    const part = run.given.subarray(run.given_at, run.given_at + max);
    run.given_at += part.length;
    if (run.given_at === run.given.length) {
        run.given = null;
    }
    return part;
}

// Settles on the key that ends the wait; by_itself, at once (a run fed
// again to show its results).
export function key(line, by_itself = false) {
    line.state.set("key");
    line.field.value = "";
    if (by_itself) {
        return Promise.resolve();
    }
    return new Promise((resolve) => {
        line.run.key_waiter = resolve;
    });
}

// Settles when a line may have come.
export function input(line) {
    line.state.set("line");
    return new Promise((resolve) => {
        line.run.input_waiter = resolve;
    });
}

// Everything the program has read, in order, and the prompt each of those
// lines answered (asked()).
export const typed = (line) => line.run.typed;
export const answered = (line) => line.run.asked;

// The lines entered that the program has not read (it had all it asked
// for).
export const unread = (line) => unread_lines(line.run.lines, line.run.next);

// The run is given up: nothing more reaches it (another takes its place).
export function drop(line) {
    if (line.run !== null) {
        line.run.input_waiter = null;
        line.run.key_waiter = null;
    }
}

// The run has ended: nothing more is typed into it.
export function end(line) {
    line.field.hidden = true;
}

// The field in view, while the program waits.
export function in_view(line) {
    if (line.state.now() === "line" || waits_for_key(line)) {
        line.field.scrollIntoView({block: "nearest"});
    }
}

// The one who waits for a line (input_waiter) or for the key (key_waiter),
// woken.
function wake(line, waiter) {
    const woken = line.run?.[waiter];
    if (woken) {
        line.run[waiter] = null;
        return woken;
    }
    return null;
}

function end_wait(line) {
    const waiter = wake(line, "key_waiter");
    if (waiter !== null) {
        line.field.value = "";
        waiter();
    }
}

// Lines for the program, each with its line end (null: the end of the
// input).
function enter(line, lines) {
    for (const text of lines) {
        line.run.lines.push(text);
    }
    wake(line, "input_waiter")?.();
}

// Lines entered (each without its line end): given to the program, as
// many as they hold numbers; false, and the reason said, when one is held.
function enter_lines(line, lines) {
    const given = lines_given(lines, line.asked());
    line.say(given.said);
    if (given.lines === null) {
        return false;
    }
    enter(line, given.lines);
    return true;
}

const waits_for_key = (line) => line.state.now() === "key";

// A control of the page's own (a button, a link), or another field.
const control = (target) => target instanceof Element &&
                            target.closest("button, a, input, select, textarea, summary, [contenteditable]");

function enter_line(line) {
    if (line.state.takes_lines() && enter_lines(line, [line.field.value])) {
        line.field.value = "";
    }
}

// Enter and Ctrl+D at the field, the key that ends the key wait, and a
// paste.
function wire_entry(line) {
    line.entry.addEventListener("submit", (event) => {
        event.preventDefault();
        enter_line(line);
    });
    line.document.addEventListener("keydown", (event) => on_keydown(line, event), true);
    line.document.addEventListener("paste", (event) => on_paste(line, event));
}

function on_keydown(line, event) {
    const {field, state} = line;
    if (waits_for_key(line) && event.target !== field && control(event.target)) {
        // (A key on a control of the page's own, 撤销上一个值 with the
        // focus, is that control's.)
    } else if (waits_for_key(line)) {
        event.preventDefault();
        if (key_ends_wait(event)) {
            end_wait(line);
        }
    } else if (state.takes_lines() && event.target === field && !event.isComposing && event.keyCode !== 229) {
        if (event.key === "Enter") {
            event.preventDefault();
            enter_line(line);
        } else if (event.ctrlKey && !event.altKey && (event.key === "d" || event.key === "D")) {
            // Ctrl+D, as at a terminal: at an empty field the end of the
            // input; otherwise the text typed so far, without a line end.
            event.preventDefault();
            const text = field.value;
            field.value = "";
            enter(line, [text === "" ? null : text]);
        }
    }
}

// Several lines pasted at once (a spreadsheet's column, with CR LF or
// tabs): each complete line goes to the program in turn; what follows the
// last line end stays in the field. A paste anywhere on the page but in
// another control goes to the line, as it would at a console.
function on_paste(line, event) {
    const {field} = line;
    if (event.target !== field && control(event.target)) {
        return;
    }
    const text = event.clipboardData?.getData("text/plain") ?? "";
    if (waits_for_key(line)) {
        event.preventDefault();
        end_wait(line);
        return;
    }
    if (!line.state.takes_lines() || field.hidden) {
        return;
    }
    const at_field = event.target === field;
    if (at_field && !/[\r\n\t]/.test(text)) {
        return;
    }
    event.preventDefault();
    const value = field.value;
    const [from, to] = at_field ? [field.selectionStart, field.selectionEnd] : [value.length, value.length];
    const pasted = pasted_lines(value, from, to, text);
    if (pasted.mapped) {
        line.on_mapped();
    }
    field.focus({preventScroll: true});
    if (enter_lines(line, pasted.lines)) {
        field.value = pasted.rest;
    }
}

// A click or a tap on the dialogue or on the page's blank space puts the
// cursor in the line, as a click in a console's window does: not one on a
// control, nor one that ends a selection of text (to copy it). A touch
// keeps the soft keyboard open: it does not take the focus from the line at
// all.
function wire_clicks(line) {
    const {document, field, state} = line;
    document.addEventListener("pointerdown", (event) => {
        line.touched = event.pointerType !== "mouse";
    }, true);
    document.addEventListener("mousedown", (event) => {
        if (line.touched && state.takes_lines() && document.activeElement === field && !control(event.target)) {
            event.preventDefault();
        }
    });
    document.addEventListener("click", (event) => {
        if (!state.takes_lines() || field.hidden || control(event.target) || event.defaultPrevented) {
            return;
        }
        const selection = document.getSelection();
        if (selection !== null && !selection.isCollapsed) {
            return;
        }
        field.focus({preventScroll: true});
    });
}

// The key wait on a touch screen: a tap (a touch that scrolls the page ends
// in pointercancel instead), or any key of the soft keyboard (which may
// send no key events, only the text it makes). (A tap on a control of the
// page, 撤销上一个值, is that control's.) And the field kept in view as the
// soft keyboard comes and goes.
function wire_key_wait(line, window) {
    const {document, field} = line;
    document.addEventListener("pointerup", (event) => {
        if (waits_for_key(line) && event.pointerType !== "mouse" && (event.target === field || !control(event.target))) {
            end_wait(line);
        }
    });
    field.addEventListener("beforeinput", (event) => {
        if (waits_for_key(line)) {
            event.preventDefault();
            end_wait(line);
        }
    });
    field.addEventListener("input", () => {
        if (waits_for_key(line)) {
            end_wait(line);
        }
    });
    window.visualViewport?.addEventListener("resize", () => {
        if (document.activeElement === field) {
            field.scrollIntoView({block: "nearest"});
        }
    });
}
