#include "evaluation.h"

#include <cmath>

// Plain two-pass double arithmetic: every sum, square and quotient is rounded
// to double before the next step uses it. The build forbids contracting a
// multiply and an add into one fused operation, and no wider type is used.

double mean_of(std::int32_t n, const double* values) {
    double s = 0.0;
    for (std::int32_t k = 0; k < n; ++k) {
        s = s + values[k];
    }
    return s / static_cast<double>(n);
}

double type_a_uncertainty(std::int32_t n, const double* values, double mean) {
    double q = 0.0;
    for (std::int32_t k = 0; k < n; ++k) {
        const double d = values[k] - mean;
        q = d * d + q;
    }
    q = q / static_cast<double>(n);
    // n - 1 in 32-bit two's complement: the smallest count wraps to the largest.
    const auto m = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) - 1u);
    q = q / static_cast<double>(m);
    return std::sqrt(q);
}
