// One of NIST's StRD nonlinear least-squares problems read from its file
// as NIST publishes it (tests/nist/*.dat): the model written in the lab's
// formula grammar (the file's own text, with ** as ^, [ ] as ( ), arctan
// as atan and the "+ e" dropped), the parameters' two starting points, the
// certified values and standard deviations, the residual sum of squares,
// and the data (y, then x). For nist_nls_test.cpp and the benchmark.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

struct nist_problem {
    std::string model;  // in the lab's grammar
    std::vector<std::string> symbols;
    std::vector<std::string> start[2];
    std::vector<double> certified;
    std::vector<double> certified_sd;
    double certified_rss = 0.0;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<std::string> y_text;  // as the file writes them
    std::vector<std::string> x_text;
};

inline std::string nist_replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The problem in text (a .dat file's contents); its model empty where the
// file is not read.
inline nist_problem nist_problem_of(const std::string& text) {
    nist_problem p;
    std::istringstream in(text);
    std::string line;
    bool model = false;
    bool data = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (data) {
            std::string y, x;
            std::istringstream values(line);
            if (values >> y >> x) {
                p.y.push_back(std::strtod(y.c_str(), nullptr));
                p.x.push_back(std::strtod(x.c_str(), nullptr));
                p.y_text.push_back(y);
                p.x_text.push_back(x);
            }
            continue;
        }
        if (first == "Model:") {
            model = true;
            continue;
        }
        if (model) {
            // (The model is the line "y = …" and those after it, up to a
            // blank line: a constant's value may come before it.)
            if (p.model.empty() && (first.empty() || first[0] != 'y' || line.find('=') == std::string::npos)) {
                continue;
            }
            if (line.find_first_not_of(' ') == std::string::npos) {
                model = false;
                continue;
            }
            p.model += line.substr(line.find_first_not_of(' '));
            continue;
        }
        if (first.size() >= 2 && first[0] == 'b' && first.find_first_not_of("0123456789", 1) == std::string::npos) {
            std::string equals, s1, s2, c, sd;
            if (words >> equals >> s1 >> s2 >> c >> sd && equals == "=") {
                p.symbols.push_back(first);
                p.start[0].push_back(s1);
                p.start[1].push_back(s2);
                p.certified.push_back(std::strtod(c.c_str(), nullptr));
                p.certified_sd.push_back(std::strtod(sd.c_str(), nullptr));
            }
            continue;
        }
        if (line.find("Residual Sum of Squares:") != std::string::npos) {
            p.certified_rss = std::strtod(line.substr(line.find(':') + 1).c_str(), nullptr);
            continue;
        }
        std::string second, third;
        if (first == "Data:" && words >> second >> third && second == "y" && third == "x") {
            data = true;
        }
    }
    // "+ e" ends the model: the error term.
    const std::size_t end = p.model.find_last_not_of(' ');
    if (end != std::string::npos && p.model[end] == 'e') {
        const std::size_t plus = p.model.find_last_not_of(' ', end - 1);
        if (plus != std::string::npos && p.model[plus] == '+') {
            p.model.erase(plus);
        }
    }
    p.model = nist_replaced(p.model, "**", "^");
    p.model = nist_replaced(p.model, "[", "(");
    p.model = nist_replaced(p.model, "]", ")");
    p.model = nist_replaced(p.model, "arctan", "atan");
    return p;
}
