// The nonlinear fit's time on each of NIST's nonlinear problems
// (tests/nist/*.dat), from both starting points, natively: the best of
// several runs of each, and the slowest problem named at the end.
//
//   curve_fit_bench [NIST_FOLDER]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "curve_fit.h"
#include "nist_problem.h"

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : TYPEA_NIST_FOLDER;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".dat") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    static curve_fit fit;
    double slowest = 0.0;
    std::string slowest_name;
    for (const auto& file : files) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        const nist_problem problem = nist_problem_of(text.str());
        for (int start = 0; start < 2; ++start) {
            std::vector<curve_parameter> parameters;
            for (std::size_t k = 0; k < problem.symbols.size(); ++k) {
                parameters.push_back({problem.symbols[k], problem.start[start][k]});
            }
            double best = 1e300;
            for (int run = 0; run < 7; ++run) {
                const auto from = std::chrono::steady_clock::now();
                fit_curve(problem.model, "x", parameters.data(), static_cast<int>(parameters.size()), problem.x.data(),
                          problem.y.data(), nullptr, static_cast<int>(problem.x.size()), fit);
                const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - from;
                best = std::min(best, took.count());
            }
            const std::string name = file.stem().string() + " start " + std::to_string(start + 1);
            std::printf("%-20s %4d points %2zu parameters %4d evaluations %9.3f ms%s\n", name.c_str(),
                        static_cast<int>(problem.x.size()), parameters.size(), fit.evaluations, best,
                        fit.fault.size > 0 ? "  (no result)" : "");
            if (best > slowest) {
                slowest = best;
                slowest_name = name;
            }
        }
    }
    std::printf("slowest: %s, %.3f ms\n", slowest_name.c_str(), slowest);
}
