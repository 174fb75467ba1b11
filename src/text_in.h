// Standard input, read through one buffer: white space, the count, the values.
#pragma once

#include <cstddef>
#include <cstdint>

struct text_out;

// The buffer has a fixed size: a number of any length is read in it, piece
// by piece.
struct text_in {
    char* data;  // bytes [pos, end) are read but not yet consumed
    std::size_t pos;
    std::size_t end;
    std::size_t cap;
    int fd;          // -1: data already holds the whole input
    bool at_eof;     // nothing more will come
    int error;       // the error of a read that failed, which ended the input; 0: none
    text_out* tied;  // written out before each read from the system, as a
                     // terminal's prompts must show before the program waits
};

enum class read_outcome {
    number,      // a number was read and consumed
    not_number,  // the input does not begin with a number; nothing was consumed (but
                 // the digits of a count beyond 32 bits)
    end,         // no input left
};

// Reads fd; data is null when no memory can be had for the buffer. Nothing
// else the reader does takes memory.
text_in in_from_fd(int fd);
text_in in_from_memory(const char* bytes, std::size_t size);
void release(text_in& in);

// The count: leading white space (space, \t, \n, \v, \f, \r) is skipped, then an
// optional sign and decimal digits that fit in 32 bits signed.
read_outcome read_count(text_in& in, std::int32_t& count);

// A value: leading white space is skipped, then the longest prefix of the form
// [+-] digits [. digits] [(e|E) [+-] digits], with at least one mantissa digit,
// converted to the nearest double (overflow gives an infinity, underflow a zero
// or a subnormal). Words for infinity or not-a-number and hexadecimal numbers
// are not numbers.
read_outcome read_value(text_in& in, double& value);

// Drops the rest of the current line, its line feed included.
void discard_line(text_in& in);

// Drops one byte, if there is one.
void take_char(text_in& in);
