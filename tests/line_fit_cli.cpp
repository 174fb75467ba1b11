// Straight-line fits for cases read from standard input, for the
// independent check against mpmath (line_fit_check.py). A case is a line
// "case<TAB>Y_LIMIT[<TAB>X0]" (y's limit of error as typed, maybe empty;
// X0 as typed: also u of a + b·x₀ through the budget, a and b kept as the
// page keeps them), then the pairs' lines as a student types them, given
// to fit_line as they are, then a line "end". Each answer is one line of
// tab-separated NAME=VALUE fields: fault (the sentence, empty when there is
// none), n, points (each pair read, "x,y;x,y…"), the fit's numbers, the
// residuals ("e;e…"), perfect, r_text, differences (0 or 1), why,
// half_count and the differences' numbers, and u_at where X0 is given; the
// doubles as hexadecimal floats.
#include <cmath>
#include <iostream>
#include <string>

#include "given_quantity.h"
#include "hex_floats.h"
#include "line_fit.h"

namespace {

void field(const char* name, const std::string& value) { std::cout << '\t' << name << '=' << value; }

void field(const char* name, double value) { field(name, hex_text(value)); }

}  // namespace

int main() {
    static line_fit f;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.compare(0, 5, "case\t") != 0) {
            continue;
        }
        const std::size_t tab = line.find('\t', 5);
        const std::string y_limit = line.substr(5, tab == std::string::npos ? std::string::npos : tab - 5);
        const std::string at = tab == std::string::npos ? "" : line.substr(tab + 1);
        std::string pairs;
        while (std::getline(std::cin, line) && line != "end") {
            pairs += line;
            pairs += '\n';
        }
        fit_line(pairs, y_limit, false, coverage::standard, f);
        std::cout << "fault=" << f.fault.view();
        field("n", std::to_string(f.n));
        std::string points;
        for (int i = 0; i < f.n; ++i) {
            if (i > 0) {
                points += ';';
            }
            points += hex_text(f.x[i]);
            points += ',';
            points += hex_text(f.y[i]);
        }
        field("points", points);
        field("a", f.a);
        field("b", f.b);
        field("r", f.r);
        field("s", f.s);
        field("u_a", f.u_a);
        field("u_b", f.u_b);
        field("cov_ab", f.cov_ab);
        std::string residuals;
        for (int i = 0; f.fault.size == 0 && i < f.n; ++i) {
            if (i > 0) {
                residuals += ';';
            }
            residuals += hex_text(f.residual[i]);
        }
        field("residuals", residuals);
        field("perfect", f.perfect ? "1" : "0");
        field("r_text", std::string(f.r_text.view()));
        field("differences", f.differences ? "1" : "0");
        field("why", std::string(f.differences_why.view()));
        field("half_count", std::to_string(f.half_count));
        field("spacing", f.spacing);
        field("delta_mean", f.delta_mean);
        field("u_delta_type_a", f.u_delta_type_a);
        field("u_delta_type_b", f.u_delta_type_b);
        field("u_delta", f.u_delta);
        field("differences_slope", f.differences_slope);
        field("u_differences_slope", f.u_differences_slope);
        if (!at.empty() && f.fault.size == 0) {
            // a + b·x₀ with a and b kept as the page keeps them: the
            // intercept with its line's x̄ and u(ȳ).
            given_quantity given[2];
            fitted_pair(f, "a", "b", given);
            quantity q[2];
            quantities_of(given, 2, q);
            static indirect_result r;
            r = indirect_of("a + b*" + at, q, 2, false);
            field("u_at", r.fault.size > 0 ? std::string(r.fault.view()) : hex_text(r.u_c));
        }
        std::cout << '\n';
    }
    return 0;
}
