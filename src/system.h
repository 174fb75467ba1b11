// Every call the program makes to the system that can fail goes through this
// table, one per platform. The entries are the real calls; a test puts its
// own in their place to make any one of them fail, and puts the real ones
// back from real_system_calls afterwards.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__wasi__)
// WebAssembly (WASI): standard input and output, memory, and the page's key
// wait; no terminal, signals or poll.
#else
#include <poll.h>
#include <signal.h>
#include <termios.h>
#endif

struct system_calls {
    // Standard input and output (and the terminal, on POSIX systems). On
    // Windows these are the C runtime's, in text mode.
    ssize_t (*read)(int fd, void* buffer, std::size_t size);
    ssize_t (*write)(int fd, const void* buffer, std::size_t size);
    int (*fstat)(int fd, struct stat* status);

    // Memory.
    void* (*malloc)(std::size_t size);
    void* (*realloc)(void* block, std::size_t size);
    void (*free)(void* block);

#if defined(_WIN32)
    // The console: the key wait (and GetConsoleMode whether a stream is one).
    decltype(&::CreateFileA) CreateFileA;
    decltype(&::GetConsoleMode) GetConsoleMode;
    decltype(&::SetConsoleMode) SetConsoleMode;
    decltype(&::ReadConsoleInputA) ReadConsoleInputA;
    decltype(&::SetConsoleCtrlHandler) SetConsoleCtrlHandler;
    // The console as a screen: the texts as UTF-16.
    decltype(&::MultiByteToWideChar) MultiByteToWideChar;
    decltype(&::WriteConsoleW) WriteConsoleW;
#elif defined(__wasi__)
    // The key wait: one key press at the page's terminal (at once where
    // there is none).
    void (*wait_key)();
#else
    int (*poll)(pollfd* fds, nfds_t count, int timeout_ms);

    // The terminal and the signals of the key wait.
    int (*open)(const char* path, int flags);
    int (*tcgetattr)(int fd, termios* mode);
    int (*tcsetattr)(int fd, int when, const termios* mode);
    int (*tcflush)(int fd, int queue);
    pid_t (*tcgetpgrp)(int fd);
    int (*sigaction)(int signal, const struct sigaction* action, struct sigaction* previous);
    int (*raise)(int signal);
    // The user's locale, for the character set a terminal shows.
    char* (*setlocale)(int category, const char* locale);

    // The value block's address space and its pages (Linux), and the size
    // of a page.
    long (*sysconf)(int name);
    void* (*mmap)(void* address, std::size_t length, int protection, int flags, int fd, off_t offset);
    int (*munmap)(void* address, std::size_t length);
    int (*madvise)(void* address, std::size_t length, int advice);
#endif
};

extern const system_calls real_system_calls;
extern system_calls sys;
