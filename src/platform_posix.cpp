// The platform on POSIX systems: the key wait, one key read from the
// controlling terminal in raw mode; the character set a terminal shows;
// waiting for a descriptor left non-blocking.
//
// While the terminal is in raw mode, signals that end the program put the
// saved mode back first and then end it by the same signal, so that the
// user's terminal is never left raw; signals that stop it put the saved mode
// back for the time it is stopped, and raw mode is set again when it
// continues. Outside the wait no handler is installed.

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstddef>
#include <cstring>

#include "platform.h"
#include "system.h"
#include "utf8.h"

namespace {

// The controlling terminal, opened when the wait begins and kept until the
// process ends (the program waits once).
int terminal_fd = -1;

// The terminal's mode before the wait, and the raw mode of the wait.
termios saved_mode;
termios raw_mode;

// Set while the wait wants raw mode: from just before it sets raw mode until
// just before it puts the saved mode back.
volatile sig_atomic_t waiting = 0;

// The handlers do only async-signal-safe work: tcsetattr, tcgetpgrp,
// getpgrp, raise, sigaction.

// A signal whose default action ends the program: the saved mode back, then
// the program ends by that signal (its action was reset to the default on
// entry, and it is not blocked).
void end_by_signal(int signal) {
    sys.tcsetattr(terminal_fd, TCSANOW, &saved_mode);
    sys.raise(signal);
}

void stop_by_signal(int signal);

// Continuing sets raw mode again, in the foreground: a stop may have come
// before the read began, which then would not be interrupted. (In the
// background the read stops the program again, until it is in the
// foreground.) A read that it interrupts sets raw mode again too.
void on_continue(int) {
    const int saved_errno = errno;
    if (waiting != 0 && sys.tcgetpgrp(terminal_fd) == sys.getpgrp()) {
        sys.tcsetattr(terminal_fd, TCSANOW, &raw_mode);
    }
    errno = saved_errno;
}

struct handled_signal {
    int signal;
    void (*handler)(int);
};

// Signals sent from outside (the terminal sends none while it is raw): by
// kill, timeout or a closing terminal; SIGALRM too, as a pending alarm
// outlives exec.
constexpr handled_signal handled[] = {
    {SIGTERM, end_by_signal}, {SIGHUP, end_by_signal},   {SIGINT, end_by_signal},   {SIGQUIT, end_by_signal},
    {SIGALRM, end_by_signal}, {SIGTSTP, stop_by_signal}, {SIGTTIN, stop_by_signal}, {SIGCONT, on_continue},
};
constexpr std::size_t handled_count = sizeof handled / sizeof handled[0];

// The actions in place before the wait, given back after it.
struct sigaction previous[handled_count];
bool installed[handled_count];

// The action for a handler. It runs with the other handled signals blocked,
// and SIGTTOU, so that the mode can be put back even from the background.
// The ending and stopping handlers are reset to the default on entry and do
// not block their own signal, so that raise() takes its default action at
// once. Without SA_RESTART a read that a handler interrupts returns, and the
// wait sets raw mode again.
struct sigaction action_for(const handled_signal& h) {
    struct sigaction action {};
    action.sa_handler = h.handler;
    sigemptyset(&action.sa_mask);
    for (const handled_signal& other : handled) {
        if (other.signal != h.signal) {
            sigaddset(&action.sa_mask, other.signal);
        }
    }
    sigaddset(&action.sa_mask, SIGTTOU);
    action.sa_flags = h.handler == on_continue ? 0 : static_cast<int>(SA_RESETHAND | SA_NODEFER);
    return action;
}

// A signal whose default action stops the program: the saved mode back for
// the time it is stopped; when it continues, the handler is put in place
// again, and continuing sets raw mode again (on_continue runs next).
void stop_by_signal(int signal) {
    const int saved_errno = errno;
    sys.tcsetattr(terminal_fd, TCSANOW, &saved_mode);
    sys.raise(signal);  // stopped here until continued
    const struct sigaction action = action_for({signal, stop_by_signal});
    sys.sigaction(signal, &action, nullptr);
    errno = saved_errno;
}

void remove_handlers() {
    for (std::size_t i = 0; i < handled_count; ++i) {
        if (installed[i]) {
            sys.sigaction(handled[i].signal, &previous[i], nullptr);
            installed[i] = false;
        }
    }
}

// A signal that was ignored when the program started stays ignored. When
// the system refuses any of the handlers, the wait goes on without them.
void install_handlers() {
    for (std::size_t i = 0; i < handled_count; ++i) {
        if (sys.sigaction(handled[i].signal, nullptr, &previous[i]) != 0) {
            remove_handlers();
            return;
        }
        if (previous[i].sa_handler != SIG_IGN) {
            const struct sigaction action = action_for(handled[i]);
            if (sys.sigaction(handled[i].signal, &action, nullptr) != 0) {
                remove_handlers();
                return;
            }
            installed[i] = true;
        }
    }
}

// Sets the terminal's mode, again when a signal interrupts it (a background
// job stops at this point until it is brought to the foreground).
bool set_mode(const termios& mode) {
    int result;
    do {
        result = sys.tcsetattr(terminal_fd, TCSANOW, &mode);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// How long the rest of one key may lag behind its first byte.
constexpr int key_tail_ms = 100;

// Whether bytes[0, n) can be only the start of one key: an escape sequence
// (ESC, ESC [ ... final byte, ESC O x) or a UTF-8 or GBK character.
bool key_incomplete(const unsigned char* bytes, std::size_t n) {
    const unsigned char first = bytes[0];
    if (first == 0x1b) {
        if (n == 1) {
            return true;  // the Escape key alone, or a sequence still arriving
        }
        if (bytes[1] == '[') {
            // Parameters and intermediates (0x20 to 0x3f) until a final byte.
            for (std::size_t i = 2; i < n; ++i) {
                if (bytes[i] >= 0x40 && bytes[i] <= 0x7e) {
                    return false;
                }
            }
            return true;
        }
        if (bytes[1] == 'O') {
            return n < 3;
        }
        return false;  // Alt with a key: ESC and that key
    }
    if (first < 0x80) {
        return false;
    }
    if (n == 1) {
        return true;  // every UTF-8 or GBK character beyond ASCII has two bytes or more
    }
    // (A byte that cannot begin UTF-8 begins a GBK pair.)
    const std::size_t length = std::max<std::size_t>(utf8_length(first), 2);
    for (std::size_t i = 1; i < n && i < length; ++i) {
        if ((bytes[i] & 0xc0) != 0x80) {
            return false;  // not UTF-8 after all: a GBK pair
        }
    }
    return n < length;
}

// Reads one key's bytes; false when the terminal cannot be read. A read that
// a signal interrupts (the program was stopped and continued) sets raw mode
// again and goes on.
bool read_key(int fd) {
    unsigned char bytes[64];
    std::size_t n = 0;
    do {
        const ssize_t got = sys.read(fd, bytes + n, sizeof bytes - n);
        if (got < 0 && errno == EINTR) {
            if (!set_mode(raw_mode)) {
                return false;
            }
            continue;
        }
        if (got <= 0) {
            return n > 0;
        }
        n += static_cast<std::size_t>(got);
        if (!key_incomplete(bytes, n) || n == sizeof bytes) {
            break;
        }
        pollfd rest{fd, POLLIN, 0};
        if (sys.poll(&rest, 1, key_tail_ms) <= 0) {
            break;
        }
    } while (true);
    return true;
}

}  // namespace

// When the system refuses any step (there is no terminal, its mode cannot
// be read or set, or it cannot be read) the wait ends at once, with the
// terminal's mode as it was.
void wait_for_key() {
    terminal_fd = sys.open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal_fd < 0) {
        return;
    }
    if (sys.tcgetattr(terminal_fd, &saved_mode) != 0) {
        return;
    }
    raw_mode = saved_mode;
    raw_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw_mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    raw_mode.c_cc[VMIN] = 1;
    raw_mode.c_cc[VTIME] = 0;
    install_handlers();
    waiting = 1;
    if (set_mode(raw_mode)) {
        if (read_key(terminal_fd)) {
            // Whatever else of that key came already must not reach the shell.
            sys.tcflush(terminal_fd, TCIFLUSH);
        }
        waiting = 0;
        set_mode(saved_mode);
    }
    waiting = 0;
    remove_handlers();
}

namespace {

// Whether a character set named so is GBK or one it belongs to (GB2312's
// characters are GBK's; GBK's texts are valid GB18030), as glibc, the BSDs
// and macOS name them: upper or lower case, with or without '-' or '_'.
bool is_gbk_family(const char* codeset) {
    char name[16];
    std::size_t n = 0;
    for (const char* c = codeset; *c != '\0' && n < sizeof name - 1; ++c) {
        if (*c != '-' && *c != '_') {
            name[n++] = *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
        }
    }
    name[n] = '\0';
    for (const char* gbk : {"GBK", "GB2312", "GB18030", "EUCCN", "CP936"}) {
        if (std::strcmp(name, gbk) == 0) {
            return true;
        }
    }
    return false;
}

// Whether the user's locale names a GBK character set: read once, as the
// program starts.
bool locale_is_gbk = false;

}  // namespace

// The user's locale (LC_ALL, LC_CTYPE, LANG), for the character set a
// terminal shows; the program's LC_CTYPE is the user's from then on.
void platform_start() {
    const char* codeset = sys.setlocale(LC_CTYPE, "") != nullptr ? sys.nl_langinfo(CODESET) : nullptr;
    locale_is_gbk = codeset != nullptr && is_gbk_family(codeset);
}

// A terminal shows the character set that the user's locale names: GBK
// bytes at a GBK (GB2312, GB18030) terminal, UTF-8 at any other (a terminal
// that is neither cannot show Chinese anyway, and terminals under the C
// locale are UTF-8 in practice). Anything that is not a terminal gets the
// GBK bytes. A character device (a terminal, /dev/null) is a screen.
stream_info stream_info_of(int fd) {
    struct stat status {};
    if (sys.fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) {
        return {};  // a file, a pipe, or what cannot be told: the GBK bytes
    }
    termios mode{};
    const bool terminal = sys.tcgetattr(fd, &mode) == 0;
    return {terminal && !locale_is_gbk ? text_encoding::utf8 : text_encoding::gbk, true};
}

bool wait_until_ready(int fd, bool for_writing) {
    pollfd ready{fd, static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
    return sys.poll(&ready, 1, -1) >= 0 || errno == EINTR;
}
