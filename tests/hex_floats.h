// Doubles as hexadecimal floats, exactly, for the command-line tools that
// the independent checks (Python's decimal module, mpmath) run.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>

// "0x1.8p+1", "1.8p+1", "-1.8p+1": the double it names.
inline double hex_double(const std::string& text) {
    double value = 0.0;
    const bool negative = text[0] == '-';
    const std::size_t sign = negative ? 1 : 0;
    const std::size_t skip = sign + (text.compare(sign, 2, "0x") == 0 ? 2 : 0);
    std::from_chars(text.data() + skip, text.data() + text.size(), value, std::chars_format::hex);
    return negative ? -value : value;
}

// v as a hexadecimal float ("1.8p+1").
inline std::string hex_text(double v) {
    char text[64];
    const char* const end = std::to_chars(text, text + sizeof text, v, std::chars_format::hex).ptr;
    return {text, static_cast<std::size_t>(end - text)};
}
