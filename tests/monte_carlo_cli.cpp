// The Monte Carlo method natively, for the page's module to be held to
// (web_monte_carlo.mjs): cases on standard input,
//   case FORMULA
//   seed N
//   least N                           (at least N draws; 0 unless told)
//   q SYMBOL MEAN U U_A COUNT FREEDOM PARTNER COVARIANCE LIMIT [X_MEAN U_Y_MEAN]
//                                     (one a quantity; nan for none, - for no
//                                     partner or limit; an intercept's line's
//                                     x̄ and u(ȳ) where it carries them)
//   end
// each answered with one line: M and the bits of y, u and the intervals'
// ends, in hexadecimal, as the lab's module computes them (its quantities
// made by the same rule, given_quantity.h). With room for every draw the adaptive
// procedure may make (10^7): the module makes a run that is not stable in
// its first room of 2 × 10^6 again from the same seed in room for them all,
// and must give the same.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formula_program.h"
#include "given_quantity.h"
#include "monte_carlo.h"

namespace {

std::uint64_t bits_of(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

}  // namespace

int main() {
    // (Untouched until drawn into: a run that stops early costs no more.)
    static const auto values = std::make_unique_for_overwrite<double[]>(most_trials);
    static program p;
    std::string line, formula;
    std::uint64_t seed = 0;
    std::int64_t least = 0;
    std::vector<std::string> symbols, partners, limits;
    std::vector<given_quantity> given;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "case") {
            formula = line.substr(5);
            symbols.clear();
            partners.clear();
            limits.clear();
            given.clear();
            least = 0;
        } else if (word == "seed") {
            in >> seed;
        } else if (word == "least") {
            in >> least;
        } else if (word == "q") {
            std::string symbol, mean, u, u_a, count, freedom, partner, covariance, limit;
            std::string x_mean = "nan", u_y_mean = "nan";
            in >> symbol >> mean >> u >> u_a >> count >> freedom >> partner >> covariance >> limit >> x_mean >>
                u_y_mean;
            symbols.push_back(symbol);
            partners.push_back(partner == "-" ? "" : partner);
            limits.push_back(limit == "-" ? "" : limit);
            const auto number = [](const std::string& text) { return std::strtod(text.c_str(), nullptr); };
            given.push_back({{},
                             number(mean),
                             number(u),
                             number(u_a),
                             number(count),
                             number(freedom),
                             {},
                             number(covariance),
                             {},
                             number(x_mean),
                             number(u_y_mean)});
        } else if (word == "end") {
            const int count = static_cast<int>(given.size());
            for (std::size_t k = 0; k < given.size(); ++k) {
                given[k].symbol = symbols[k];
                given[k].partner = partners[k];
                given[k].limit = limits[k];
            }
            std::vector<quantity> q(given.size());
            quantities_of(given.data(), count, q.data());
            lab_text fault;
            if (!parse_formula(formula, q.data(), count, p, fault)) {
                std::printf("fault\n");
                continue;
            }
            std::vector<draw_input> inputs(given.size());
            draw_inputs_of(given.data(), q.data(), count, inputs.data());
            static monte_carlo_result r;
            monte_carlo(p, inputs.data(), count, seed, values.get(), most_trials, r, least);
            std::printf("%" PRId64, r.trials);
            for (const double v : {r.y, r.u, r.low, r.high, r.shortest_low, r.shortest_high}) {
                std::printf(" %016" PRIx64, bits_of(v));
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    return 0;
}
