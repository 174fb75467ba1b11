#include "number_read.h"

#include <charconv>
#include <system_error>

#include "number_convert.h"

namespace {

bool is_digit_byte(int c) { return c >= '0' && c <= '9'; }

// Consumes a run of digits, however long, giving each to take, and reading
// more as the bytes at hand run out.
template <typename Take>
void consume_digits(text_in& in, Take take) {
    do {
        const char* p = in.data + in.pos;
        while (is_digit(*p)) {  // stops at the NUL behind the bytes at the latest
            take(*p);
            ++p;
        }
        in.pos = static_cast<std::size_t>(p - in.data);
    } while (in.pos == in.end && fill(in));
}

// A value that runs on past the bytes at hand: the scan goes on piece by
// piece, each piece consumed once scanned (but the few bytes that a later
// one decides on), so that a number of any length is read in the buffer.
// The first piece, of taken bytes, has been scanned into n.
[[gnu::noinline]] read_outcome read_long_value(text_in& in, parsed_number& n, std::size_t taken) {
    for (;;) {
        in.pos += taken;
        if (n.phase == scan_phase::done) {
            return read_outcome::number;
        }
        if (n.phase == scan_phase::not_a_number) {
            return read_outcome::not_number;
        }
        // The bytes left are a few at most: more of them come behind.
        if (!fill(in) && !in.at_eof) {
            n.phase = scan_phase::not_a_number;  // (not reached: the buffer never fills up)
        }
        taken = scan_piece(n, in.data + in.pos, in.data + in.end, in.at_eof);
    }
}

}  // namespace

read_outcome read_count(text_in& in, std::int32_t& count) {
    if (!skip_space(in)) {
        return read_outcome::end;
    }
    // Up to the first digit nothing is consumed.
    const int first = byte_at(in, 0);
    const std::size_t sign = first == '+' || first == '-' ? 1 : 0;
    if (!is_digit_byte(byte_at(in, sign))) {
        return read_outcome::not_number;
    }
    // The sign and the significant digits, as many as a 32-bit count can
    // have and one more; leading zeros count for nothing.
    char text[12] = {'-'};
    std::size_t length = 1;
    in.pos += sign;
    bool too_long = false;
    consume_digits(in, [&](char digit) {
        if (digit == '0' && length == 1) {
            return;
        }
        if (length < sizeof text) {
            text[length++] = digit;
        } else {
            too_long = true;
        }
    });
    if (length == 1) {
        text[length++] = '0';  // all zeros
    }
    const char* from = first == '-' ? text : text + 1;
    std::int32_t parsed = 0;
    if (too_long || std::from_chars(from, text + length, parsed).ec != std::errc{}) {
        return read_outcome::not_number;  // beyond the 32-bit range; its digits are consumed
    }
    count = parsed;
    return read_outcome::number;
}

read_outcome read_value(text_in& in, double& value) {
    if (!skip_space(in)) {
        return read_outcome::end;
    }
    parsed_number n = number_in(in.digits);
    const std::size_t taken = scan_piece(n, in.data + in.pos, in.data + in.end, in.at_eof);
    if (n.phase != scan_phase::done) [[unlikely]] {
        // Runs on past the bytes at hand, or is no number. (A copy goes on,
        // so that n itself stays in registers.)
        parsed_number rest = n;
        const read_outcome r = read_long_value(in, rest, taken);
        if (r == read_outcome::number) {
            value = to_double(rest);
        }
        return r;
    }
    in.pos += taken;
    value = to_double(n);
    return read_outcome::number;
}
