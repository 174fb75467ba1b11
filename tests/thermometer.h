// GUM H.3, the calibration of a thermometer: its eleven readings t_k (°C)
// and their corrections b_k (°C), from thermometer_cases.tsv (built in as
// thermometer_cases_tsv, which the page's tests read too), which the unit
// suites of the line fit, indirect measurement and the Monte Carlo method
// fit a line through.
#pragma once

#include <sstream>
#include <string>

#include "thermometer_cases.h"

// The pairs as a student types them, one a line: t − t0 (t0 a whole number
// of degrees below every t: the same decimals) against b; GUM H.3 fits
// them against t − 20 °C.
inline std::string thermometer_pairs(int t0 = 0) {
    std::istringstream lines(thermometer_cases_tsv);
    std::string line, pairs;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t tab = line.find('\t');
        const std::string t = line.substr(0, tab);
        const std::size_t point = t.find('.');
        pairs +=
            std::to_string(std::stoi(t.substr(0, point)) - t0) + t.substr(point) + ' ' + line.substr(tab + 1) + '\n';
    }
    return pairs;
}
