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
// ends, in hexadecimal, as the lab's module computes them (by the same
// rules, monte_carlo_report.h), and the verdict on the GUM's result. With room for every draw the adaptive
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

#include "given_quantity.h"
#include "monte_carlo_report.h"

namespace {

constexpr const char* verdict_names[] = {"validated", "not_validated", "not_yet", "none"};

std::uint64_t bits_of(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

}  // namespace

int main() {
    // (Untouched until drawn into: a run that stops early costs no more.)
    static const auto values = std::make_unique_for_overwrite<double[]>(most_trials);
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
            given_quantity& added = given.emplace_back();
            added.mean = number(mean);
            added.u = number(u);
            added.u_a = number(u_a);
            added.count = number(count);
            added.freedom = number(freedom);
            added.covariance = number(covariance);
            added.fit_x_mean = number(x_mean);
            added.fit_u_y_mean = number(u_y_mean);
        } else if (word == "end") {
            const int count = static_cast<int>(given.size());
            for (std::size_t k = 0; k < given.size(); ++k) {
                given[k].symbol = symbols[k];
                given[k].partner = partners[k];
                given[k].limit = limits[k];
            }
            static monte_carlo_report report;
            monte_carlo_options options;
            options.least = least;
            report_monte_carlo(formula, given.data(), count, seed, values.get(), most_trials, report, options);
            if (report.fault.size > 0) {
                std::printf("fault\n");
                continue;
            }
            const monte_carlo_result& r = report.run;
            std::printf("%" PRId64, r.trials);
            for (const double v : {r.y, r.u, r.low, r.high, r.shortest_low, r.shortest_high}) {
                std::printf(" %016" PRIx64, bits_of(v));
            }
            std::printf(" %s\n", verdict_names[static_cast<int>(report.verdict_given)]);
            std::fflush(stdout);
        }
    }
    return 0;
}
