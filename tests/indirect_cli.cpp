// Indirect measurements for cases read from standard input, for the
// independent check against mpmath (indirect_check.py): each line
// "FORMULA<TAB>SYMBOL MEAN U;SYMBOL MEAN U;...", the doubles as hexadecimal
// floats; each answer one line: "fault<TAB>SENTENCE", or "value<TAB>Y" and
// then "<TAB>SYMBOL=C" for each quantity the formula uses, Y and C as
// hexadecimal floats.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "formula.h"
#include "hex_floats.h"

int main() {
    static indirect_result r;
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::size_t tab = line.find('\t');
        const std::string formula = line.substr(0, tab);
        std::vector<std::string> symbols;
        std::vector<quantity> quantities;
        std::istringstream list(line.substr(tab + 1));
        for (std::string item; std::getline(list, item, ';');) {
            std::istringstream fields(item);
            std::string symbol, mean, u;
            fields >> symbol >> mean >> u;
            symbols.push_back(symbol);
            quantities.push_back({{}, hex_double(mean), hex_double(u)});
        }
        for (std::size_t k = 0; k < quantities.size(); ++k) {
            quantities[k].symbol = symbols[k];
        }
        // (In radians where the value is an angle, as the model computes
        // it: one of angles in degrees would be shown in °.)
        r = indirect_of(formula, quantities.data(), static_cast<int>(quantities.size()), false, coverage::standard,
                        "rad");
        if (r.fault.size > 0) {
            std::cout << "fault\t" << r.fault.view() << '\n';
            continue;
        }
        std::cout << "value\t" << hex_text(r.value);
        for (int k = 0; k < r.rows; ++k) {
            std::cout << '\t' << quantities[static_cast<std::size_t>(r.row[k].quantity)].symbol << '='
                      << hex_text(r.row[k].c);
        }
        std::cout << '\n';
    }
    return 0;
}
