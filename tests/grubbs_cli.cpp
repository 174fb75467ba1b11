// Grubbs' test for cases read from standard input, for the independent
// check against mpmath (grubbs_check.py): each line either "critical N",
// answered by G_crit for N values, or the values of a series as
// hexadecimal floats, answered by "G G_CRIT OUTLIER INDEX" for it (its mean
// as the program computes it). Doubles as hexadecimal floats.
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "evaluation.h"
#include "hex_floats.h"
#include "statistics.h"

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
        const grubbs_result r = grubbs_of(values.data(), n, mean_of(n, values.data()));
        std::cout << hex_text(r.g) << ' ' << hex_text(r.g_crit) << ' ' << (r.outlier ? 1 : 0) << ' ' << r.index << '\n';
    }
    return 0;
}
