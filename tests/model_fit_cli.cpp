// The fit by model for cases read from standard input, for the independent
// check against mpmath (model_fit_check.py). A case is a line
// "case<TAB>MODEL<TAB>DEGREE<TAB>WEIGHTS<TAB>FORMULA<TAB>STARTS" (MODEL one
// of line origin polynomial formula, WEIGHTS one of none u_y u_x_u_y),
// then the data's lines as a student types them, given to fit_model as
// they are, then a line "end". Each answer is one line of tab-separated
// NAME=VALUE fields: fault (the sentence, empty when there is none), n, p,
// freedom, points ("x,y,u(y),u(x);…"), symbols, values, u, cov (row by
// row), s, chi2, q, verdict, residuals, weighted (the weighted residuals),
// curve_x, curve_y, lines and expressions ("|" apart), r (the
// correlations' texts) and evaluations; the doubles as hexadecimal floats.
#include <iostream>
#include <string>

#include "hex_floats.h"
#include "model_fit.h"

namespace {

void field(const char* name, const std::string& value) { std::cout << '\t' << name << '=' << value; }

// item after the others in text, apart by between.
void append(std::string& text, const char* between, std::string_view item) {
    if (!text.empty()) {
        text += between;
    }
    text += item;
}

std::string list(const double* v, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        append(text, ";", hex_text(v[i]));
    }
    return text;
}

model_kind model_of(const std::string& name) {
    return name == "origin"       ? model_kind::origin
           : name == "polynomial" ? model_kind::polynomial
           : name == "formula"    ? model_kind::formula
                                  : model_kind::line;
}

weighting weights_of(const std::string& name) {
    return name == "u_y" ? weighting::u_y : name == "u_x_u_y" ? weighting::u_x_u_y : weighting::none;
}

}  // namespace

int main() {
    static model_fit f;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.compare(0, 5, "case\t") != 0) {
            continue;
        }
        std::string parts[5];
        std::size_t at = 5;
        for (int k = 0; k < 5; ++k) {
            const std::size_t tab = k < 4 ? line.find('\t', at) : std::string::npos;
            parts[k] = line.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
            at = tab == std::string::npos ? line.size() : tab + 1;
        }
        std::string data;
        while (std::getline(std::cin, line) && line != "end") {
            data += line + '\n';
        }
        fit_model(data, model_of(parts[0]), std::stod(parts[1]), parts[3], parts[4], weights_of(parts[2]), false,
                  coverage::standard, f);
        std::cout << "fault=" << f.fault.view();
        field("n", std::to_string(f.n));
        field("p", std::to_string(f.p));
        field("freedom", std::to_string(f.freedom));
        std::string points;
        for (int i = 0; i < f.n; ++i) {
            append(points, ";",
                   hex_text(f.x[i]) + "," + hex_text(f.y[i]) + "," + hex_text(f.u_y[i]) + "," + hex_text(f.u_x[i]));
        }
        field("points", points);
        std::string symbols;
        std::string lines;
        std::string expressions;
        double values[model_most_parameters];
        double u[model_most_parameters];
        for (int k = 0; k < f.p; ++k) {
            append(symbols, ";", f.parameter[k].symbol.view());
            append(lines, "|", f.parameter[k].line.view());
            append(expressions, "|", f.parameter[k].expression.view());
            values[k] = f.parameter[k].value;
            u[k] = f.parameter[k].u;
        }
        field("symbols", symbols);
        field("values", list(values, f.p));
        field("u", list(u, f.p));
        field("cov", list(f.covariance, f.p * f.p));
        field("s", hex_text(f.s));
        field("chi2", hex_text(f.chi_square.chi_square));
        field("q", hex_text(f.chi_square.probability));
        field("verdict", std::to_string(static_cast<int>(f.chi_square.verdict)));
        field("residuals", list(f.residual, f.n));
        field("weighted", list(f.weighted_residual, f.weighted_residuals));
        field("curve_x", list(f.curve_x, f.curve_points));
        field("curve_y", list(f.curve_y, f.curve_points));
        field("lines", lines);
        field("expressions", expressions);
        std::string r;
        for (int k = 0; k < f.correlations; ++k) {
            append(r, "|", f.correlation[k].r_text.view());
        }
        field("r", r);
        field("evaluations", std::to_string(f.evaluations));
        std::cout << '\n';
    }
    return 0;
}
