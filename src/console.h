// The console wait, one small file per platform (which also says how the
// screen takes the texts: screen.h).
#pragma once

#ifdef _WIN32
#include <windows.h>

// Whether a console key event ends the wait: a key press that carries a
// character, or F1 to F12, the cursor and editing keys, or most keys with Alt;
// not Shift, Ctrl, Alt or a lock key alone, nor keypad keys held with Alt.
bool key_ends_wait(const KEY_EVENT_RECORD& key);
#endif

// Waits for one keystroke read from the console itself, not from standard
// input, without echoing it; returns at once when there is no console.
void wait_for_key();
