// The platform on Windows: the key wait, one key press read from the
// console input device with its mode set to 0 for the wait, and the screen,
// which is given the texts as UTF-16 whatever the console's code page.

#include <float.h>
#include <io.h>

#include <cerrno>

#include "key_rule_windows.h"
#include "platform.h"
#include "system.h"

namespace {

bool is_function_key(WORD key) { return key >= VK_F1 && key <= VK_F12; }

bool is_navigation_key(WORD key) {
    switch (key) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_INSERT:
        case VK_DELETE:
            return true;
        default:
            return false;
    }
}

bool is_modifier_or_lock(WORD key) {
    switch (key) {
        case VK_SHIFT:
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_CONTROL:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_MENU:
        case VK_LMENU:
        case VK_RMENU:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
            return true;
        default:
            return false;
    }
}

// A key of the numeric keypad: its digits, or (Num Lock off) its navigation
// keys, which unlike the separate ones do not carry ENHANCED_KEY.
bool is_keypad_key(const KEY_EVENT_RECORD& key) {
    const WORD code = key.wVirtualKeyCode;
    if (code >= VK_NUMPAD0 && code <= VK_NUMPAD9) {
        return true;
    }
    return (is_navigation_key(code) || code == VK_CLEAR) && (key.dwControlKeyState & ENHANCED_KEY) == 0;
}

}  // namespace

bool key_ends_wait(const KEY_EVENT_RECORD& key) {
    if (!key.bKeyDown || is_modifier_or_lock(key.wVirtualKeyCode)) {
        return false;
    }
    if (key.uChar.AsciiChar != 0) {
        return true;
    }
    const WORD code = key.wVirtualKeyCode;
    if (is_function_key(code)) {
        return true;
    }
    if ((key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0) {
        return !is_keypad_key(key);  // Alt with keypad keys types a character code
    }
    return is_navigation_key(code);
}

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

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// The length of the UTF-8 sequence that begins with lead; 0 for a byte that
// cannot begin one.
std::size_t sequence_length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xc2 ? 0 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf5 ? 4 : 0;
}

}  // namespace

// A console, whatever its code page (936, 437, 65001 ...), shows the texts
// when it is given them as UTF-16. Anything else (a file, a pipe, NUL, a
// terminal emulator that hands the program a pipe) gets the GBK bytes.
stream_form form_of(int fd) {
    DWORD mode = 0;
    const HANDLE handle = handle_of(fd);
    if (handle == INVALID_HANDLE_VALUE || !sys.GetConsoleMode(handle, &mode)) {
        return {text_form::gbk, false};
    }
    return {text_form::utf8, true};
}

// The bytes are the program's own texts and numbers, whole characters of
// valid UTF-8; a byte that is not (never written) stands for U+FFFD.
ssize_t write_console(int fd, const char* bytes, std::size_t size) {
    constexpr std::size_t most_units = 1024;
    wchar_t units[most_units];
    std::size_t after[most_units];  // the whole characters' bytes in units [0, k]
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < size && n + 2 <= most_units) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = sequence_length(lead);
        char32_t c = 0xfffd;
        if (length == 0) {
            length = 1;
        } else if (i + length > size) {
            if (n > 0) {
                break;  // the rest of that character comes with the next write
            }
            length = size - i;
        } else {
            c = length == 1 ? lead : lead & (0x7f >> length);
            for (std::size_t k = 1; k < length; ++k) {
                c = c << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3f);
            }
        }
        i += length;
        if (c == '\n') {
            units[n] = L'\r';  // as text mode writes a line end
            after[n++] = i - length;
            units[n] = L'\n';
        } else if (c >= 0x10000) {
            c -= 0x10000;
            units[n] = static_cast<wchar_t>(0xd800 + (c >> 10));
            after[n++] = i - length;
            units[n] = static_cast<wchar_t>(0xdc00 + (c & 0x3ff));
        } else {
            units[n] = static_cast<wchar_t>(c);
        }
        after[n++] = i;
    }
    // The console may take fewer units than it is given: the rest follows
    // at once, so that no character is left split.
    DWORD done = 0;
    while (done < n) {
        DWORD written = 0;
        if (!sys.WriteConsoleW(handle_of(fd), units + done, static_cast<DWORD>(n) - done, &written, nullptr) ||
            written == 0) {
            if (done > 0 && after[done - 1] > 0) {
                return static_cast<ssize_t>(after[done - 1]);  // what was written; the next write fails
            }
            errno = EIO;
            return -1;
        }
        done += written;
    }
    return static_cast<ssize_t>(i);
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

// The console shows the results as printed lines only.
void keep_results(std::int32_t, const double*, std::int32_t, double, double) {}
