// Weighted polynomial fits and York's lines for cases read from standard
// input, for the independent check against mpmath (linear_models_check.py).
// A case is a line "weighted<TAB>DEGREE<TAB>ORIGIN" (ORIGIN 0 or 1) then
// lines "x y u(y)", or a line "york" then lines "x y u(x) u(y)", the
// numbers as hexadecimal floats; then a line "end". Each answer is one line
// of tab-separated NAME=VALUE fields, the doubles as hexadecimal floats:
// fault, then for a polynomial b (by power), cov (row by row), chi2, p and
// verdict; for York a, b, u_a, u_b, cov, chi2, p, verdict and iterations.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "hex_floats.h"
#include "linear_models.h"

namespace {

std::string list(const double* v, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            text += ';';
        }
        text += hex_text(v[i]);
    }
    return text;
}

}  // namespace

int main() {
    static polynomial_fit fit;
    static york_fit york;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream head(line);
        std::string kind;
        int degree = 0;
        int origin = 0;
        head >> kind >> degree >> origin;
        std::vector<double> columns[4];
        while (std::getline(std::cin, line) && line != "end") {
            std::istringstream values(line);
            std::string v;
            for (int c = 0; values >> v && c < 4; ++c) {
                columns[c].push_back(hex_double(v));
            }
        }
        const int n = static_cast<int>(columns[0].size());
        if (kind == "weighted") {
            fit_polynomial(columns[0].data(), columns[1].data(), columns[2].data(), n, degree, origin == 1, fit);
            std::cout << "fault=" << fit.fault.view() << "\tb=" << list(fit.b, fit.degree + 1) << "\tcov=";
            for (int k = 0; k <= fit.degree; ++k) {
                std::cout << (k > 0 ? ";" : "") << list(fit.covariance[k], fit.degree + 1);
            }
            std::cout << "\tchi2=" << hex_text(fit.chi_square.chi_square)
                      << "\tp=" << hex_text(fit.chi_square.probability)
                      << "\tverdict=" << static_cast<int>(fit.chi_square.verdict) << '\n';
        } else if (kind == "york") {
            fit_york(columns[0].data(), columns[1].data(), columns[2].data(), columns[3].data(), n, york);
            std::cout << "fault=" << york.fault.view() << "\ta=" << hex_text(york.a) << "\tb=" << hex_text(york.b)
                      << "\tu_a=" << hex_text(york.u_a) << "\tu_b=" << hex_text(york.u_b)
                      << "\tcov=" << hex_text(york.cov_ab) << "\tchi2=" << hex_text(york.chi_square.chi_square)
                      << "\tp=" << hex_text(york.chi_square.probability)
                      << "\tverdict=" << static_cast<int>(york.chi_square.verdict) << "\titerations=" << york.iterations
                      << '\n';
        }
    }
}
