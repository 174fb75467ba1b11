// The arithmetic, bit for bit. Expected patterns come from an independent
// two-pass computation in IEEE double (every operation rounded separately).
#include "evaluation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// The not-a-number the hardware produces for 0 / 0 (on x86 its sign bit is set).
std::uint64_t default_nan_bits() {
    volatile double zero = 0.0;
    return std::bit_cast<std::uint64_t>(zero / zero);
}

constexpr std::uint64_t default_nan = 1;  // marker: expect default_nan_bits()

struct arithmetic_case {
    const char* name;
    std::int32_t n;
    std::vector<double> values;
    std::uint64_t mean_bits;
    std::uint64_t uncertainty_bits;
};

const std::vector<arithmetic_case> cases = {
    {"two and four", 2, {2.0, 4.0}, 0x4008000000000000, 0x3ff0000000000000},
    {"one two three: sqrt(2/3/2)", 3, {1.0, 2.0, 3.0}, 0x4000000000000000, 0x3fe279a74590331c},
    {"equal whole numbers", 4, {7.0, 7.0, 7.0, 7.0}, 0x401c000000000000, 0x0},
    {"three tenths: mean one ulp above 0.1", 3, {0.1, 0.1, 0.1}, 0x3fb999999999999b, 0x3c66a09e667f3bcd},
    {"large common offset", 4, {1e9 + 0.1, 1e9 + 0.2, 1e9 + 0.3, 1e9 + 0.4}, 0x41cdcd6500200001, 0x3fb0865460bbaf27},
    {"mixed signs and a negative zero", 5, {-1.5, 2.25, 1e-3, 7.0, -0.0}, 0x3ff8cd9e83e425af, 0x3ff7cfd013644f5f},
    // d * d + q fused into one rounding would give ...52d.
    {"square and sum rounded apart",
     3,
     {0x1.9f57fda425f45p+2, 0x1.2049c4ae46285p+3, 0x1.21cea936f94f9p+0},
     0x40162ca65c4d0330,
     0x4002949e1f28522e},
    {"squares beyond the double range", 2, {1e200, -1e200}, 0x0, 0x7ff0000000000000},
    {"an infinite value", 2, {std::numeric_limits<double>::infinity(), 1.0}, 0x7ff0000000000000, default_nan},
    {"one value", 1, {5.5}, 0x4016000000000000, default_nan},
    {"no value", 0, {}, default_nan, default_nan},
    {"negative count reads nothing", -3, {}, 0x8000000000000000, 0x0},
    {"smallest count: n - 1 wraps",
     std::numeric_limits<std::int32_t>::min(),
     {},
     0x8000000000000000,
     0x8000000000000000},
};

std::uint64_t expected(std::uint64_t bits) { return bits == default_nan ? default_nan_bits() : bits; }

TEST(Evaluation, BitExactResults) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Negative counts must read nothing: hand them no storage at all.
        const double* values = c.values.empty() ? nullptr : c.values.data();
        const double mean = mean_of(c.n, values);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(mean), expected(c.mean_bits));
        const double u = type_a_uncertainty(c.n, values, mean);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(u), expected(c.uncertainty_bits));
    }
}

}  // namespace
