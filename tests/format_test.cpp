// Results as "%lf" writes them on glibc: fixed point, six decimals, correctly
// rounded with ties to even, and glibc's texts for the special values.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "text_out.h"

namespace {

std::string formatted(double v) {
    text_out out = out_to_memory();
    put_double(out, v);
    std::string text(out.data, out.len);
    release(out);
    return text;
}

TEST(Format, AsPercentLf) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<double, std::string>> cases = {
        {3.0, "3.000000"},
        {0.5773502691896257, "0.577350"},
        {-0.0, "-0.000000"},
        {-1e-9, "-0.000000"},
        {0.0078125, "0.007812"},  // an exact tie: to even
        {0.0234375, "0.023438"},  // an exact tie: to even
        {0.0000005, "0.000000"},  // not a tie: the double lies just below
        {1e22, "10000000000000000000000.000000"},
        {0x1.fffffffffffffp+1023,
         "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558"
         "632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245"
         "490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168"
         "738177180919299881250404026184124858368"
         ".000000"},
        {inf, "inf"},
        {-inf, "-inf"},
        {nan, "nan"},
        {-nan, "-nan"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(formatted(value), text);
    }
}

#ifndef _WIN32
TEST(Format, AgreesWithGlibcPrintf) {
    std::mt19937_64 random(936);
    char expected[512];
    for (int i = 0; i < 200000; ++i) {
        double v = std::bit_cast<double>(random());
        if (i % 2 == 0) {
            v = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 120) - 90);
        }
        std::snprintf(expected, sizeof expected, "%lf", v);
        ASSERT_EQ(formatted(v), expected) << std::hexfloat << v;
    }
}
#endif

// The program's own writer against the C++ library's (to_chars with six
// decimals, correctly rounded, ties to even): random doubles of every
// magnitude, exact ties of the sixth decimal, the ends of the range.
TEST(Format, AgreesWithToChars) {
    std::mt19937_64 random(1059);
    std::vector<double> values = {
        0.0,    0x1p-1074,  0x1.fffffffffffffp+1023, 0x1p-1022, 5e-7, 1.5e-6, 2.5e-6, 999999.9999995,
        0x1p52, 0x1p53 + 2, 4503599627370495.5};
    for (int k = -1074; k <= 1023; ++k) {
        values.push_back(std::ldexp(1.0, k));
    }
    for (int i = 0; i < 100000; ++i) {
        values.push_back(std::bit_cast<double>(random() & ~(std::uint64_t{1} << 63)));
        // Quotients of 2^20, exact doubles of many binary digits.
        values.push_back((static_cast<double>(random() % 2000000000) + 0.5) / 1048576.0);
        values.push_back(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 140) - 100));
    }
    char expected[400];
    char got[printed_most];
    for (double v : values) {
        for (double signed_v : {v, -v}) {
            const auto end = std::to_chars(expected, expected + sizeof expected, signed_v, std::chars_format::fixed, 6);
            ASSERT_EQ(std::string(got, print_double(got, signed_v)), std::string(expected, end.ptr))
                << std::hexfloat << signed_v;
        }
    }
}

TEST(Format, Integers) {
    text_out out = out_to_memory();
    put_int(out, 1);
    put(out, " ");
    put_int(out, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(std::string(out.data, out.len), "1 2147483647");
    release(out);
}

}  // namespace
