// Which key presses end the page's key wait: the Windows program's rule,
// read off the browser's key events. A key ends the wait when it carries a
// character, when it is one of F1-F12, the cursor or editing keys, or when
// it is held with Alt, but for the keypad's keys (Alt with keypad digits
// types a character code). Modifiers and locks pressed alone do not end it,
// nor does a key that carries no character and is none of those (F13-F24,
// the Windows and menu keys, Print Screen, Pause, media keys).
const modifiers_and_locks = new Set(["Shift", "Control", "Alt", "AltGraph", "CapsLock", "NumLock", "ScrollLock",
                                     "Fn", "FnLock", "Symbol", "SymbolLock"]);

// Keys whose console record carries a character although their key name
// is a word: Enter (CR), Tab, Backspace, Escape, and what an input method
// or a soft keyboard sends while it makes the character (Process,
// Unidentified).
const word_keys_with_character = new Set(["Enter", "Tab", "Backspace", "Escape", "Process", "Unidentified"]);

const navigation_keys = new Set(["ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown", "Home", "End", "PageUp",
                                 "PageDown", "Insert", "Delete"]);

// With Ctrl (and not AltGr, which browsers report as Ctrl and Alt), a key
// types a control character only for letters and @ [ \ ] ^ _ and space,
// and @ gives the character 0, which counts as none.
const ctrl_characters = /^[A-Za-z[\\\]^_ ]$/;

// A key of the numeric keypad that Alt makes part of a character code:
// its digits, or with Num Lock off the cursor keys on them and Delete on
// its decimal key.
function is_keypad_key(event) {
    return /^Numpad[0-9]$/.test(event.code) || (event.code === "NumpadDecimal" && event.key === "Delete");
}

function carries_character(event) {
    if (word_keys_with_character.has(event.key)) {
        return true;
    }
    if ([...event.key].length !== 1) {
        return false;
    }
    if (event.ctrlKey && !event.altKey) {
        return ctrl_characters.test(event.key);
    }
    return true;
}

export function key_ends_wait(event) {
    if ((event.type ?? "keydown") !== "keydown" || modifiers_and_locks.has(event.key)) {
        return false;
    }
    if (event.altKey && is_keypad_key(event)) {
        return false;
    }
    if (carries_character(event) || /^F([1-9]|1[0-2])$/.test(event.key)) {
        return true;
    }
    return event.altKey || navigation_keys.has(event.key);
}

