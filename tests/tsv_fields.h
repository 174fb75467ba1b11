// A line of a table of cases (*.tsv) split at its tabs into its fields.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> tsv_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t to = line.find('\t'); to != std::string::npos; to = line.find('\t', from)) {
        fields.push_back(line.substr(from, to - from));
        from = to + 1;
    }
    fields.push_back(line.substr(from));
    return fields;
}
