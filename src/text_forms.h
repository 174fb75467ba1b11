// A text in the two encodings the program writes, derived by the compiler
// from the Chinese it is written as: GBK (code page 936) bytes, for files,
// pipes and GBK terminals, and UTF-8, for every other screen (a Windows
// console gets the UTF-8 form as the UTF-16 characters it stands for).
// texts.h lists the program's texts; the tests pin their GBK bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "text_encoding.h"
#include "utf8.h"

namespace texts {

// A text in both its encodings.
struct text {
    std::string_view gbk;
    std::string_view utf8;

    constexpr std::string_view in(text_encoding encoding) const { return encoding == text_encoding::gbk ? gbk : utf8; }
};

// The GBK code of each character of the texts beyond ASCII: all the
// compiler needs to write their GBK form. (A text with a character missing
// here does not compile.)
struct gbk_code {
    char32_t character;
    unsigned char lead;
    unsigned char trail;
};

inline constexpr gbk_code gbk_codes[] = {
    {U'。', 0xa1, 0xa3}, {U'…', 0xa1, 0xad},  {U'（', 0xa3, 0xa8}, {U'）', 0xa3, 0xa9}, {U'，', 0xa3, 0xac},
    {U'：', 0xa3, 0xba}, {U'按', 0xb0, 0xb4}, {U'保', 0xb1, 0xa3}, {U'贝', 0xb1, 0xb4}, {U'标', 0xb1, 0xea},
    {U'不', 0xb2, 0xbb}, {U'测', 0xb2, 0xe2}, {U'程', 0xb3, 0xcc}, {U'出', 0xb3, 0xf6}, {U'次', 0xb4, 0xce},
    {U'存', 0xb4, 0xe6}, {U'的', 0xb5, 0xc4}, {U'第', 0xb5, 0xda}, {U'定', 0xb6, 0xa8}, {U'读', 0xb6, 0xc1},
    {U'度', 0xb6, 0xc8}, {U'尔', 0xb6, 0xfb}, {U'法', 0xb7, 0xa8}, {U'复', 0xb8, 0xb4}, {U'该', 0xb8, 0xc3},
    {U'键', 0xbc, 0xfc}, {U'据', 0xbe, 0xdd}, {U'均', 0xbe, 0xf9}, {U'类', 0xc0, 0xe0}, {U'量', 0xc1, 0xbf},
    {U'内', 0xc4, 0xda}, {U'平', 0xc6, 0xbd}, {U'请', 0xc7, 0xeb}, {U'取', 0xc8, 0xa1}, {U'确', 0xc8, 0xb7},
    {U'任', 0xc8, 0xce}, {U'入', 0xc8, 0xeb}, {U'塞', 0xc8, 0xfb}, {U'输', 0xca, 0xe4}, {U'数', 0xca, 0xfd},
    {U'退', 0xcd, 0xcb}, {U'为', 0xce, 0xaa}, {U'无', 0xce, 0xde}, {U'写', 0xd0, 0xb4}, {U'序', 0xd0, 0xf2},
    {U'意', 0xd2, 0xe2}, {U'值', 0xd6, 0xb5}, {U'重', 0xd6, 0xd8}, {U'准', 0xd7, 0xbc}, {U'足', 0xd7, 0xe3},
};

namespace derive {

// A UTF-8 string literal as a template argument.
template <std::size_t N>
struct literal {
    char8_t chars[N];

    constexpr literal(const char8_t (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            chars[i] = text[i];
        }
    }
    static constexpr std::size_t size = N - 1;  // without the terminating zero
};

// The character whose UTF-8 bytes begin at text[i]; i moves past them.
constexpr char32_t next_character(const char8_t* text, std::size_t& i) {
    const auto lead = static_cast<char32_t>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    const std::size_t trail = utf8_length(static_cast<unsigned char>(lead)) - 1;
    char32_t c = lead & (0x3f >> trail);
    for (std::size_t k = 0; k < trail; ++k) {
        c = c << 6 | (static_cast<char32_t>(text[i++]) & 0x3f);
    }
    return c;
}

// Not a constant expression: reached only for a character without a GBK
// code, it stops the build there.
inline const gbk_code& missing_gbk_code() { return gbk_codes[0]; }

constexpr const gbk_code& code_of(char32_t c) {
    for (const gbk_code& code : gbk_codes) {
        if (code.character == c) {
            return code;
        }
    }
    return missing_gbk_code();
}

template <literal S>
constexpr std::size_t gbk_size() {
    std::size_t size = 0;
    for (std::size_t i = 0; i < S.size;) {
        size += next_character(S.chars, i) < 0x80 ? 1u : 2u;
    }
    return size;
}

template <literal S>
struct forms {
    static constexpr std::array<char, gbk_size<S>()> gbk = [] {
        std::array<char, gbk_size<S>()> bytes{};
        std::size_t at = 0;
        for (std::size_t i = 0; i < S.size;) {
            const char32_t c = next_character(S.chars, i);
            if (c < 0x80) {
                bytes[at++] = static_cast<char>(c);
            } else {
                const gbk_code& code = code_of(c);
                bytes[at++] = static_cast<char>(code.lead);
                bytes[at++] = static_cast<char>(code.trail);
            }
        }
        return bytes;
    }();
    static constexpr std::array<char, S.size> utf8 = [] {
        std::array<char, S.size> bytes{};
        for (std::size_t i = 0; i < S.size; ++i) {
            bytes[i] = static_cast<char>(S.chars[i]);
        }
        return bytes;
    }();
};

}  // namespace derive

template <derive::literal S>
constexpr text make() {
    using f = derive::forms<S>;
    return {{f::gbk.data(), f::gbk.size()}, {f::utf8.data(), f::utf8.size()}};
}

}  // namespace texts
