// The lab's units: the table of cases worked by hand (unit_cases.tsv, which
// unit_check.py holds to its own reading of the rules), each case given to
// the lab's functions; and what the table cannot say: a fault names only
// what it must, writing then reading keeps a dimension.
#include "unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tsv_fields.h"
#include "unit_cases.h"

namespace {

// "m s-2", "cd rad2 m-2", "1".
unit_dimension dimension_of(const std::string& text) {
    unit_dimension d;
    if (text == "1") {
        return d;
    }
    std::istringstream items(text);
    for (std::string item; items >> item;) {
        std::size_t end = 0;
        while (end < item.size() && (std::isalpha(static_cast<unsigned char>(item[end])) != 0)) {
            ++end;
        }
        const std::string name = item.substr(0, end);
        const int power = end == item.size() ? 1 : std::atoi(item.c_str() + end);
        int k = 0;
        while (k < unit_bases && unit_base_symbol[k] != name) {
            ++k;
        }
        EXPECT_LT(k, unit_bases) << name;
        if (k < unit_bases) {
            d.power[k] += power;
        }
    }
    return d;
}

// n's powers of 2, 3, 5 and 89009813 added to f, times sign (n has no
// other factor).
void add_whole(unit_factor& f, std::uint64_t n, int sign) {
    for (int k = 0; k < unit_factor_bases - 1; ++k) {
        while (n % unit_factor_base[k] == 0) {
            n /= unit_factor_base[k];
            f.power[k] += sign;
        }
    }
    EXPECT_EQ(n, 1u);
}

// "1/180 pi", "1.602176634e-19", "180 pi^-1": as the lab keeps a factor.
unit_factor factor_of(const std::string& text) {
    unit_factor f;
    std::istringstream parts(text);
    std::string number;
    std::string pi;
    parts >> number >> pi;
    if (!pi.empty()) {
        f.power[unit_factor_bases - 1] = pi == "pi" ? 1 : std::atoi(pi.c_str() + 3);
    }
    const std::size_t slash = number.find('/');
    if (slash != std::string::npos) {
        add_whole(f, std::stoull(number.substr(0, slash)), 1);
        add_whole(f, std::stoull(number.substr(slash + 1)), -1);
        return f;
    }
    // digits [. digits] [e exponent]
    const std::size_t e = number.find('e');
    int ten = e == std::string::npos ? 0 : std::atoi(number.c_str() + e + 1);
    std::string digits = number.substr(0, e);
    const std::size_t point = digits.find('.');
    if (point != std::string::npos) {
        ten -= static_cast<int>(digits.size() - point - 1);
        digits.erase(point, 1);
    }
    add_whole(f, std::stoull(digits), 1);
    f.power[0] += ten;
    f.power[2] += ten;
    return f;
}

std::string written(const unit_dimension& d, unit_style style) {
    lab_text t;
    add_unit(t, d, style);
    return std::string(t.view());
}

TEST(Units, TheTableOfCasesWorkedByHand) {
    std::istringstream table(unit_cases_tsv);
    int cases = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        ++cases;
        const std::vector<std::string> f = tsv_fields(line);
        const std::string& what = f[0];
        const std::string& kind = f[1];
        SCOPED_TRACE(what);
        if (kind == "read") {
            const unit_reading u = read_unit(f.at(2));
            EXPECT_EQ(u.fault.view(), "");
            EXPECT_EQ(u.dimension, dimension_of(f.at(3)));
            EXPECT_EQ(u.factor, factor_of(f.at(4)));
            EXPECT_EQ(u.celsius, f.size() > 5 && f[5] == "°C");
        } else if (kind == "refuse") {
            EXPECT_EQ(read_unit(f.at(2)).fault.view(), f.at(3));
        } else if (kind == "write") {
            const unit_reading u = read_unit(f.at(2));
            EXPECT_EQ(u.fault.view(), "");
            EXPECT_EQ(written(u.dimension, unit_style::named), f.at(3));
            EXPECT_EQ(written(u.dimension, unit_style::base), f.at(4));
        } else if (kind == "convert" || kind == "convert-refuse") {
            const unit_conversion c = convert_unit(std::strtod(f.at(2).c_str(), nullptr), f.at(3), f.at(4));
            if (kind == "convert") {
                EXPECT_EQ(c.fault.view(), "");
                EXPECT_EQ(c.value, std::strtod(f.at(5).c_str(), nullptr));
            } else {
                EXPECT_EQ(c.fault.view(), f.at(5));
            }
        } else if (kind == "angle") {
            const angle_reading a = read_angle(f.at(2));
            EXPECT_EQ(a.fault.view(), "");
            // The exact fraction's double: the table's, a decimal or "n/d"
            // with n and d within 2^53, where a quotient of doubles is
            // correctly rounded.
            const std::string& exact = f.at(3);
            const std::size_t slash = exact.find('/');
            const double want = slash == std::string::npos ? std::strtod(exact.c_str(), nullptr)
                                                           : std::strtod(exact.substr(0, slash).c_str(), nullptr) /
                                                                 std::strtod(exact.substr(slash + 1).c_str(), nullptr);
            EXPECT_EQ(a.degrees, want);
        } else if (kind == "angle-refuse") {
            EXPECT_EQ(read_angle(f.at(2)).fault.view(), f.at(3));
        } else if (kind == "write-angle" || kind == "write-angle-refuse") {
            const angle_text w = write_angle(std::strtod(f.at(2).c_str(), nullptr),
                                             std::strtod(f.at(3).c_str(), nullptr), f.at(4) == "1");
            if (kind == "write-angle") {
                EXPECT_EQ(w.fault.view(), "");
                EXPECT_EQ(w.text.view(), f.at(5));
            } else {
                EXPECT_EQ(w.fault.view(), f.at(4));
            }
        } else if (kind == "between") {
            EXPECT_NEAR(angle_between(std::strtod(f.at(2).c_str(), nullptr), std::strtod(f.at(3).c_str(), nullptr)),
                        std::strtod(f.at(4).c_str(), nullptr), 1e-9);
        } else {
            ADD_FAILURE() << "no kind " << kind;
        }
    }
    EXPECT_GT(cases, 300);
}

// The factor's double is the exact factor correctly rounded: the square
// degree's is the double nearest to (π/180)², one unit in the last place
// above the square of π/180's double; eV's is 1.602176634e-19's.
TEST(Units, FactorsAreCorrectlyRounded) {
    EXPECT_EQ(read_unit("°").scale, 0x1.1df46a2529d39p-6);
    EXPECT_EQ(read_unit("°²").scale, 0x1.3f6a1db141fbap-12);
    EXPECT_EQ(read_unit("eV").scale, 1.602176634e-19);
    EXPECT_EQ(read_unit("km/h").scale, 5.0 / 18.0);
    EXPECT_EQ(read_unit("min").scale, 60.0);
    EXPECT_EQ(read_unit("°C").scale, 1.0);
}

// Every dimension a lab meets written (both ways) and read back.
TEST(Units, WritingThenReadingKeepsTheDimension) {
    int checked = 0;
    unit_dimension d;
    for (int m = -3; m <= 3; ++m) {
        for (int kg = -1; kg <= 1; ++kg) {
            for (int s = -4; s <= 4; ++s) {
                for (int a = -2; a <= 2; ++a) {
                    for (int angle = -2; angle <= 2; angle += 2) {
                        d.power[0] = m;
                        d.power[1] = kg;
                        d.power[2] = s;
                        d.power[3] = a;
                        d.power[4] = (m + s) % 2;
                        d.power[7] = angle;
                        for (const unit_style style : {unit_style::named, unit_style::base}) {
                            const std::string text = written(d, style);
                            const unit_reading back = read_unit(text);
                            ASSERT_EQ(back.fault.view(), "") << text;
                            ASSERT_EQ(back.dimension, d) << text;
                            ASSERT_EQ(back.factor, unit_factor{}) << text;
                            ++checked;
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(checked, 7 * 3 * 9 * 5 * 3 * 2);
}

// A fault quotes what was typed, however long the unit or odd its bytes:
// the fault's text holds it whole.
TEST(Units, AFaultQuotesTheTextWhole) {
    const std::string long_unit(unit_most_characters, 'x');
    const unit_reading u = read_unit(long_unit);
    EXPECT_EQ(u.fault.view(), "未识别的单位：“" + long_unit + "”，不作换算。");
    // Bytes that begin no character stand for themselves, refused.
    EXPECT_NE(read_unit("m\xff").fault.view(), "");
    EXPECT_NE(read_unit("\xe2\x80").fault.view(), "");
}

// A conversion is one rounding of the exact value: 26.9 km/h is the double
// nearest to 26.9 × 5/18 m/s, one unit in the last place below 26.9 times
// 5/18's double; 155.8° likewise below 155.8 times π/180's double. Beyond
// the doubles, infinity; a zero keeps its sign, not-a-number stays.
TEST(Units, AConversionRoundsOnce) {
    EXPECT_EQ(convert_unit(26.9, "km/h", "m/s").value, 7.472222222222221);
    EXPECT_EQ(convert_unit(155.8, "°", "rad").value, 2.719222974607166);
    EXPECT_EQ(convert_unit(1e308, "km", "mm").value, HUGE_VAL);
    EXPECT_EQ(convert_unit(-0.0, "m", "km").value, 0.0);
    EXPECT_TRUE(std::signbit(convert_unit(-0.0, "m", "km").value));
    EXPECT_TRUE(std::isnan(convert_unit(std::nan(""), "m", "km").value));
    // 273150 mK is 0 °C exactly: +0, as a difference of equals is.
    EXPECT_EQ(convert_unit(273150.0, "mK", "°C").value, 0.0);
    EXPECT_FALSE(std::signbit(convert_unit(273150.0, "mK", "°C").value));
}

}  // namespace
