// The count and the values, read from standard input.
#pragma once

#include <cstdint>

#include "text_in.h"

enum class read_outcome {
    number,      // a number was read and consumed
    not_number,  // the input does not begin with a number; nothing was consumed (but
                 // the digits of a count beyond 32 bits)
    end,         // no input left
};

// The count: leading white space (space, \t, \n, \v, \f, \r) is skipped, then an
// optional sign and decimal digits that fit in 32 bits signed.
read_outcome read_count(text_in& in, std::int32_t& count);

// A value: leading white space is skipped, then the longest prefix of the form
// [+-] digits [. digits] [(e|E) [+-] digits], with at least one mantissa digit,
// converted to the nearest double (overflow gives an infinity, underflow a zero
// or a subnormal). Words for infinity or not-a-number and hexadecimal numbers
// are not numbers. A number may be of any length: it is read piece by piece
// in the buffer.
read_outcome read_value(text_in& in, double& value);
