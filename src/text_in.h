// Standard input, read through one buffer of fixed size.
#pragma once

#include <cstddef>

struct text_out;

struct text_in {
    char* data;  // bytes [pos, end) are read but not yet consumed; a NUL behind them
    std::size_t pos;
    std::size_t end;
    std::size_t cap;
    int fd;          // -1: data already holds the whole input
    bool at_eof;     // nothing more will come
    int error;       // the error of a read that failed, which ended the input; 0: none
    text_out* tied;  // written out before each read from the system, as a
                     // terminal's prompts must show before the program waits
};

// Reads fd; data is null when no memory can be had for the buffer. Nothing
// else the reader does takes memory.
text_in in_from_fd(int fd);
text_in in_from_memory(const char* bytes, std::size_t size);
void release(text_in& in);

// Reads more bytes behind the unconsumed ones, moving those to the front.
// Returns false when nothing more came: the input has ended, or the system
// refused to read it (error is then set, and the input counts as ended).
// Whoever reads never leaves more than a few bytes unconsumed when it wants
// more, so the buffer never needs to grow.
bool fill(text_in& in);

// Space, or one of \t \n \v \f \r.
inline bool is_space(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') < 5; }

// skip_space when the bytes at hand are all white space.
bool skip_space_slow(text_in& in);

// Skips white space; false when the input ends first.
inline bool skip_space(text_in& in) {
    const char* p = in.data + in.pos;
    while (is_space(*p)) {  // stops at the NUL behind the bytes at the latest
        ++p;
    }
    in.pos = static_cast<std::size_t>(p - in.data);
    return in.pos < in.end || skip_space_slow(in);
}

// Drops the rest of the current line, its line feed included.
void discard_line(text_in& in);

// Drops one byte, if there is one.
void drop_byte(text_in& in);
