// The lab's units for requests read from standard input, for the
// independent check in Python's fractions (unit_check.py): one request a
// line, its fields apart by tabs, the doubles as hexadecimal floats; one
// answer a line, "ok" and its fields, or "fault" and the fault's text.
//
//   read TEXT                 ok DIMENSION FACTOR SCALE CELSIUS
//                             (DIMENSION: 8 powers, m kg s A K mol cd angle;
//                             FACTOR: 5 powers, 2 3 5 89009813 π; CELSIUS 0 or 1)
//   write POWERS              ok NAMED BASE (POWERS: 8, as DIMENSION)
//   convert VALUE FROM TO     ok VALUE
//   angle TEXT                ok DEGREES EXACT
//   write-angle VALUE U UP    ok TEXT (UP: 1 to round u up)
//   between A B               ok DEGREES
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "hex_floats.h"
#include "tsv_fields.h"
#include "unit.h"

namespace {

void answer(const lab_text& fault, const std::string& rest) {
    if (fault.size != 0) {
        std::cout << "fault\t" << fault.view() << '\n';
    } else {
        std::cout << "ok\t" << rest << '\n';
    }
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> f = tsv_fields(line);
        const std::string& kind = f[0];
        std::ostringstream out;
        if (kind == "read") {
            const unit_reading u = read_unit(f.at(1));
            for (int k = 0; k < unit_bases; ++k) {
                out << (k ? " " : "") << u.dimension.power[k];
            }
            out << '\t';
            for (int k = 0; k < unit_factor_bases; ++k) {
                out << (k ? " " : "") << u.factor.power[k];
            }
            out << '\t' << hex_text(u.scale) << '\t' << (u.celsius ? 1 : 0);
            answer(u.fault, out.str());
        } else if (kind == "write") {
            unit_dimension d;
            std::istringstream powers(f.at(1));
            for (int& p : d.power) {
                powers >> p;
            }
            lab_text named;
            lab_text base;
            add_unit(named, d, unit_style::named);
            add_unit(base, d, unit_style::base);
            out << named.view() << '\t' << base.view();
            answer({}, out.str());
        } else if (kind == "convert") {
            const unit_conversion c = convert_unit(hex_double(f.at(1)), f.at(2), f.at(3));
            answer(c.fault, hex_text(c.value));
        } else if (kind == "angle") {
            const angle_reading a = read_angle(f.at(1));
            out << hex_text(a.degrees) << '\t' << a.exact.view();
            answer(a.fault, out.str());
        } else if (kind == "write-angle") {
            const angle_text w = write_angle(hex_double(f.at(1)), hex_double(f.at(2)), f.at(3) == "1");
            answer(w.fault, std::string(w.text.view()));
        } else if (kind == "between") {
            answer({}, hex_text(angle_between(hex_double(f.at(1)), hex_double(f.at(2)))));
        } else {
            std::cout << "fault\tno such request\n";
        }
    }
    return 0;
}
