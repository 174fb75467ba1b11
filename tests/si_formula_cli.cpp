// Formulas over quantities with units, for the independent check against
// fractions and mpmath (si_formula_check.py): each line "FORMULA<TAB>UNIT
// <TAB>QUANTITIES" (UNIT "-" for none; QUANTITIES as si_formula_cases.tsv
// writes them); each answer one line: "fault<TAB>SENTENCE", or
// "value<TAB>Y<TAB>U_C<TAB>UNIT", Y and U_C as hexadecimal floats.
#include <iostream>
#include <string>

#include "hex_floats.h"
#include "si_quantities.h"
#include "tsv_fields.h"

int main() {
    static indirect_result r;
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> f = tsv_fields(line);
        const typed_quantities q = typed_quantities_of(f[2]);
        r = indirect_of(f[0], q.list.data(), static_cast<int>(q.list.size()), false, coverage::standard,
                        f[1] == "-" ? "" : f[1]);
        if (r.fault.size > 0) {
            std::cout << "fault\t" << r.fault.view() << '\n';
            continue;
        }
        std::cout << "value\t" << hex_text(r.value) << '\t' << hex_text(r.u_c) << '\t' << r.unit.view() << '\n';
    }
    return 0;
}
