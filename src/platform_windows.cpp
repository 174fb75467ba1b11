// The platform on Windows: the key wait, one key press read from the
// console input device with its mode set to 0 for the wait, and the screen,
// which is given the texts as UTF-16 whatever the console's code page.

#include <float.h>
#include <io.h>

#include <algorithm>
#include <cerrno>

#include "key_rule_windows.h"
#include "platform.h"
#include "system.h"
#include "utf8.h"

namespace {

// The console input device, opened when the wait begins and held until the
// process ends (the program waits once), and its mode before the wait.
HANDLE console_in = INVALID_HANDLE_VALUE;
DWORD saved_mode = 0;

// During the wait only: Ctrl+Break, the console's closing, logging off or
// shutting down end the program by Windows' default handling, which would
// leave the console in mode 0 (no echo, no line input) for whatever runs
// next in it. The saved mode goes back first; the default handling follows.
// (Windows runs this on a thread of its own.)
BOOL WINAPI put_mode_back(DWORD) {
    sys.SetConsoleMode(console_in, saved_mode);
    return FALSE;
}

}  // namespace

// When the system refuses any step (there is no console, its mode cannot be
// read or set, or it cannot be read) the wait ends at once, with the
// console's mode as it was; when it refuses the handler, the wait goes on
// without it.
void wait_for_key() {
    console_in = sys.CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (console_in == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD saved = 0;
    if (!sys.GetConsoleMode(console_in, &saved)) {
        return;
    }
    saved_mode = saved;
    const bool handled = sys.SetConsoleCtrlHandler(put_mode_back, TRUE) != FALSE;
    if (sys.SetConsoleMode(console_in, 0)) {
        for (;;) {
            INPUT_RECORD event{};
            DWORD count = 0;
            if (!sys.ReadConsoleInputA(console_in, &event, 1, &count) || count == 0) {
                break;
            }
            if (event.EventType == KEY_EVENT && key_ends_wait(event.Event.KeyEvent)) {
                break;
            }
        }
        sys.SetConsoleMode(console_in, saved);
    }
    if (handled) {
        sys.SetConsoleCtrlHandler(put_mode_back, FALSE);
    }
}

namespace {

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(sys.get_osfhandle(fd)); }

}  // namespace

namespace {

// Writes units to the console whole: it may take fewer than it is given,
// and the rest follows at once, so that no character is left split.
bool write_units(HANDLE console, const wchar_t* units, DWORD count) {
    for (DWORD done = 0; done < count;) {
        DWORD written = 0;
        if (!sys.WriteConsoleW(console, units + done, count - done, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// The console's writer. The bytes are the program's own texts and numbers:
// whole characters of valid UTF-8, which the system turns into UTF-16 a
// piece at a time (up to a line feed, which goes as CR LF, or up to a
// bound). Returns the bytes of the pieces written whole.
ssize_t write_console(int fd, const char* bytes, std::size_t size) {
    constexpr std::size_t most_bytes = 1024;  // UTF-16 takes no more units than UTF-8 takes bytes
    const HANDLE console = handle_of(fd);
    std::size_t done = 0;
    while (done < size) {
        std::size_t end = done + 1;
        bool written = false;
        if (bytes[done] == '\n') {
            written = write_units(console, L"\r\n", 2);  // as text mode writes a line end
        } else {
            end = done;
            while (end < size && bytes[end] != '\n') {
                const std::size_t length =
                    std::max<std::size_t>(utf8_length(static_cast<unsigned char>(bytes[end])), 1);
                if (end + length > size || end + length - done > most_bytes) {
                    break;
                }
                end += length;
            }
            if (end == done) {
                end = size;  // part of a character, cut off (never written): the system marks it
            }
            wchar_t units[most_bytes];
            const int count = sys.MultiByteToWideChar(CP_UTF8, 0, bytes + done, static_cast<int>(end - done), units,
                                                      static_cast<int>(most_bytes));
            written = count > 0 && write_units(console, units, static_cast<DWORD>(count));
        }
        if (!written) {
            if (done > 0) {
                return static_cast<ssize_t>(done);  // what was written; the next write fails
            }
            errno = EIO;
            return -1;
        }
        done = end;
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

// A console, whatever its code page (936, 437, 65001 ...), shows the texts
// when it is given them as UTF-16, by the console's writer. Anything else (a
// file, a pipe, NUL, a terminal emulator that hands the program a pipe) gets
// the GBK bytes; a character device (NUL) counts as a screen all the same.
stream_info stream_info_of(int fd) {
    DWORD mode = 0;
    const HANDLE handle = handle_of(fd);
    if (handle != INVALID_HANDLE_VALUE && sys.GetConsoleMode(handle, &mode)) {
        return {text_encoding::utf8, true, write_console};
    }
    struct stat status {};
    return {text_encoding::gbk, sys.fstat(fd, &status) == 0 && (status.st_mode & S_IFMT) == S_IFCHR};
}

// Our arithmetic is SSE2; library code built for plain i686 may still use
// the x87 unit. It is set to round to double precision too, not to 64-bit
// extended.
void platform_start() {
#if defined(__i386__)
    _controlfp(_PC_53, _MCW_PC);
#endif
}

// (The C runtime's descriptors never say "would block".)
bool wait_until_ready(int, bool) { return false; }
