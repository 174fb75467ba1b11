#include "text_in.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "number_convert.h"
#include "report.h"
#include "system.h"
#include "text_out.h"
#include "texts.h"

namespace {

constexpr std::size_t buffer_capacity = 64 * 1024;

// The buffer holds cap bytes of input and one more behind them: a NUL right
// after the last byte read, so that a scan stops there without checking
// where the bytes end. Behind that come the digits kept of a number longer
// than the bytes at hand.
constexpr std::size_t padding = 1;

// A buffer for cap bytes of input; in.data is null when there is no memory.
void allocate(text_in& in, std::size_t cap) {
    in.data = static_cast<char*>(sys.malloc(cap + padding + kept_digits));
    if (in.data != nullptr) {
        in.cap = cap;
        in.data[cap] = '\0';
    }
}

// Where the significant digits kept of a long number go: behind the padding.
char* kept_digits_of(text_in& in) { return in.data + in.cap + padding; }

// Space, or one of \t \n \v \f \r.
bool is_space(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') < 5; }

// What ends the input when the system refuses to read it: the user is told,
// and the dialogue goes on as at the end of the input.
void fail_reading(text_in& in, int error) {
    in.at_eof = true;
    in.error = error;
    report_failure(texts::read_failed, error);
}

// Reads more bytes behind the unconsumed ones, moving those to the front.
// Returns false when nothing more came. No more than a few bytes are ever
// left unconsumed when more are wanted, so the buffer never needs to grow.
bool fill(text_in& in) {
    if (in.at_eof) {
        return false;
    }
    if (in.pos > 0) {
        std::memmove(in.data, in.data + in.pos, in.end - in.pos);
        in.end -= in.pos;
        in.pos = 0;
        in.data[in.end] = '\0';
    }
    if (in.end == in.cap) {
        return false;  // (not reached: see above)
    }
    if (in.tied != nullptr) {
        flush(*in.tied);
    }
    for (;;) {
        const std::size_t want = in.cap - in.end;
        const ssize_t got = sys.read(in.fd, in.data + in.end, want);
        if (got > 0) {
            in.end += static_cast<std::size_t>(got);
            in.data[in.end] = '\0';
            return true;
        }
        if (got == 0) {
            in.at_eof = true;
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
#ifndef _WIN32
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Standard input was left non-blocking by whoever shares it:
            // nothing has come yet, which is not the end of the input.
            pollfd ready{in.fd, POLLIN, 0};
            if (sys.poll(&ready, 1, -1) < 0 && errno != EINTR) {
                fail_reading(in, errno);
                return false;
            }
            continue;
        }
#endif
        fail_reading(in, errno);
        return false;
    }
}

// Skips white space; false when the input ends first.
bool skip_space(text_in& in) {
    for (;;) {
        if (in.pos < in.end) {
            const char* p = in.data + in.pos;
            while (is_space(*p)) {  // stops at the NUL behind the bytes at the latest
                ++p;
            }
            in.pos = static_cast<std::size_t>(p - in.data);
            if (in.pos < in.end) {
                return true;
            }
        }
        if (!fill(in)) {
            return false;
        }
    }
}

// The byte offset bytes after the first unconsumed one, reading more when it
// is not at hand yet; -1 at the end of the input. (Offsets stay below 3.)
int byte_at(text_in& in, std::size_t offset) {
    while (in.pos + offset >= in.end) {
        if (!fill(in)) {
            return -1;
        }
    }
    return static_cast<unsigned char>(in.data[in.pos + offset]);
}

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

// A number read piece by piece, consumed as it is read: only its
// significant digits up to kept_digits are kept (behind the buffer), and whether
// any further one is not zero.
struct long_number {
    parsed_number n{};
    std::size_t kept = 0;

    void take(text_in& in, char digit, bool in_fraction) {
        if (kept == 0 && digit == '0') {
            n.exp10 -= in_fraction ? 1 : 0;  // a leading zero
        } else if (kept < kept_digits) {
            kept_digits_of(in)[kept++] = digit;
            n.exp10 -= in_fraction ? 1 : 0;
        } else {
            n.more_digits = n.more_digits || digit != '0';
            n.exp10 += in_fraction ? 0 : 1;
        }
        n.exp10 = saturated(n.exp10);
    }
};

// A value that runs on past the bytes at hand, read and consumed piece by
// piece in bounded memory; the same forms as scan_value takes. Before its
// first digit and in an exponent's first bytes, which may yet turn out not
// to be part of it, nothing is consumed.
[[gnu::noinline]] read_outcome read_long_value(text_in& in, double& value) {
    long_number number;
    parsed_number& n = number.n;
    std::size_t offset = 0;
    int c = byte_at(in, 0);
    n.negative = c == '-';
    if (c == '+' || c == '-') {
        c = byte_at(in, ++offset);
    }
    if (!is_digit_byte(c) && !(c == '.' && is_digit_byte(byte_at(in, offset + 1)))) {
        return read_outcome::not_number;  // a lone sign or point, or no number at all
    }
    in.pos += offset;
    consume_digits(in, [&](char digit) { number.take(in, digit, false); });
    if (byte_at(in, 0) == '.') {
        ++in.pos;
        consume_digits(in, [&](char digit) { number.take(in, digit, true); });
    }
    c = byte_at(in, 0);
    if (c == 'e' || c == 'E') {
        offset = 1;
        c = byte_at(in, offset);
        const bool exp_negative = c == '-';
        if (c == '+' || c == '-') {
            c = byte_at(in, ++offset);
        }
        if (is_digit_byte(c)) {  // otherwise "1e" or "1e+": the number is "1"
            in.pos += offset;
            std::int64_t exp = 0;
            consume_digits(in,
                           [&](char digit) { exp = std::min<std::int64_t>(exp * 10 + (digit - '0'), exponent_bound); });
            n.exp10 = saturated(n.exp10 + (exp_negative ? -exp : exp));
        }
    }
    n.first = kept_digits_of(in);
    n.last = n.first + number.kept;
    n.digits = number.kept;
    for (const char* digit = n.first; digit < n.last; ++digit) {
        n.mantissa = n.mantissa * 10 + static_cast<unsigned char>(*digit - '0');
    }
    value = to_double(n);
    return read_outcome::number;
}

}  // namespace

text_in in_from_fd(int fd) {
    text_in in{};
    allocate(in, buffer_capacity);
    in.fd = fd;
    in.at_eof = in.data == nullptr;
    return in;
}

text_in in_from_memory(const char* bytes, std::size_t size) {
    text_in in{};
    allocate(in, size);
    if (in.data != nullptr) {
        std::memcpy(in.data, bytes, size);
        in.end = size;
    }
    in.fd = -1;
    in.at_eof = true;
    return in;
}

void release(text_in& in) {
    sys.free(in.data);
    in = text_in{};
}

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
    const parsed_number n = scan_value(in.data + in.pos, in.data + in.end, in.at_eof);
    if (n.length == scan_more) [[unlikely]] {
        return read_long_value(in, value);
    }
    if (n.length == 0) {
        return read_outcome::not_number;
    }
    value = to_double(n);
    in.pos += n.length;
    return read_outcome::number;
}

void discard_line(text_in& in) {
    for (;;) {
        const auto* lf = static_cast<const char*>(std::memchr(in.data + in.pos, '\n', in.end - in.pos));
        if (lf != nullptr) {
            in.pos = static_cast<std::size_t>(lf - in.data) + 1;
            return;
        }
        in.pos = in.end;
        if (!fill(in)) {
            return;
        }
    }
}

void take_char(text_in& in) {
    if (in.pos < in.end || fill(in)) {
        ++in.pos;
    }
}
