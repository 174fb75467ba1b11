// A polynomial's prediction through its parameters kept as a group, for
// the independent check against mpmath (fit_group_check.py). A case is a
// line "case<TAB>DEGREE<TAB>WEIGHTS<TAB>X0;X0;..." (WEIGHTS none or u_y),
// then the points as a student types them, then a line "end"; the
// parameters b0 … bN are kept as the fit panel keeps them (fit_group.h),
// and y = b0 + b1*(X0) + … + bN*(X0)^N is given to indirect measurement for
// each X0 as typed. Each answer is one line of tab-separated fields:
// fault (the fit's, empty when there is none), points ("x,y,u(y);…"),
// cov (the covariance matrix row by row), then for each X0 "at=X0;fault=…;
// u=U;c=C,C,…;terms=T,T,…" (the budget's fault, empty when there is none;
// u_C, the coefficients and the covariance rows' terms in the budget's
// order), the doubles as hexadecimal floats.
#include <iostream>
#include <sstream>
#include <string>

#include "fit_group.h"
#include "hex_floats.h"

namespace {

// item after the others in text, apart by between.
void append(std::string& text, const char* between, const std::string& item) {
    if (!text.empty()) {
        text += between;
    }
    text += item;
}

}  // namespace

int main() {
    static model_fit f;
    static indirect_result r;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.compare(0, 5, "case\t") != 0) {
            continue;
        }
        std::istringstream head(line.substr(5));
        std::string degree, weights, at;
        std::getline(head, degree, '\t');
        std::getline(head, weights, '\t');
        std::getline(head, at, '\t');
        std::string data;
        while (std::getline(std::cin, line) && line != "end") {
            data += line + '\n';
        }
        fit_model(data, model_kind::polynomial, std::stod(degree), "", "",
                  weights == "u_y" ? weighting::u_y : weighting::none, false, coverage::standard, f);
        std::cout << "fault=" << f.fault.view();
        std::string points, cov;
        for (int i = 0; i < f.n; ++i) {
            append(points, ";", hex_text(f.x[i]) + "," + hex_text(f.y[i]) + "," + hex_text(f.u_y[i]));
        }
        for (int k = 0; k < f.p * f.p && f.fault.size == 0; ++k) {
            append(cov, ";", hex_text(f.covariance[k]));
        }
        std::cout << "\tpoints=" << points << "\tcov=" << cov;
        given_quantity given[model_most_parameters];
        quantity q[model_most_parameters];
        kept_group(f, "fit", given);
        const int count = quantities_of(given, f.p, q);
        const lab_text said = group_fault(given, f.p);
        std::istringstream places(at);
        for (std::string x0; f.fault.size == 0 && std::getline(places, x0, ';');) {
            std::string formula = "y = b0";
            for (int k = 1; k < f.p; ++k) {
                formula += " + b" + std::to_string(k) + "*(" + x0 + ")^" + std::to_string(k);
            }
            r = indirect_of(formula, q, count, false);
            std::string c, terms;
            for (int k = 0; k < r.rows; ++k) {
                append(c, ",", hex_text(r.row[k].c));
            }
            for (int k = 0; k < r.covariance_rows; ++k) {
                append(terms, ",", hex_text(r.covariance[k].term));
            }
            std::cout << "\tat=" << x0 << ";fault=" << (said.size > 0 ? said.view() : r.fault.view())
                      << ";u=" << hex_text(r.u_c) << ";c=" << c << ";terms=" << terms;
        }
        std::cout << '\n';
    }
    return 0;
}
