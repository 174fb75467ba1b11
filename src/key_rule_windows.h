// Which console key events end the Windows program's key wait (the page's
// rule, web/dialogue/key_rule.js, is the same; tests/key_cases.tsv holds
// both to it).
#pragma once

#include <windows.h>

// Whether a console key event ends the wait: a key press that carries a
// character, or F1 to F12, the cursor and editing keys, or most keys with Alt;
// not Shift, Ctrl, Alt or a lock key alone, nor keypad keys held with Alt.
bool key_ends_wait(const KEY_EVENT_RECORD& key);
