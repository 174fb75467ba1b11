// Standard output (and the lines on standard error), written through one
// buffer, its texts in the form the stream takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform.h"
#include "text_forms.h"

struct text_out {
    char* data;  // bytes [0, len) are not yet written
    std::size_t len;
    std::size_t cap;
    int fd;     // -1: everything stays in data, which grows
    int error;  // the error of the write that failed (later output is dropped); 0: none
    stream_info stream;
};

// Writes to fd; data is null when no memory can be had for the buffer.
text_out out_to_fd(int fd, stream_info stream);
// Writes to fd through a buffer of the caller's, which stays the caller's.
text_out out_through(char* buffer, std::size_t size, int fd, stream_info stream);
// Keeps everything in memory, in GBK unless told otherwise.
text_out out_to_memory(text_encoding encoding = text_encoding::gbk);
void release(text_out& out);

void put_slow(text_out& out, std::string_view text);
inline void put(text_out& out, std::string_view text) {
    if (text.size() <= out.cap - out.len) {
        std::memcpy(out.data + out.len, text.data(), text.size());
        out.len += text.size();
    } else {
        put_slow(out, text);
    }
}
// A text in the stream's form.
inline void put(text_out& out, const texts::text& text) { put(out, text.in(out.stream.encoding)); }

// k in plain decimal, as "%d" writes it.
void put_int(text_out& out, std::int32_t k);
// The most bytes print_double writes: the largest double has 309 integer
// digits, then a sign, the point and six decimals.
inline constexpr std::size_t printed_most = 320;
// v as "%lf" writes it: fixed point with six decimals, correctly rounded (ties
// to even), and nan, -nan, inf, -inf for the special values; into text (room
// for printed_most bytes), its length.
std::size_t print_double(char* text, double v);
// v as print_double writes it.
void put_double(text_out& out, double v);

// Writes out everything that was put.
void flush(text_out& out);
