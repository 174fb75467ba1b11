// The Monte Carlo method natively, for the page's module to be held to
// (web_monte_carlo.mjs): cases on standard input,
//   case FORMULA
//   seed N
//   least N                           (at least N draws; 0 unless told)
//   q SYMBOL MEAN U U_A COUNT FREEDOM PARTNER COVARIANCE LIMIT [X_MEAN U_Y_MEAN
//     [GROUP INDEX COV,COV,...]]      (one a quantity; nan for none, - for no
//                                     partner or limit; an intercept's line's
//                                     x̄ and u(ȳ) where it carries them; a
//                                     fit's parameter's group, its place and
//                                     its row of the group's matrix; - for
//                                     none)
//   end
// each answered with one line: M and the bits of y, u and the intervals'
// ends, in hexadecimal, as the lab's module computes them (by the same
// entry, run_monte_carlo in monte_carlo_report.h, in room that it grows as
// the module's: a run not done in its first room of 2 × 10^6 goes on in
// room for 10^7), and the verdict on the GUM's result.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "given_quantity.h"
#include "monte_carlo_report.h"

namespace {

constexpr const char* verdict_names[] = {"validated", "not_validated", "not_yet", "none"};

// Room for count values from the C library's heap.
double* resized(double* values, std::int64_t count) {
    return static_cast<double*>(std::realloc(values, static_cast<std::size_t>(count) * sizeof(double)));
}

std::uint64_t bits_of(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

}  // namespace

int main() {
    // (Kept from case to case, as the module keeps it from call to call.)
    monte_carlo_room room{.resize = resized};
    std::string line, formula;
    std::uint64_t seed = 0;
    std::int64_t least = 0;
    std::vector<std::string> symbols, partners, limits, groups;
    std::vector<std::vector<double>> rows;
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
            groups.clear();
            rows.clear();
            given.clear();
            least = 0;
        } else if (word == "seed") {
            in >> seed;
        } else if (word == "least") {
            in >> least;
        } else if (word == "q") {
            std::string symbol, mean, u, u_a, count, freedom, partner, covariance, limit;
            std::string x_mean = "nan", u_y_mean = "nan", group, index = "0", row;
            in >> symbol >> mean >> u >> u_a >> count >> freedom >> partner >> covariance >> limit >> x_mean >>
                u_y_mean >> group >> index >> row;
            symbols.push_back(symbol);
            partners.push_back(partner == "-" ? "" : partner);
            limits.push_back(limit == "-" ? "" : limit);
            groups.push_back(group == "-" ? "" : group);
            const auto number = [](const std::string& text) { return std::strtod(text.c_str(), nullptr); };
            std::vector<double>& numbers = rows.emplace_back();
            std::istringstream items(row == "-" ? "" : row);
            for (std::string item; std::getline(items, item, ',');) {
                numbers.push_back(number(item));
            }
            given_quantity& added = given.emplace_back();
            added.mean = number(mean);
            added.u = number(u);
            added.u_type_a = number(u_a);
            added.count = number(count);
            added.freedom = number(freedom);
            added.covariance = number(covariance);
            added.fit_x_mean = number(x_mean);
            added.fit_u_y_mean = number(u_y_mean);
            added.fit_index = number(index);
        } else if (word == "end") {
            const int count = static_cast<int>(given.size());
            for (std::size_t k = 0; k < given.size(); ++k) {
                given[k].symbol = symbols[k];
                given[k].partner = partners[k];
                given[k].limit = limits[k];
                given[k].fit_group = groups[k];
                given[k].fit_covariances = rows[k].data();
                given[k].fit_covariance_count = static_cast<int>(rows[k].size());
            }
            static monte_carlo_report report;
            run_monte_carlo(formula, given.data(), count, seed, {.least = least}, room, report);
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
    std::free(room.values);
    std::free(room.scratch);
    return 0;
}
