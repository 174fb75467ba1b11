#include "text_out.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform.h"
#include "system.h"

namespace {

constexpr std::size_t buffer_capacity = 64 * 1024;

// Writes n bytes, however many writes that takes; after a write that fails
// nothing more is written, and the error is kept for the program to tell.
// A write that is interrupted is tried again; one that would block (the
// stream was left non-blocking and its reader is slower) waits until the
// stream can take more.
void write_all(text_out& out, const char* p, std::size_t n) {
    while (n > 0 && out.error == 0) {
        const std::size_t chunk = n < (1u << 30) ? n : (1u << 30);
        const ssize_t done =
            out.stream.write != nullptr ? out.stream.write(out.fd, p, chunk) : sys.write(out.fd, p, chunk);
        if (done > 0) {
            p += done;
            n -= static_cast<std::size_t>(done);
        } else if (done < 0 && errno == EINTR) {
            continue;
        } else if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(out.fd, true)) {
            continue;
        } else {
            // (A write that writes nothing and gives no error counts as an
            // I/O error.)
            out.error = done < 0 && errno != 0 ? errno : EIO;
        }
    }
}

// Room for n more bytes in memory mode; false when it cannot be had.
bool grow(text_out& out, std::size_t n) {
    std::size_t cap = out.cap > 0 ? out.cap : 4096;
    while (cap - out.len < n) {
        cap *= 2;
    }
    auto* grown = static_cast<char*>(sys.realloc(out.data, cap));
    if (grown == nullptr) {
        return false;
    }
    out.data = grown;
    out.cap = cap;
    return true;
}

}  // namespace

text_out out_to_fd(int fd, stream_info stream) {
    text_out out{};
    out.data = static_cast<char*>(sys.malloc(buffer_capacity));
    out.cap = out.data != nullptr ? buffer_capacity : 0;
    out.fd = fd;
    out.stream = stream;
    return out;
}

text_out out_through(char* buffer, std::size_t size, int fd, stream_info stream) {
    text_out out{};
    out.data = buffer;
    out.cap = size;
    out.fd = fd;
    out.stream = stream;
    return out;
}

text_out out_to_memory(text_encoding encoding) {
    text_out out{};
    out.fd = -1;
    out.stream.encoding = encoding;
    return out;
}

void release(text_out& out) {
    sys.free(out.data);
    out = text_out{};
}

// put() when the text does not fit behind what the buffer holds. What the
// buffer holds ends where a text ends, so a write never splits a character.
void put_slow(text_out& out, std::string_view text) {
    if (out.fd < 0) {
        if (!grow(out, text.size())) {
            return;  // no memory: the text is dropped
        }
    } else {
        flush(out);
        if (out.cap < text.size()) {
            write_all(out, text.data(), text.size());
            return;
        }
    }
    std::memcpy(out.data + out.len, text.data(), text.size());
    out.len += text.size();
}

void put_int(text_out& out, std::int32_t k) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, k).ptr;
    put(out, {digits, static_cast<std::size_t>(end - digits)});
}

std::size_t print_double(char* text, double v) {
    std::string_view special;
    if (std::isnan(v)) {
        special = std::signbit(v) ? "-nan" : "nan";
    } else if (std::isinf(v)) {
        special = v < 0 ? "-inf" : "inf";
    } else {
        return static_cast<std::size_t>(std::to_chars(text, text + printed_most, v, std::chars_format::fixed, 6).ptr -
                                        text);
    }
    std::memcpy(text, special.data(), special.size());
    return special.size();
}

void put_double(text_out& out, double v) {
    char text[printed_most];
    put(out, {text, print_double(text, v)});
}

void flush(text_out& out) {
    if (out.fd >= 0) {
        write_all(out, out.data, out.len);
        out.len = 0;
    }
}
