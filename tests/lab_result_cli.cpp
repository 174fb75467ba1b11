// The lab report's result for cases read from standard input, for the
// independent check against Python's decimal module (lab_result_check.py):
// each line "MEAN U_A LIMIT ROUND_UP [COUNT]", the doubles as hexadecimal
// floats, LIMIT "-" for none; each answer one line, tab-separated: the
// expression, u_B, u_C and E as texts, and, where COUNT is given (k = t
// for that many readings), ν_eff's text.
#include <iostream>
#include <sstream>
#include <string>

#include "hex_floats.h"
#include "lab_result.h"

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string mean, u_type_a, limit;
        int round_up = 0;
        int count = 0;
        fields >> mean >> u_type_a >> limit >> round_up >> count;
        const double limit_value = limit == "-" ? 0.0 : hex_double(limit);
        const lab_result r =
            lab_result_of(hex_double(mean), hex_double(u_type_a), limit == "-" ? nullptr : &limit_value, round_up != 0,
                          count > 0 ? coverage::student : coverage::standard, count);
        std::cout << r.expression.view() << '\t' << r.u_type_b_text.view() << '\t' << r.u_c_text.view() << '\t'
                  << r.relative_text.view();
        if (count > 0) {
            std::cout << '\t' << r.coverage.freedom_text.view();
        }
        std::cout << '\n';
    }
    return 0;
}
