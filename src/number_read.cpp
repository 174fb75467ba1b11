#include "number_read.h"

#include <cassert>
#include <cstdint>
#include <limits>

#include "number_convert.h"

namespace {

// A number that runs on past the bytes at hand, or is none: the scan goes
// on piece by piece, each piece consumed once scanned (but the few bytes
// that a later one decides on), so that a number of any length is read in
// the buffer. The first piece, of taken bytes, has been scanned into n.
[[gnu::noinline]] read_outcome read_long_number(text_in& in, parsed_number& n, std::size_t taken) {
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

// Reads one number: its first piece from the bytes at hand, where it nearly
// always lies whole; the rest, if it runs on, by read_long_number. What the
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
        const read_outcome r = read_long_number(in, rest, taken);
        return r == read_outcome::number ? finish(rest, nullptr, nullptr) : r;
    }
    in.pos += taken;
    return finish(n, text, text + taken);
}

}  // namespace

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

read_outcome read_value(text_in& in, double& value) {
    return read_number(in, number_kind::value, [&](const parsed_number& n, const char* text, const char* text_end) {
        value = to_double(n, text, text_end);
        return read_outcome::number;
    });
}
