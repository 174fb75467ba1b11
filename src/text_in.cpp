#include "text_in.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

constexpr std::size_t first_capacity = 64 * 1024;

// The buffer holds cap bytes of input and one more behind them: a NUL right
// after the last byte read, so that a scan stops there without checking
// where the bytes end.
constexpr std::size_t padding = 1;

// Allocates (or grows) a buffer of cap bytes plus the padding, which it clears.
char* allocate(char* data, std::size_t cap) {
    auto* grown = static_cast<char*>(std::realloc(data, cap + padding));
    if (grown != nullptr) {
        std::memset(grown + cap, 0, padding);
    }
    return grown;
}

// What a scan returns when the bytes stop before it can decide and more may come.
constexpr std::size_t scan_more = static_cast<std::size_t>(-1);

// Space, or one of \t \n \v \f \r.
bool is_space(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') < 5; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads more bytes behind the unconsumed ones, moving those to the front and
// growing the buffer when it is full. Returns false when nothing more came.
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
        std::size_t cap = in.cap * 2;
        auto* grown = allocate(in.data, cap);
        if (grown == nullptr) {
            // A token longer than the memory at hand: it is cut here.
            in.at_eof = true;
            return false;
        }
        in.data = grown;
        in.cap = cap;
    }
    for (;;) {
        const auto want = std::min<std::size_t>(in.cap - in.end, 1u << 30);
        const auto got = ::read(in.fd, in.data + in.end, static_cast<unsigned>(want));
        if (got > 0) {
            in.end += static_cast<std::size_t>(got);
            in.data[in.end] = '\0';
            return true;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        in.at_eof = true;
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

std::size_t scan_count(const char* p, const char* e, bool final) {
    const char* i = p;
    if (i < e && (*i == '+' || *i == '-')) {
        ++i;
    }
    while (i < e && is_digit(*i)) {
        ++i;
    }
    if (i == e && !final) {
        return scan_more;
    }
    const bool has_digit = i > p && is_digit(i[-1]);
    return has_digit ? static_cast<std::size_t>(i - p) : 0;
}

// Runs scan over the unconsumed bytes, reading more until it can decide.
template <typename Scan>
std::size_t scan_buffered(text_in& in, Scan scan) {
    for (;;) {
        const std::size_t n = scan(in.data + in.pos, in.data + in.end, in.at_eof);
        if (n != scan_more) {
            return n;
        }
        fill(in);  // when nothing more comes, at_eof is set and the next scan decides
    }
}

// Saturating decimal exponent of the first significant digit of a number
// whose mantissa is [p, e) (no sign) and whose exponent part is exp.
long long magnitude(const char* p, const char* e, long long exp) {
    constexpr long long cap = 1'000'000'000'000LL;
    long long int_digits = 0;
    long long lead_zeros = 0;
    const char* i = p;
    while (i < e && *i == '0') {
        ++i;
    }
    while (i < e && is_digit(*i)) {
        int_digits = std::min(int_digits + 1, cap);
        ++i;
    }
    if (int_digits > 0) {
        return exp + int_digits - 1;
    }
    if (i < e && *i == '.') {
        ++i;
        while (i < e && *i == '0') {
            lead_zeros = std::min(lead_zeros + 1, cap);
            ++i;
        }
    }
    return exp - lead_zeros - 1;
}

}  // namespace

text_in in_from_fd(int fd) {
    text_in in{};
    in.data = allocate(nullptr, first_capacity);
    in.cap = in.data != nullptr ? first_capacity : 0;
    if (in.data != nullptr) {
        in.data[0] = '\0';
    }
    in.fd = fd;
    in.at_eof = in.data == nullptr;
    return in;
}

text_in in_from_memory(const char* bytes, std::size_t size) {
    text_in in{};
    in.data = allocate(nullptr, size);
    if (in.data != nullptr) {
        std::memcpy(in.data, bytes, size);
        in.end = size;
        in.cap = size;
    }
    in.fd = -1;
    in.at_eof = true;
    return in;
}

void release(text_in& in) {
    std::free(in.data);
    in = text_in{};
}

namespace {

// Powers of ten that are exact in double.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Adds the run of decimal digits at i to mantissa and moves i past it. Beyond
// 19 digits mantissa wraps; the caller does not use it then. The run ends at
// the NUL behind the buffered bytes at the latest.
void gather_digits(const char*& i, std::uint64_t& mantissa) {
    while (is_digit(*i)) {
        mantissa = mantissa * 10 + static_cast<unsigned char>(*i - '0');
        ++i;
    }
}

// Length of the longest prefix of [p, e) that is a value (0: none), which it
// converts into value; scan_more when that cannot be decided yet (!final).
// *e is the NUL behind the buffered bytes.
std::size_t scan_value(const char* p, const char* e, bool final, double& value) {
    const char* i = p;
    const bool negative = *i == '-';
    if (*i == '+' || *i == '-') {
        ++i;
    }
    const char* number = i;  // without its sign

    // The digits are gathered as they are scanned. When there are at most 19
    // of them (so that they fit) and the exponent is small, the value is one
    // exactly rounded operation on two exact doubles (Clinger's fast path);
    // otherwise from_chars converts the characters.
    std::uint64_t mantissa = 0;
    gather_digits(i, mantissa);
    std::size_t digits = static_cast<std::size_t>(i - number);
    long long exp10 = 0;
    if (*i == '.') {
        ++i;
        const char* fraction_start = i;
        gather_digits(i, mantissa);
        exp10 = fraction_start - i;
        digits += static_cast<std::size_t>(i - fraction_start);
    }
    const bool exact = digits <= 19;  // otherwise mantissa has wrapped: not used
    if (i == e && !final) {
        return scan_more;
    }
    if (digits == 0) {
        return 0;
    }
    const char* mantissa_end = i;
    long long exp = 0;  // the exponent part, saturated
    if (*i == 'e' || *i == 'E') {
        ++i;
        const bool exp_negative = *i == '-';
        if (*i == '+' || *i == '-') {
            ++i;
        }
        const char* exp_digits = i;
        while (is_digit(*i)) {
            exp = std::min(exp * 10 + (*i++ - '0'), 1'000'000'000'000LL);
        }
        if (i == e && !final) {
            return scan_more;
        }
        if (i == exp_digits) {
            i = mantissa_end;  // "1e" or "1e+": the number is "1"
        }
        exp = exp_negative ? -exp : exp;
        exp10 += exp;
    }

    if (exact && mantissa <= (1ULL << 53) && exp10 >= -22 && exp10 <= 22) {
        const auto m = static_cast<double>(mantissa);
        value = exp10 < 0 ? m / exact_powers_of_ten[-exp10] : m * exact_powers_of_ten[exp10];
    } else if (std::from_chars(number, i, value, std::chars_format::general).ec == std::errc::result_out_of_range) {
        // Beyond the double range: an infinity, or below half the smallest
        // subnormal a zero; which of the two follows from the magnitude.
        value = magnitude(number, mantissa_end, exp) >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (negative) {
        value = -value;
    }
    return static_cast<std::size_t>(i - p);
}

}  // namespace

read_outcome read_count(text_in& in, std::int32_t& count) {
    if (!skip_space(in)) {
        return read_outcome::end;
    }
    const std::size_t n = scan_buffered(in, scan_count);
    if (n == 0) {
        return read_outcome::not_number;
    }
    const char* p = in.data + in.pos;
    const char* e = p + n;
    if (*p == '+') {
        ++p;
    }
    std::int32_t parsed = 0;
    if (std::from_chars(p, e, parsed).ec != std::errc{}) {
        return read_outcome::not_number;  // outside the 32-bit range
    }
    count = parsed;
    in.pos += n;
    return read_outcome::number;
}

read_outcome read_value(text_in& in, double& value) {
    if (!skip_space(in)) {
        return read_outcome::end;
    }
    const std::size_t n =
        scan_buffered(in, [&](const char* p, const char* e, bool final) { return scan_value(p, e, final, value); });
    if (n == 0) {
        return read_outcome::not_number;
    }
    in.pos += n;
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
