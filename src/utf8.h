// The UTF-8 rule the program needs, stated once: how many bytes a character
// takes, from its first byte.
#pragma once

#include <cstddef>

// The length of the UTF-8 sequence that begins with lead: 1 for ASCII, 2, 3
// or 4; 0 for a byte that cannot begin one (a continuation byte, or one
// that UTF-8 never uses).
constexpr std::size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xc2 && lead <= 0xdf) {
        return 2;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        return 3;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        return 4;
    }
    return 0;
}
