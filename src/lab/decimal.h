// Decimals for the lab's texts: the shortest decimal that reads back as a
// double (what a calculator shows), or an exact m × 10^p; rounded in
// decimal arithmetic on its digits, half to even (GB/T 8170-2008) or up, in
// one step; and written out, in plain decimals, with a power of ten factored
// out, or in exponent form. Every exact decimal that the page shows is
// written here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A text: UTF-8, up to its room (what goes beyond is cut).
template <std::size_t room>
struct fixed_text {
    char data[room];
    std::size_t size = 0;
    std::string_view view() const { return {data, size}; }
    void add(std::string_view more) {
        const std::size_t n = more.size() < room - size ? more.size() : room - size;
        std::memcpy(data + size, more.data(), n);
        size += n;
    }
};

// (A mean of the widest range kept to an uncertainty's place far below it
// has some 635 characters, and so has that uncertainty written to the
// mean's power of ten: their expression takes up to 1293 bytes.)
using lab_text = fixed_text<1536>;

// What the lab says where it can have no memory for a result.
inline constexpr std::string_view no_room_for_result = "内存不足，无法计算。";

// A decimal: its digits × 10^exponent, negative or not; the digits have no
// leading zeros but for the zero itself, "0". (Room for a mean kept to an
// uncertainty's place far below it.)
struct decimal {
    char digits[800];
    int count = 0;
    int exponent = 0;
    bool negative = false;
};

bool is_zero(const decimal& d);

// The place of the leading digit: 0 for units, -1 for tenths.
int lead_place(const decimal& d);

// The shortest decimal that reads back as v (finite), as std::to_chars
// gives it.
decimal shortest(double v);

// m × 10^power, exactly.
decimal whole_times_ten_to(std::int64_t m, int power);

enum class rounding { half_even, up };

// d rounded at place (its last digit then stands there), in one step.
decimal round_at(const decimal& d, int place, rounding how);

// d (not zero) to n significant digits: rounded at the place of its nth
// digit; when that carries into a new leading digit (9.96 to 10.0), the
// last zero goes, so that n digits stand (10).
decimal round_significant(const decimal& d, int n, rounding how);

// d (its last digit at its exponent) divided by 10^scale, in plain decimals:
// as many as its last digit needs.
void add_plain(lab_text& text, const decimal& d, int scale);

// n in decimal digits: "12", "-3".
void add_number(lab_text& text, long long n);

// " × 10ⁿ" with the exponent in superscript digits.
void add_times_ten_to(lab_text& text, int n);

// d in exponent form, its trailing zeros dropped: "1.25e-7", "3e+12", "0".
void add_exponent_form(lab_text& text, const decimal& d);

// v as the program prints it ("%lf": six decimals, nan, -nan, inf, -inf).
void add_as_printed(lab_text& text, double v);

// d to at most `significant` digits, written as add_significant writes a
// double's (every digit d has, where it has no more).
void add_significant_decimal(lab_text& text, const decimal& d, int significant);

// v (finite) to at most `significant` digits, half to even (its shortest
// decimal as it is when that has no more): in plain decimals when its
// leading digit's place is from 10^-6 to 10^5, else as d.ddd × 10ⁿ.
void add_significant(lab_text& text, double v, int significant);

// part / |whole| in percent (both finite, whole not zero), written as
// add_significant writes: the double (part / |whole|) · 100 where that and
// its steps are normal doubles; else, where the percentage or the fraction
// would leave the double range or lose digits among the subnormals (or an
// operand is subnormal), the exact quotient of the two shortest decimals,
// as a calculator divides what it shows, whatever its power of ten.
void add_percent(lab_text& text, double part, double whole, int significant);
