// The Monte Carlo method natively, for the page's module to be held to
// (web_monte_carlo.mjs): cases on standard input,
//   case FORMULA
//   seed N
//   least N                           (at least N draws; 0 unless told)
//   q SYMBOL MEAN U U_A COUNT FREEDOM PARTNER COVARIANCE LIMIT   (one a quantity;
//                                     nan for none, - for no partner or limit)
//   end
// each answered with one line: M and the bits of y, u and the intervals'
// ends, in hexadecimal, as the lab's module computes them (its quantities
// read as the module reads them). With room for every draw the adaptive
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
#include "monte_carlo.h"
#include "reading.h"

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
    std::vector<quantity> q;
    std::vector<double> u_a, readings;
    std::vector<char> own_freedom;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "case") {
            formula = line.substr(5);
            symbols.clear();
            partners.clear();
            limits.clear();
            q.clear();
            u_a.clear();
            readings.clear();
            own_freedom.clear();
        } else if (word == "seed") {
            in >> seed;
        } else if (word == "least") {
            in >> least;
        } else if (word == "q") {
            std::string symbol, mean, u, a, count, freedom, partner, covariance, limit;
            in >> symbol >> mean >> u >> a >> count >> freedom >> partner >> covariance >> limit;
            symbols.push_back(symbol);
            partners.push_back(partner == "-" ? "" : partner);
            limits.push_back(limit == "-" ? "" : limit);
            u_a.push_back(std::strtod(a.c_str(), nullptr));
            readings.push_back(std::strtod(count.c_str(), nullptr));
            q.push_back({});
            quantity& added = q.back();
            added.mean = std::strtod(mean.c_str(), nullptr);
            added.u = std::strtod(u.c_str(), nullptr);
            const double f = std::strtod(freedom.c_str(), nullptr);
            own_freedom.push_back(std::isnan(f) ? 0 : 1);
            added.freedom =
                std::isnan(f) ? freedom_of_measured(added.u, u_a.back(), static_cast<int>(readings.back())) : f;
            added.covariance = std::strtod(covariance.c_str(), nullptr);
        } else if (word == "end") {
            const std::size_t count = q.size();
            for (std::size_t k = 0; k < count; ++k) {
                q[k].symbol = symbols[k];
                for (std::size_t j = 0; j < count && !partners[k].empty(); ++j) {
                    if (j != k && symbols[j] == partners[k]) {
                        q[k].partner = static_cast<int>(j);
                    }
                }
            }
            lab_text fault;
            if (!parse_formula(formula, q.data(), static_cast<int>(count), p, fault)) {
                std::printf("fault\n");
                continue;
            }
            std::vector<double> limit(count, 0.0);
            for (std::size_t k = 0; k < count; ++k) {
                double v = 0.0;
                if (read_limit(limits[k], v) == limit_reading::number) {
                    limit[k] = v;
                }
                if (own_freedom[k] != 0 && q[k].partner < 0) {  // a fitted line's slope or intercept alone
                    u_a[k] = q[k].u;
                    readings[k] = q[k].freedom + 1.0;
                }
            }
            std::vector<draw_input> inputs(count);
            inputs_of(q.data(), u_a.data(), readings.data(), limit.data(), static_cast<int>(count), inputs.data());
            static monte_carlo_result r;
            monte_carlo(p, inputs.data(), static_cast<int>(count), seed, values.get(), most_trials, r, least);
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
