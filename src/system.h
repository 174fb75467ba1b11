// Every call the program makes to the system that can fail goes through this
// table, one per platform. The entries are the real calls; a test puts its
// own in their place to make any one of them fail, and puts the real ones
// back from real_system_calls afterwards.
//
// The calls are named once, in the lists below: each X(name, type, real,
// failed) gives the table's field `name` of pointer type `type`, the real
// call that system.cpp puts there (the system's own, or one of the few
// adapters below, which system_posix.cpp and system_windows.cpp define),
// and what the call returns when it fails (the refusal test returns that,
// with errno set).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdlib>
#include <type_traits>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#elif defined(__wasi__)
// WebAssembly (WASI): standard input and output, memory, and the page's key
// wait; no terminal, signals or poll.
#include <unistd.h>
#else
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#endif

// The calls that the table cannot take as the system gives them: the
// descriptors' reads and writes in the table's types (on Windows the C
// runtime's, in text mode), a descriptor's status, and open without its
// optional third argument.
namespace adapted {
ssize_t read_fd(int fd, void* buffer, std::size_t size);
ssize_t write_fd(int fd, const void* buffer, std::size_t size);
int status_of(int fd, struct stat* status);
#if !defined(_WIN32) && !defined(__wasi__)
int open_path(const char* path, int flags);
#endif
}  // namespace adapted

#if defined(__wasi__)
// Waits for one key press at the page; returns at once where there is none
// (an import of the program's own, which the page serves).
extern "C" [[clang::import_module("typea"), clang::import_name("wait_key")]] void typea_wait_key();
#endif

// Standard input and output (and the terminal, on POSIX systems; on Windows
// the C runtime's descriptors, in text mode), and memory.
#define TYPEA_EVERY_PLATFORMS_CALLS(X)                                                         \
    X(read, ssize_t (*)(int fd, void* buffer, std::size_t size), adapted::read_fd, -1)         \
    X(write, ssize_t (*)(int fd, const void* buffer, std::size_t size), adapted::write_fd, -1) \
    X(fstat, int (*)(int fd, struct stat* status), adapted::status_of, -1)                     \
    X(malloc, void* (*)(std::size_t size), std::malloc, nullptr)                               \
    X(realloc, void* (*)(void* block, std::size_t size), std::realloc, nullptr)                \
    X(free, void (*)(void* block), std::free, )

#if defined(_WIN32)
// The console: the key wait (and GetConsoleMode whether a stream is one), a
// descriptor's handle, and the console as a screen, the texts as UTF-16.
#define TYPEA_PLATFORMS_CALLS(X)                                                                 \
    X(CreateFileA, decltype(&::CreateFileA), ::CreateFileA, INVALID_HANDLE_VALUE)                \
    X(GetConsoleMode, decltype(&::GetConsoleMode), ::GetConsoleMode, FALSE)                      \
    X(SetConsoleMode, decltype(&::SetConsoleMode), ::SetConsoleMode, FALSE)                      \
    X(ReadConsoleInputA, decltype(&::ReadConsoleInputA), ::ReadConsoleInputA, FALSE)             \
    X(SetConsoleCtrlHandler, decltype(&::SetConsoleCtrlHandler), ::SetConsoleCtrlHandler, FALSE) \
    X(get_osfhandle, intptr_t (*)(int fd), ::_get_osfhandle, -1)                                 \
    X(MultiByteToWideChar, decltype(&::MultiByteToWideChar), ::MultiByteToWideChar, 0)           \
    X(WriteConsoleW, decltype(&::WriteConsoleW), ::WriteConsoleW, FALSE)
#elif defined(__wasi__)
// The key wait: one key press at the page (at once where there is none).
#define TYPEA_PLATFORMS_CALLS(X) X(wait_key, void (*)(), typea_wait_key, )
#else
// Waiting for a descriptor; the terminal and the signals of the key wait;
// the user's locale, for the character set a terminal shows; the value
// block's address space and its pages (Linux), and the size of a page.
#define TYPEA_PLATFORMS_CALLS(X)                                                                                   \
    X(poll, int (*)(pollfd * fds, nfds_t count, int timeout_ms), ::poll, -1)                                       \
    X(open, int (*)(const char* path, int flags), adapted::open_path, -1)                                          \
    X(tcgetattr, int (*)(int fd, termios* mode), ::tcgetattr, -1)                                                  \
    X(tcsetattr, int (*)(int fd, int when, const termios* mode), ::tcsetattr, -1)                                  \
    X(tcflush, int (*)(int fd, int queue), ::tcflush, -1)                                                          \
    X(tcgetpgrp, pid_t (*)(int fd), ::tcgetpgrp, -1)                                                               \
    X(getpgrp, pid_t (*)(), ::getpgrp, -1)                                                                         \
    X(sigaction, int (*)(int signal, const struct sigaction* action, struct sigaction* previous), ::sigaction, -1) \
    X(raise, int (*)(int signal), ::raise, -1)                                                                     \
    X(setlocale, char* (*)(int category, const char* locale), std::setlocale, nullptr)                             \
    X(nl_langinfo, char* (*)(nl_item item), ::nl_langinfo, nullptr)                                                \
    X(sysconf, long (*)(int name), ::sysconf, -1)                                                                  \
    X(mmap, void* (*)(void* address, std::size_t length, int protection, int flags, int fd, off_t offset), ::mmap, \
      MAP_FAILED)                                                                                                  \
    X(munmap, int (*)(void* address, std::size_t length), ::munmap, -1)                                            \
    X(madvise, int (*)(void* address, std::size_t length, int advice), ::madvise, -1)
#endif

// Every call, in the order of the table.
#define TYPEA_SYSTEM_CALLS(X) TYPEA_EVERY_PLATFORMS_CALLS(X) TYPEA_PLATFORMS_CALLS(X)

struct system_calls {
#define TYPEA_FIELD(name, type, real, failed) std::type_identity_t<type> name;
    TYPEA_SYSTEM_CALLS(TYPEA_FIELD)
#undef TYPEA_FIELD
};

extern const system_calls real_system_calls;
extern system_calls sys;
