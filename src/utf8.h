// The UTF-8 rule the program needs, stated once: how many bytes a character
// takes, from its first byte; and the character at a byte of a text.
#pragma once

#include <cstddef>
#include <string_view>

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

// One character of a text and the bytes it takes (a byte that begins no
// UTF-8 character, or a sequence cut short, stands for itself as U+FFFD).
struct utf8_character {
    char32_t code;
    std::size_t bytes;
};

// The character that begins at byte i of text (i < text.size()).
constexpr utf8_character utf8_character_at(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = utf8_length(lead);
    if (n == 0 || i + n > text.size()) {
        return {0xfffd, 1};
    }
    char32_t code = n == 1 ? lead : lead & (0x3fu >> (n - 1));
    for (std::size_t k = 1; k < n; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xc0) != 0x80) {
            return {0xfffd, 1};
        }
        code = code << 6 | (next & 0x3fu);
    }
    return {code, n};
}
