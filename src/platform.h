// What differs from one platform to the next, one file each that implements
// all of it: platform_posix.cpp (Linux and other POSIX systems),
// platform_windows.cpp and platform_wasi.cpp (the WebAssembly build, run by
// the browser page), each with its system calls in system_*.cpp. The rest of
// the program is the same on every platform.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "text_encoding.h"

// Reads, once as the program starts, what the platform needs to know of its
// surroundings (on POSIX systems the user's locale, for the character set a
// terminal shows).
void platform_start();

// What a stream is, decided once by the platform for each stream: how it
// takes the texts, GBK bytes (a file, a pipe, a GBK terminal) or UTF-8 (any
// other screen); whether it is a screen (a terminal or another character
// device, a console, the page), where what is written must show before the
// program waits for input; and, where the platform has one for it, a
// writer of its own: a Windows console is given the characters that the
// UTF-8 form stands for, as UTF-16 (such a writer writes a line feed as
// carriage return and line feed and never part of a character, and returns
// how many bytes it wrote, or -1 with errno set).
struct stream_info {
    text_encoding encoding = text_encoding::gbk;
    bool screen = false;
    ssize_t (*write)(int fd, const char* bytes, std::size_t size) = nullptr;  // null: the system table's write
};

// What fd is: a screen in the character set it shows, or a file or a pipe,
// which gets the GBK bytes and is written when the buffer fills.
stream_info stream_info_of(int fd);

// After a read or a write on fd said it would block (the descriptor was left
// non-blocking by whoever shares it): waits until fd can be read, or written
// when for_writing; false, with errno set, when it cannot wait (where the
// platform has no such descriptors, it never can).
bool wait_until_ready(int fd, bool for_writing);

// Waits for one keystroke read from the console itself, not from standard
// input, without echoing it; returns at once when there is no console.
void wait_for_key();
