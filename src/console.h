// The console: the key wait, and how the screen takes the texts. One small
// file per platform.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "text_out.h"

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

// How fd takes the texts, so that its reader sees Chinese: a screen (a
// terminal, a console) in the character set it shows, a file or a pipe the
// GBK bytes.
stream_form form_of(int fd);

// Writes UTF-8 bytes to the console fd as the characters they stand for,
// a line feed as carriage return and line feed, never part of a character;
// returns how many bytes it wrote, or -1 with errno set. (A POSIX terminal
// takes the bytes as they are.)
ssize_t write_console(int fd, const char* bytes, std::size_t size);
