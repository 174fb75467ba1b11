// A number written again and again, one more each time: the value prompts'
// k, millions of times in a long run. It is kept as its decimal digits and
// counted up in place, rather than formatted anew for each value; a speed
// measure, and all of it here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "text_out.h"

struct counted_number {
    // The digits of the largest count, 2147483647, and room for a whole
    // copy of them (put_counted copies them all at once).
    char digits[16];
    std::size_t size;
};

inline counted_number counting_from_one() {
    counted_number n{};
    n.digits[0] = '1';
    n.size = 1;
    return n;
}

// Writes n in plain decimal, as put_int does. When there is room, all of
// the digits' array is copied (a fixed size the compiler copies in a move
// or two, rather than through a call); what lies past the number's digits
// is overwritten by what is put next.
inline void put_counted(text_out& out, const counted_number& n) {
    static_assert(sizeof n.digits > std::numeric_limits<std::int32_t>::digits10 + 1);
    if (sizeof n.digits <= out.cap - out.len) {
        std::memcpy(out.data + out.len, n.digits, sizeof n.digits);
        out.len += n.size;
    } else {
        put_slow(out, {n.digits, n.size});
    }
}

// One more.
inline void count_up(counted_number& n) {
    for (std::size_t i = n.size; i > 0;) {
        --i;
        if (n.digits[i] != '9') {
            ++n.digits[i];
            return;
        }
        n.digits[i] = '0';
    }
    // All nines: one digit more, a 1 in front.
    std::memmove(n.digits + 1, n.digits, n.size);
    n.digits[0] = '1';
    ++n.size;
}
