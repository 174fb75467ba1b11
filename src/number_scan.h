// Reading a number, first step: the scan. The grammar of a value, written
// once: the longest prefix of the input of the form
// [+-] digits [. digits] [(e|E) [+-] digits] with at least one mantissa digit;
// a whole number (the count) is its first part alone, [+-] digits.
// The scan takes the input piece by piece: a number that is all at hand is
// scanned in one piece, one that runs on past the bytes at hand in as many
// as it needs, the reader handing over the next piece of the same number
// each time. What it finds is a parsed_number, which is all that the second
// step, the conversion to double (number_convert.h), reads. Both are inline:
// they run once for each of millions of values.
#pragma once

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The most significant digits a number needs to be rounded right: a
// halfway point between two doubles has at most 768 of them (the largest
// subnormal's upper one, (2^54 - 1) * 2^-1075, has that many), and digits
// beyond those matter only in whether any of them is not zero.
inline constexpr std::size_t kept_digits = 800;

// S's value is exact in a 64-bit integer up to this many digits.
inline constexpr std::size_t integer_digits = 19;

// Decimal exponents are counted up to this, far beyond the double range,
// and no further, however long the number or its exponent.
inline constexpr std::int64_t exponent_bound = 1'000'000'000'000'000;

inline std::int64_t saturated(std::int64_t e) { return std::clamp(e, -exponent_bound, exponent_bound); }

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Where a scan stands. Between two pieces it stands at the start, in the
// mantissa's digits, after the mantissa or in the exponent's digits: the
// bytes that may yet turn out not to belong to the number (a lone sign or
// point, an "e" and its sign) are left in the input until a later byte
// decides.
enum class scan_phase : std::uint8_t {
    start,         // before the number
    integer,       // in the digits before the point
    fraction,      // in the digits after the point
    mantissa_end,  // after the mantissa: an exponent may follow
    exponent,      // in the exponent's digits
    done,          // the number is complete
    not_a_number,  // the input does not begin with a number
};

// A number as S, the string of its significant digits (without the point and
// without leading zeros), and a power of ten: the number is S times ten to
// exp10, or, when more_digits is set, a little more than that (S's digits
// beyond kept_digits, of which one at least is not zero). While a scan runs,
// the number read so far.
struct parsed_number {
    scan_phase phase;
    bool negative;           // a minus sign in front
    bool exp_negative;       // a minus sign in front of the exponent
    bool more_digits;        // S goes on past kept_digits with digits not all zero
    bool whole;              // a whole number: its sign and digits, no point or exponent
    std::uint64_t mantissa;  // S as an integer, when digits <= integer_digits (beyond, it wraps)
    std::size_t digits;      // S's length
    std::int64_t exp10;      // saturated at exponent_bound
    std::int64_t exponent;   // the exponent's digits so far, saturated
    // S's first digits, up to kept_digits of them, when S is longer than
    // integer_digits (the mantissa holds S otherwise): the room at first
    // has space for kept_digits digits; last is behind those kept so far.
    char* first;
    char* last;
};

// What a number may be: a value (the full grammar) or a whole number (the
// count: its sign and digits, no point or exponent).
enum class number_kind : std::uint8_t { value, whole };

// A number about to be scanned; room has space for kept_digits digits.
inline parsed_number number_in(char* room, number_kind kind = number_kind::value) {
    parsed_number n{};
    n.whole = kind == number_kind::whole;
    n.first = room;
    n.last = room;
    return n;
}

// The rule that begins a mantissa and an exponent alike: an optional sign,
// then a digit. Moves j past the sign, if any, and says whether it was a
// minus; the caller looks for the digit at j.
inline const char* past_sign(const char* j, bool& negative) {
    negative = *j == '-';
    return *j == '+' || *j == '-' ? j + 1 : j;
}

// Keeps the digits [from, to) of S behind those kept so far, up to
// kept_digits; of those beyond, only their count (each a power of ten less
// in the fraction, or more in the integer part) and whether one is not zero.
[[gnu::cold]] inline void keep(parsed_number& n, const char* from, const char* to, std::int64_t& exp10) {
    const auto room = kept_digits - static_cast<std::size_t>(n.last - n.first);
    const auto length = static_cast<std::size_t>(to - from);
    const std::size_t copied = std::min(room, length);
    std::memcpy(n.last, from, copied);
    n.last += copied;
    if (copied < length) {
        n.more_digits = n.more_digits || std::any_of(from + copied, to, [](char c) { return c != '0'; });
        exp10 += static_cast<std::int64_t>(length - copied);
    }
}

// Adds the run of decimal digits at i to mantissa and moves i past it.
// With by_eight (a fraction, which a data logger or a spreadsheet writes
// with up to 17 digits) a run whose seventh byte is a digit too is taken
// eight digits at a time while eight bytes are at hand before e
// (fast_float's test and sum of eight bytes as one word); the rest, and
// any other run, one by one. (Six decimals, the usual lab value, cost only
// that look at the seventh byte.) Beyond integer_digits digits mantissa
// wraps. The run ends at the NUL at e at the latest.
template <bool by_eight>
inline void gather_digits(const char*& i, const char* e, std::uint64_t& mantissa) {
    if (by_eight && e - i >= 8 && is_digit(i[6])) {
        while (e - i >= 8 && fast_float::is_made_of_eight_digits_fast(i)) {
            mantissa = mantissa * 100'000'000 + fast_float::parse_eight_digits_unrolled(i);
            i += 8;
        }
    }
    while (is_digit(*i)) {
        mantissa = mantissa * 10 + static_cast<unsigned char>(*i - '0');
        ++i;
    }
}

// Moves i past a run of zeros.
inline void skip_zeros(const char*& i) {
    while (*i == '0') {
        ++i;
    }
}

// Scans the piece [p, e) of the input from where n stands; *e is a NUL, so
// that no loop checks where the bytes end. final: no more bytes will come
// after e. Returns how many bytes of the piece belong to the number for
// sure. Afterwards n.phase is done or not_a_number when the piece decided
// the number's end (or final is set), and otherwise where the scan stands
// at the bytes not taken, which the next piece must begin with.
[[gnu::always_inline]] inline std::size_t scan_piece(parsed_number& n, const char* const p, const char* const e,
                                                     bool final) {
    // Locals, not the struct's fields, while the loops run: they stay in
    // registers.
    const char* i = p;
    std::uint64_t mantissa = n.mantissa;
    std::size_t digits = n.digits;
    std::int64_t exp10 = n.exp10;
    // The runs of S's digits in this piece, before and after the point.
    const char* integer_first = p;
    const char* integer_last = p;
    const char* fraction_first = p;
    const char* fraction_last = p;
    const char* point = p;  // behind the point
    std::size_t taken = 0;
    const scan_phase started = n.phase;
    scan_phase next;

    switch (n.phase) {
        case scan_phase::start:
            break;
        case scan_phase::integer:
            goto integer;
        case scan_phase::fraction:
            goto fraction;
        case scan_phase::mantissa_end:
            goto mantissa_end;
        case scan_phase::exponent:
            goto exponent;
        case scan_phase::done:
        case scan_phase::not_a_number:
            return 0;
    }

    // A sign, then a digit, or a point and a digit.
    {
        bool negative = false;
        const char* j = past_sign(i, negative);
        if (is_digit(*j)) {
            n.negative = negative;
            i = j;
            goto integer;
        }
        if (*j == '.' && is_digit(j[1]) && !n.whole) {
            n.negative = negative;
            i = j + 1;
            goto fraction;
        }
        const bool undecided = j == e || (*j == '.' && j + 1 == e && !n.whole);
        n.phase = undecided && !final ? scan_phase::start : scan_phase::not_a_number;
        return 0;  // a lone sign or point, or no number at all
    }

integer:
    if (digits == 0) {
        skip_zeros(i);  // leading zeros count for nothing
    }
    integer_first = i;
    gather_digits<false>(i, e, mantissa);
    integer_last = i;
    digits += static_cast<std::size_t>(i - integer_first);
    if (i == e && !final) {
        next = scan_phase::integer;
        goto more;
    }
    if (*i != '.' || n.whole) {
        goto mantissa_end;
    }
    ++i;
fraction:
    point = i;
    if (digits == 0) {
        skip_zeros(i);
    }
    fraction_first = i;
    gather_digits<true>(i, e, mantissa);
    fraction_last = i;
    digits += static_cast<std::size_t>(i - fraction_first);
    exp10 -= i - point;  // less the fraction's digits
    if (i == e && !final) {
        next = scan_phase::fraction;
        goto more;
    }

mantissa_end:
    taken = static_cast<std::size_t>(i - p);  // "1e" or "1e+" is the number "1"
    if ((*i == 'e' || *i == 'E') && !n.whole) {
        bool exp_negative = false;
        const char* j = past_sign(i + 1, exp_negative);
        if (is_digit(*j)) {
            n.exp_negative = exp_negative;
            i = j;
            goto exponent;
        }
        if (j == e && !final) {
            next = scan_phase::mantissa_end;
            goto more;
        }
    }
    next = scan_phase::done;
    goto settle;

exponent:
    while (is_digit(*i)) {
        n.exponent = std::min<std::int64_t>(n.exponent * 10 + (*i++ - '0'), exponent_bound);
    }
    taken = static_cast<std::size_t>(i - p);
    if (i == e && !final) {
        next = scan_phase::exponent;
        goto more;
    }
    exp10 += n.exp_negative ? -n.exponent : n.exponent;
    next = scan_phase::done;

settle:
    // The number is complete. Its digits are kept only when the mantissa
    // cannot hold them and the number began in an earlier piece: one that
    // lies whole in this piece is converted from its bytes where they lie.
    if (digits <= integer_digits || started == scan_phase::start) {
        goto write_back;
    }
    goto keep_piece;

more:
    // The piece ends inside the number: its digits go with the scan, as the
    // piece will be gone when the next one comes.
    if (next == scan_phase::integer || next == scan_phase::fraction) {
        taken = static_cast<std::size_t>(i - p);
    }
keep_piece:
    keep(n, integer_first, integer_last, exp10);
    keep(n, fraction_first, fraction_last, exp10);
write_back:
    n.phase = next;
    n.mantissa = mantissa;
    n.digits = digits;
    n.exp10 = saturated(exp10);
    return taken;
}
