// Quantities with units as si_formula_cases.tsv writes them, "F=9.800±0.001
// N; L=80.00±0.05 cm", for the unit tests and si_formula_cli.
#pragma once

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "formula.h"

// The quantities, their symbols and units kept here (the quantities point
// at them).
struct typed_quantities {
    std::deque<std::string> texts;
    std::vector<quantity> list;
};

inline typed_quantities typed_quantities_of(const std::string& field) {
    typed_quantities q;
    std::size_t from = 0;
    while (from < field.size()) {
        std::size_t to = field.find("; ", from);
        to = to == std::string::npos ? field.size() : to;
        const std::string item = field.substr(from, to - from);
        from = to + 2;
        const std::size_t equals = item.find('=');
        const std::size_t plus_minus = item.find("±");
        const std::size_t space = item.find(' ', plus_minus);
        const std::string& symbol = q.texts.emplace_back(item.substr(0, equals));
        const std::string& unit = q.texts.emplace_back(space == std::string::npos ? "" : item.substr(space + 1));
        quantity added;
        added.symbol = symbol;
        added.mean = std::strtod(item.substr(equals + 1, plus_minus - equals - 1).c_str(), nullptr);
        added.u = std::strtod(item.substr(plus_minus + 2, space - plus_minus - 2).c_str(), nullptr);
        added.unit = unit;
        q.list.push_back(added);
    }
    return q;
}
