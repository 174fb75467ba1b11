// The console wait on POSIX systems: one key read from the controlling
// terminal in raw mode.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "console.h"

namespace {

// The controlling terminal, opened on first use and kept until the process ends.
int terminal_fd = -2;  // -2: not yet opened; -1: there is none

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
    std::size_t length = 2;
    if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
    }
    for (std::size_t i = 1; i < n && i < length; ++i) {
        if ((bytes[i] & 0xc0) != 0x80) {
            return false;  // not UTF-8 after all: a GBK pair
        }
    }
    return n < length;
}

// Reads one key's bytes; false when the terminal cannot be read.
bool read_key(int fd) {
    unsigned char bytes[64];
    std::size_t n = 0;
    do {
        const auto got = ::read(fd, bytes + n, sizeof bytes - n);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return n > 0;
        }
        n += static_cast<std::size_t>(got);
        if (!key_incomplete(bytes, n) || n == sizeof bytes) {
            break;
        }
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, key_tail_ms) <= 0) {
            break;
        }
    } while (true);
    return true;
}

}  // namespace

void wait_for_key() {
    if (terminal_fd == -2) {
        terminal_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    if (terminal_fd < 0) {
        return;
    }
    termios saved{};
    if (::tcgetattr(terminal_fd, &saved) != 0) {
        return;
    }
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(terminal_fd, TCSANOW, &raw) != 0) {
        return;
    }
    if (read_key(terminal_fd)) {
        // Whatever else of that key came already must not reach the shell.
        ::tcflush(terminal_fd, TCIFLUSH);
    }
    ::tcsetattr(terminal_fd, TCSANOW, &saved);
}
