// How a stream shows the texts, so that its reader sees Chinese: one small
// file per platform answers it (console_posix.cpp, console_windows.cpp,
// console_wasi.cpp), beside the key wait.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "texts.h"

// How a stream takes the texts: GBK bytes (a file, a pipe, a GBK terminal)
// or UTF-8 (any other screen); a Windows console is given the characters
// that the UTF-8 form stands for, as UTF-16, through the console's own
// writer.
struct stream_form {
    text_form form = text_form::gbk;
    bool console = false;
};

// How fd takes the texts: a screen (a terminal, a console) in the character
// set it shows, a file or a pipe the GBK bytes.
stream_form form_of(int fd);

// Writes UTF-8 bytes to the console fd as the characters they stand for,
// a line feed as carriage return and line feed, never part of a character;
// returns how many bytes it wrote, or -1 with errno set. (A POSIX terminal
// takes the bytes as they are.)
ssize_t write_console(int fd, const char* bytes, std::size_t size);
