#include "text_in.h"

#include <cassert>
#include <cerrno>
#include <cstring>

#include "platform.h"
#include "system.h"
#include "text_out.h"

namespace {

constexpr std::size_t buffer_capacity = 64 * 1024;

// The buffer holds cap bytes of input and one more behind them: a NUL right
// after the last byte read, so that a scan stops there without checking
// where the bytes end.
constexpr std::size_t padding = 1;

// A buffer for cap bytes of input; in.data is null when there is no memory.
void allocate(text_in& in, std::size_t cap) {
    in.data = static_cast<char*>(sys.malloc(cap + padding));
    if (in.data != nullptr) {
        in.cap = cap;
        in.data[0] = '\0';  // behind the bytes read so far: none
        in.data[cap] = '\0';
    }
}

}  // namespace

text_in in_from_fd(int fd) {
    text_in in{};
    allocate(in, buffer_capacity);
    in.fd = fd;
    in.at_eof = in.data == nullptr;
    return in;
}

text_in in_from_memory(const char* bytes, std::size_t size) {
    text_in in{};
    allocate(in, size);
    if (in.data != nullptr) {
        std::memcpy(in.data, bytes, size);
        in.end = size;
    }
    in.fd = -1;
    in.at_eof = true;
    return in;
}

void release(text_in& in) {
    sys.free(in.data);
    in = text_in{};
}

bool fill(text_in& in) {
    if (in.at_eof) {
        return false;
    }
    if (in.pos > 0) {
        std::memmove(in.data, in.data + in.pos, in.end - in.pos);
        in.end -= in.pos;
        in.pos = 0;
        in.data[in.end] = '\0';
    }
    assert(in.end < in.cap);  // whoever wants more leaves a few bytes at most
    if (in.tied != nullptr) {
        flush(*in.tied);
    }
    for (;;) {
        const std::size_t want = in.cap - in.end;
        const ssize_t got = sys.read(in.fd, in.data + in.end, want);
        if (got > 0) {
            in.end += static_cast<std::size_t>(got);
            in.data[in.end] = '\0';
            return true;
        }
        if (got == 0) {
            in.at_eof = true;
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(in.fd, false)) {
            // Standard input was left non-blocking by whoever shares it:
            // nothing had come yet, which is not the end of the input. (A
            // wait that fails ends the input as a read that fails would.)
            continue;
        }
        // The system refuses: the input ends here, and the error is kept
        // for the program to tell.
        in.at_eof = true;
        in.error = errno;
        return false;
    }
}

bool skip_space_slow(text_in& in) {
    while (fill(in)) {
        const char* p = in.data + in.pos;
        while (is_space(*p)) {
            ++p;
        }
        in.pos = static_cast<std::size_t>(p - in.data);
        if (in.pos < in.end) {
            return true;
        }
    }
    return false;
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

void drop_byte(text_in& in) {
    if (in.pos < in.end || fill(in)) {
        ++in.pos;
    }
}
