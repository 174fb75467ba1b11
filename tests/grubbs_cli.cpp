// Grubbs' test for cases read from standard input, for the independent
// check against mpmath (grubbs_check.py): each line either "critical N",
// answered by G_crit for N values, or the values of a series as
// hexadecimal floats, answered by "G G_CRIT OUTLIER INDEX" for it (its mean
// as the program computes it). Doubles as hexadecimal floats.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "evaluation.h"
#include "statistics.h"

namespace {

double hex_double(const std::string& text) {
    double value = 0.0;
    const bool negative = text[0] == '-';
    const std::size_t sign = negative ? 1 : 0;
    const std::size_t skip = sign + (text.compare(sign, 2, "0x") == 0 ? 2 : 0);
    std::from_chars(text.data() + skip, text.data() + text.size(), value, std::chars_format::hex);
    return negative ? -value : value;
}

std::string hex_text(double v) {
    char text[64];
    const char* const end = std::to_chars(text, text + sizeof text, v, std::chars_format::hex).ptr;
    return {text, static_cast<std::size_t>(end - text)};
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "critical") {
            std::int32_t n = 0;
            fields >> n;
            std::cout << hex_text(grubbs_critical(n)) << '\n';
            continue;
        }
        std::vector<double> values{hex_double(first)};
        for (std::string value; fields >> value;) {
            values.push_back(hex_double(value));
        }
        const auto n = static_cast<std::int32_t>(values.size());
        grubbs_result r;
        grubbs_of(values.data(), n, mean_of(n, values.data()), r);
        std::cout << hex_text(r.g) << ' ' << hex_text(r.g_crit) << ' ' << (r.outlier ? 1 : 0) << ' ' << r.index << '\n';
    }
    return 0;
}
