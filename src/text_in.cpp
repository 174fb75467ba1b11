#include "text_in.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "number_convert.h"
#include "report.h"
#include "system.h"
#include "text_out.h"
#include "texts.h"

namespace {

constexpr std::size_t first_capacity = 64 * 1024;

// The buffer holds cap bytes of input and one more behind them: a NUL right
// after the last byte read, so that a scan stops there without checking
// where the bytes end.
constexpr std::size_t padding = 1;

// Allocates (or grows) a buffer of cap bytes plus the padding, which it clears.
char* allocate(char* data, std::size_t cap) {
    auto* grown = static_cast<char*>(sys.realloc(data, cap + padding));
    if (grown != nullptr) {
        std::memset(grown + cap, 0, padding);
    }
    return grown;
}

// Space, or one of \t \n \v \f \r.
bool is_space(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') < 5; }

// What ends the input when the system refuses to read it: the user is told,
// and the dialogue goes on as at the end of the input.
void fail_reading(text_in& in, int error) {
    in.at_eof = true;
    in.error = error;
    report_failure(texts::read_failed, error);
}

// How a fill ended.
enum class fill_outcome {
    more,       // more bytes came
    end,        // nothing more will come
    no_memory,  // the buffer is full and cannot grow
};

// Reads more bytes behind the unconsumed ones, moving those to the front and
// growing the buffer when it is full.
fill_outcome fill_or_why_not(text_in& in) {
    if (in.at_eof) {
        return fill_outcome::end;
    }
    if (in.pos > 0) {
        std::memmove(in.data, in.data + in.pos, in.end - in.pos);
        in.end -= in.pos;
        in.pos = 0;
        in.data[in.end] = '\0';
    }
    if (in.end == in.cap) {
        std::size_t cap = in.cap * 2;
        auto* grown = allocate(in.data, cap);
        if (grown == nullptr) {
            return fill_outcome::no_memory;  // a number longer than the memory at hand
        }
        in.data = grown;
        in.cap = cap;
    }
    if (in.tied != nullptr) {
        flush(*in.tied);
    }
    for (;;) {
        const auto want = std::min<std::size_t>(in.cap - in.end, 1u << 30);
        const ssize_t got = sys.read(in.fd, in.data + in.end, want);
        if (got > 0) {
            in.end += static_cast<std::size_t>(got);
            in.data[in.end] = '\0';
            return fill_outcome::more;
        }
        if (got == 0) {
            in.at_eof = true;
            return fill_outcome::end;
        }
        if (errno == EINTR) {
            continue;
        }
#ifndef _WIN32
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Standard input was left non-blocking by whoever shares it:
            // nothing has come yet, which is not the end of the input.
            pollfd ready{in.fd, POLLIN, 0};
            if (sys.poll(&ready, 1, -1) < 0 && errno != EINTR) {
                fail_reading(in, errno);
                return fill_outcome::end;
            }
            continue;
        }
#endif
        fail_reading(in, errno);
        return fill_outcome::end;
    }
}

// fill where a full buffer is no reason to stop: skipping white space and
// dropping a line consume what they read.
bool fill(text_in& in) { return fill_or_why_not(in) == fill_outcome::more; }

// Skips white space; false when the input ends first.
bool skip_space(text_in& in) {
    for (;;) {
        if (in.pos < in.end) {
            const char* p = in.data + in.pos;
            while (is_space(*p)) {  // stops at the NUL behind the bytes at the latest
                ++p;
            }
            in.pos = static_cast<std::size_t>(p - in.data);
            if (in.pos < in.end) {
                return true;
            }
        }
        if (!fill(in)) {
            return false;
        }
    }
}

// Whether [p, e) holds only bytes that can be part of a number.
bool only_number_bytes(const char* p, const char* e) {
    for (; p < e; ++p) {
        if (!is_digit(*p) && *p != '.' && *p != 'e' && *p != 'E' && *p != '+' && *p != '-') {
            return false;
        }
    }
    return true;
}

// A scan's length when the number does not fit in the memory at hand.
constexpr std::size_t scan_no_memory = scan_more - 1;

// Runs scan over the unconsumed bytes, reading more until it can decide.
// When the number runs on to the last byte at hand, reading goes on until a
// byte comes that cannot be part of a number, or the input ends: only then
// is the scan run again, so that a long number is scanned once more in all,
// not once more after every read (which takes time in the square of its
// length). A scan's outcome does not depend on bytes after where it decides,
// so reading on changes nothing else.
template <typename Scan>
std::size_t scan_buffered(text_in& in, Scan scan) {
    for (;;) {
        const std::size_t n = scan(in.data + in.pos, in.data + in.end, in.at_eof);
        if (n != scan_more) {
            return n;
        }
        std::size_t scanned;
        fill_outcome more;
        do {
            scanned = in.end - in.pos;
            more = fill_or_why_not(in);
        } while (more == fill_outcome::more && only_number_bytes(in.data + in.pos + scanned, in.data + in.end));
        if (more == fill_outcome::no_memory) {
            return scan_no_memory;  // never a number cut short
        }
        // When nothing more comes, at_eof is set and the next scan decides.
    }
}

// scan_value where the value runs on to the last byte at hand: kept out of
// the value loop, which rarely needs it.
[[gnu::noinline]] parsed_number scan_value_buffered(text_in& in) {
    parsed_number n{};
    n.length = scan_buffered(in, [&](const char* p, const char* e, bool final) {
        n = scan_value(p, e, final);
        return n.length;
    });
    return n;
}

}  // namespace

text_in in_from_fd(int fd) {
    text_in in{};
    in.data = allocate(nullptr, first_capacity);
    in.cap = in.data != nullptr ? first_capacity : 0;
    if (in.data != nullptr) {
        in.data[0] = '\0';
    }
    in.fd = fd;
    in.at_eof = in.data == nullptr;
    return in;
}

text_in in_from_memory(const char* bytes, std::size_t size) {
    text_in in{};
    in.data = allocate(nullptr, size);
    if (in.data != nullptr) {
        std::memcpy(in.data, bytes, size);
        in.end = size;
        in.cap = size;
    }
    in.fd = -1;
    in.at_eof = true;
    return in;
}

void release(text_in& in) {
    sys.free(in.data);
    in = text_in{};
}

read_outcome read_count(text_in& in, std::int32_t& count) {
    if (!skip_space(in)) {
        return read_outcome::end;
    }
    const std::size_t n = scan_buffered(in, scan_count);
    if (n == scan_no_memory) {
        return read_outcome::no_memory;
    }
    if (n == 0) {
        return read_outcome::not_number;
    }
    const char* p = in.data + in.pos;
    const char* e = p + n;
    if (*p == '+') {
        ++p;
    }
    std::int32_t parsed = 0;
    if (std::from_chars(p, e, parsed).ec != std::errc{}) {
        return read_outcome::not_number;  // outside the 32-bit range
    }
    count = parsed;
    in.pos += n;
    return read_outcome::number;
}

read_outcome read_value(text_in& in, double& value) {
    if (!skip_space(in)) {
        return read_outcome::end;
    }
    parsed_number n = scan_value(in.data + in.pos, in.data + in.end, in.at_eof);
    if (n.length == scan_more) [[unlikely]] {
        n = scan_value_buffered(in);
        if (n.length == scan_no_memory) {
            return read_outcome::no_memory;
        }
    }
    if (n.length == 0) {
        return read_outcome::not_number;
    }
    value = to_double(in.data + in.pos, n);
    in.pos += n.length;
    return read_outcome::number;
}

void discard_line(text_in& in) {
    for (;;) {
        const auto* lf = static_cast<const char*>(std::memchr(in.data + in.pos, '\n', in.end - in.pos));
        if (lf != nullptr) {
            in.pos = static_cast<std::size_t>(lf - in.data) + 1;
            return;
        }
        in.pos = in.end;
        if (!fill(in)) {
            return;
        }
    }
}

void take_char(text_in& in) {
    if (in.pos < in.end || fill(in)) {
        ++in.pos;
    }
}
