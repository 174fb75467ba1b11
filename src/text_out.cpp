#include "text_out.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform.h"
#include "system.h"

namespace {

constexpr std::size_t buffer_capacity = 64 * 1024;

// Writes n bytes, however many writes that takes; after a write that fails
// nothing more is written, and the error is kept for the program to tell.
// A write that is interrupted is tried again; one that would block (the
// stream was left non-blocking and its reader is slower) waits until the
// stream can take more.
void write_all(text_out& out, const char* p, std::size_t n) {
    while (n > 0 && out.error == 0) {
        const std::size_t chunk = n < (1u << 30) ? n : (1u << 30);
        const ssize_t done =
            out.stream.write != nullptr ? out.stream.write(out.fd, p, chunk) : sys.write(out.fd, p, chunk);
        if (done > 0) {
            p += done;
            n -= static_cast<std::size_t>(done);
        } else if (done < 0 && errno == EINTR) {
            continue;
        } else if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(out.fd, true)) {
            continue;
        } else {
            // (A write that writes nothing and gives no error counts as an
            // I/O error.)
            out.error = done < 0 && errno != 0 ? errno : EIO;
        }
    }
}

// Room for n more bytes in memory mode; false when it cannot be had.
bool grow(text_out& out, std::size_t n) {
    std::size_t cap = out.cap > 0 ? out.cap : 4096;
    while (cap - out.len < n) {
        cap *= 2;
    }
    auto* grown = static_cast<char*>(sys.realloc(out.data, cap));
    if (grown == nullptr) {
        return false;
    }
    out.data = grown;
    out.cap = cap;
    return true;
}

}  // namespace

text_out out_to_fd(int fd, stream_info stream) {
    text_out out{};
    out.data = static_cast<char*>(sys.malloc(buffer_capacity));
    out.cap = out.data != nullptr ? buffer_capacity : 0;
    out.fd = fd;
    out.stream = stream;
    return out;
}

text_out out_through(char* buffer, std::size_t size, int fd, stream_info stream) {
    text_out out{};
    out.data = buffer;
    out.cap = size;
    out.fd = fd;
    out.stream = stream;
    return out;
}

text_out out_to_memory(text_encoding encoding) {
    text_out out{};
    out.fd = -1;
    out.stream.encoding = encoding;
    return out;
}

void release(text_out& out) {
    sys.free(out.data);
    out = text_out{};
}

// put() when the text does not fit behind what the buffer holds. What the
// buffer holds ends where a text ends, so a write never splits a character.
void put_slow(text_out& out, std::string_view text) {
    if (out.fd < 0) {
        if (!grow(out, text.size())) {
            return;  // no memory: the text is dropped
        }
    } else {
        flush(out);
        if (out.cap < text.size()) {
            write_all(out, text.data(), text.size());
            return;
        }
    }
    std::memcpy(out.data + out.len, text.data(), text.size());
    out.len += text.size();
}

void put_int(text_out& out, std::int32_t k) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, k).ptr;
    put(out, {digits, static_cast<std::size_t>(end - digits)});
}

namespace {

// A whole number in 32-bit limbs, the lowest first: room for the largest
// double times 10^6 (1045 bits).
struct whole {
    std::uint32_t limb[34] = {};
    int count = 0;  // the limbs in use; 0 for zero
};

void trim(whole& w) {
    while (w.count > 0 && w.limb[w.count - 1] == 0) {
        --w.count;
    }
}

// w × f + add.
void multiply_add(whole& w, std::uint32_t f, std::uint32_t add) {
    std::uint64_t carry = add;
    for (int k = 0; k < w.count; ++k) {
        const std::uint64_t product = static_cast<std::uint64_t>(w.limb[k]) * f + carry;
        w.limb[k] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) {
        w.limb[w.count++] = static_cast<std::uint32_t>(carry);
    }
}

// Bit k of w.
bool bit(const whole& w, int k) { return k / 32 < w.count && ((w.limb[k / 32] >> (k % 32)) & 1u) != 0; }

// w × 2^n (n at least zero), or w / 2^-n rounded to nearest, ties to even.
void scale(whole& w, int n) {
    if (n >= 0) {
        const int limbs = n / 32;
        const int bits = n % 32;
        for (int k = w.count + limbs; k >= 0; --k) {
            const std::uint64_t high = k - limbs >= 0 && k - limbs < w.count ? w.limb[k - limbs] : 0u;
            const std::uint64_t low = k - limbs - 1 >= 0 && k - limbs - 1 < w.count ? w.limb[k - limbs - 1] : 0u;
            w.limb[k] = static_cast<std::uint32_t>(((high << 32 | low) << bits) >> 32);
        }
        w.count += limbs + 1;
        trim(w);
        return;
    }
    const int shift = -n;
    const bool half = bit(w, shift - 1);
    bool below_half = false;  // any bit below the half's
    for (int k = 0; k < shift - 1 && !below_half; ++k) {
        below_half = bit(w, k);
    }
    whole q;
    for (int k = 0; k * 32 + shift < w.count * 32; ++k) {
        std::uint32_t limb = 0;
        for (int b = 0; b < 32; ++b) {
            limb |= static_cast<std::uint32_t>(bit(w, k * 32 + b + shift)) << b;
        }
        q.limb[k] = limb;
        q.count = k + 1;
    }
    trim(q);
    if (half && (below_half || (q.count > 0 && (q.limb[0] & 1u) != 0))) {
        multiply_add(q, 1, 1);
    }
    w = q;
}

// w / 10^9, its remainder.
std::uint32_t divide_by_billion(whole& w) {
    std::uint64_t rest = 0;
    for (int k = w.count - 1; k >= 0; --k) {
        const std::uint64_t part = rest << 32 | w.limb[k];
        w.limb[k] = static_cast<std::uint32_t>(part / 1000000000u);
        rest = part % 1000000000u;
    }
    trim(w);
    return static_cast<std::uint32_t>(rest);
}

}  // namespace

// (Exactly, in whole numbers: v = m × 2^e, so v × 10^6 rounded is m × 10^6
// scaled by 2^e, its last six digits the decimals. std::to_chars's form
// with a precision gives the same bytes, but its tables would be two
// thirds of the page's dialogue module.)
std::size_t print_double(char* text, double v) {
    std::string_view special;
    if (std::isnan(v)) {
        special = std::signbit(v) ? "-nan" : "nan";
    } else if (std::isinf(v)) {
        special = v < 0 ? "-inf" : "inf";
    }
    if (!special.empty()) {
        std::memcpy(text, special.data(), special.size());
        return special.size();
    }
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(v), &exponent);
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    whole w;
    w.limb[0] = static_cast<std::uint32_t>(m);
    w.limb[1] = static_cast<std::uint32_t>(m >> 32);
    w.count = 2;
    trim(w);
    multiply_add(w, 1000000u, 0);
    scale(w, exponent - 53);
    // Its decimal digits, nine at a time from the lowest, then as text.
    char digits[printed_most];
    std::size_t count = 0;
    do {
        std::uint32_t nine = divide_by_billion(w);
        for (int k = 0; k < 9; ++k) {
            digits[count++] = static_cast<char>('0' + nine % 10);
            nine /= 10;
        }
    } while (w.count > 0);
    while (count > 7 && digits[count - 1] == '0') {
        --count;  // (at least one digit before the point)
    }
    std::size_t length = 0;
    if (std::signbit(v)) {
        text[length++] = '-';
    }
    for (std::size_t k = count; k-- > 0;) {
        text[length++] = digits[k];
        if (k == 6) {
            text[length++] = '.';
        }
    }
    return length;
}

void put_double(text_out& out, double v) {
    char text[printed_most];
    put(out, {text, print_double(text, v)});
}

void flush(text_out& out) {
    if (out.fd >= 0) {
        write_all(out, out.data, out.len);
        out.len = 0;
    }
}
