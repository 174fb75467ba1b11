// The count and the values, read from standard input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "number_convert.h"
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
// in the buffer. Inline where the values are read, as fast_float is: a call
// for each of millions of values made the reader a fifth slower.
inline read_outcome read_value(text_in& in, double& value);

// A number that runs on past the bytes at hand, or is none: the scan goes
// on piece by piece from n, which has scanned the first taken bytes.
read_outcome read_spanning_number(text_in& in, parsed_number& n, std::size_t taken);

// Reads one number: its first piece from the bytes at hand, where it nearly
// always lies whole; the rest, if it runs on, by read_spanning_number. What the
// number is then is finish's to say: finish(n, text, text_end) with the
// parsed number and, when it lay whole in the buffer, its bytes there (text
// null otherwise). kind: a value or a whole number. Inline in both readers:
// it runs once for each of millions of values.
template <typename Finish>
[[gnu::always_inline]] inline read_outcome read_number(text_in& in, number_kind kind, Finish finish) {
    if (!skip_space(in)) {
        return read_outcome::end;
    }
    char kept[kept_digits];  // the digits kept of a number longer than the bytes at hand
    parsed_number n = number_in(kept, kind);
    const char* const text = in.data + in.pos;
    const std::size_t taken = scan_piece(n, text, in.data + in.end, in.at_eof);
    if (n.phase != scan_phase::done) [[unlikely]] {
        // (A copy goes on, so that n itself stays in registers.)
        parsed_number rest = n;
        const read_outcome r = read_spanning_number(in, rest, taken);
        return r == read_outcome::number ? finish(rest, nullptr, nullptr) : r;
    }
    in.pos += taken;
    return finish(n, text, text + taken);
}

[[gnu::always_inline]] inline read_outcome read_value(text_in& in, double& value) {
    return read_number(in, number_kind::value, [&](const parsed_number& n, const char* text, const char* text_end) {
        value = to_double(n, text, text_end);
        return read_outcome::number;
    });
}
