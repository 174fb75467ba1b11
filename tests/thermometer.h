// GUM H.3, the calibration of a thermometer: its eleven readings t_k (°C)
// and their corrections b_k (°C), which the unit suites of the line fit,
// indirect measurement and the Monte Carlo method fit a line through.
#pragma once

#include <string>

inline constexpr const char* thermometer_t[] = {"21.521", "22.012", "22.512", "23.003", "23.507", "23.999",
                                                "24.513", "25.002", "25.503", "26.010", "26.511"};
inline constexpr const char* thermometer_b[] = {"-0.171", "-0.169", "-0.166", "-0.159", "-0.164", "-0.165",
                                                "-0.156", "-0.157", "-0.159", "-0.161", "-0.160"};

// The pairs as a student types them, one a line: t − t0 (t0 a whole number
// of degrees below every t: the same decimals) against b; GUM H.3 fits
// them against t − 20 °C.
inline std::string thermometer_pairs(int t0 = 0) {
    std::string pairs;
    for (int k = 0; k < 11; ++k) {
        const std::string t = thermometer_t[k];
        const std::size_t point = t.find('.');
        pairs += std::to_string(std::stoi(t.substr(0, point)) - t0) + t.substr(point) + ' ' + thermometer_b[k] + '\n';
    }
    return pairs;
}
