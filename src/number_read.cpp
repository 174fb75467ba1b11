#include "number_read.h"

#include <cassert>
#include <cstdint>
#include <limits>

// A number that runs on past the bytes at hand, or is none: the scan goes
// on piece by piece, each piece consumed once scanned (but the few bytes
// that a later one decides on), so that a number of any length is read in
// the buffer. The first piece, of taken bytes, has been scanned into n.
[[gnu::noinline]] read_outcome read_spanning_number(text_in& in, parsed_number& n, std::size_t taken) {
    for (;;) {
        in.pos += taken;
        if (n.phase == scan_phase::done) {
            return read_outcome::number;
        }
        if (n.phase == scan_phase::not_a_number) {
            return read_outcome::not_number;
        }
        // The bytes left are a few at most: more of them come behind, or
        // the input has ended and the scan decides with what is there.
        [[maybe_unused]] const bool more = fill(in);
        assert(more || in.at_eof);
        taken = scan_piece(n, in.data + in.pos, in.data + in.end, in.at_eof);
    }
}

read_outcome read_count(text_in& in, std::int32_t& count) {
    return read_number(in, number_kind::whole, [&](const parsed_number& n, const char*, const char*) {
        // A whole number, and one that a 32-bit count holds.
        constexpr std::uint64_t most = std::uint64_t{std::numeric_limits<std::int32_t>::max()} + 1;
        if (n.digits > integer_digits || n.mantissa > most || (n.mantissa == most && !n.negative)) {
            return read_outcome::not_number;  // beyond the 32-bit range; its digits are consumed
        }
        count = static_cast<std::int32_t>(n.negative ? -static_cast<std::int64_t>(n.mantissa)
                                                     : static_cast<std::int64_t>(n.mantissa));
        return read_outcome::number;
    });
}
