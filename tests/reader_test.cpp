// Reading the count and the values: the accepted forms, what is left in the
// input, correct rounding, and reads that span buffer refills.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "text_in.h"

namespace {

using namespace std::string_literals;

std::string rest_of(text_in& in) { return {in.data + in.pos, in.data + in.end}; }

struct count_case {
    const char* input;
    read_outcome outcome;
    std::int32_t count;  // when a number was read
    const char* rest;
};

TEST(Reader, Count) {
    const std::vector<count_case> cases = {
        {"3\n", read_outcome::number, 3, "\n"},
        {" \t\r\n\v\f+12 4", read_outcome::number, 12, " 4"},
        {"-7x", read_outcome::number, -7, "x"},
        {"000000000000000000000042", read_outcome::number, 42, ""},
        {"2147483647", read_outcome::number, 2147483647, ""},
        {"-2147483648", read_outcome::number, std::numeric_limits<std::int32_t>::min(), ""},
        {"3.5\n", read_outcome::number, 3, ".5\n"},
        {"2147483648\n", read_outcome::not_number, 0, "2147483648\n"},
        {"-2147483649", read_outcome::not_number, 0, "-2147483649"},
        {"99999999999999999999999", read_outcome::not_number, 0, "99999999999999999999999"},
        {"abc\n", read_outcome::not_number, 0, "abc\n"},
        {"+\n", read_outcome::not_number, 0, "+\n"},
        {"+-1", read_outcome::not_number, 0, "+-1"},
        {"", read_outcome::end, 0, ""},
        {" \n\n ", read_outcome::end, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        text_in in = in_from_memory(c.input, std::char_traits<char>::length(c.input));
        std::int32_t count = 0;
        EXPECT_EQ(read_count(in, count), c.outcome);
        EXPECT_EQ(count, c.count);
        if (c.outcome != read_outcome::end) {
            EXPECT_EQ(rest_of(in), c.rest);
        }
        release(in);
    }
}

struct value_case {
    std::string input;
    read_outcome outcome;
    double value;  // compared bit for bit when a number was read
    std::string rest;
};

TEST(Reader, Value) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::string zeros(3000, '0');
    const std::vector<value_case> cases = {
        {"2.5\n", read_outcome::number, 2.5, "\n"},
        {" \t\r\n\v\f-2.5e-3x", read_outcome::number, -0.0025, "x"},
        {"+.5 ", read_outcome::number, 0.5, " "},
        {"5.", read_outcome::number, 5.0, ""},
        {"1E+2", read_outcome::number, 100.0, ""},
        {"1e\n", read_outcome::number, 1.0, "e\n"},
        {"1e+\n", read_outcome::number, 1.0, "e+\n"},
        {"1.5e-x", read_outcome::number, 1.5, "e-x"},
        {"0x10", read_outcome::number, 0.0, "x10"},
        {"1,5", read_outcome::number, 1.0, ",5"},
        {"-0", read_outcome::number, -0.0, ""},
        {"1e400", read_outcome::number, inf, ""},
        {"-1e400", read_outcome::number, -inf, ""},
        {"1.7976931348623159e308", read_outcome::number, inf, ""},
        {"1.7976931348623157e308", read_outcome::number, 0x1.fffffffffffffp+1023, ""},
        {"0.000" + zeros + "1e3000", read_outcome::number, 1e-4, ""},
        {"1e-400", read_outcome::number, 0.0, ""},
        {"-1e-400", read_outcome::number, -0.0, ""},
        {"2.4e-324", read_outcome::number, 0.0, ""},
        {"2.5e-324", read_outcome::number, 0x1p-1074, ""},
        {"1e-310", read_outcome::number, 1e-310, ""},
        {"0e99999999999999999999", read_outcome::number, 0.0, ""},
        {"1e-99999999999999999999", read_outcome::number, 0.0, ""},
        // 2^53 + 1 is a tie: even goes down; any later non-zero digit goes up.
        {"9007199254740993", read_outcome::number, 9007199254740992.0, ""},
        {"9007199254740993." + zeros, read_outcome::number, 9007199254740992.0, ""},
        {"9007199254740993." + zeros + "1", read_outcome::number, 9007199254740994.0, ""},
        {"inf", read_outcome::not_number, 0, "inf"},
        {"-Infinity", read_outcome::not_number, 0, "-Infinity"},
        {"nan\n", read_outcome::not_number, 0, "nan\n"},
        {"x1", read_outcome::not_number, 0, "x1"},
        {".", read_outcome::not_number, 0, "."},
        {"-.e5", read_outcome::not_number, 0, "-.e5"},
        {"e5", read_outcome::not_number, 0, "e5"},
        // Numbers that end where the input ends, and NUL bytes in the input.
        {"1e", read_outcome::number, 1.0, "e"},
        {"-1e+", read_outcome::number, -1.0, "e+"},
        {"-", read_outcome::not_number, 0, "-"},
        {"12\0003"s, read_outcome::number, 12.0, "\0003"s},  // \000: a NUL byte
        {"\0001"s, read_outcome::not_number, 0, "\0001"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 40));
        text_in in = in_from_memory(c.input.data(), c.input.size());
        double value = 0.0;
        EXPECT_EQ(read_value(in, value), c.outcome);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(c.value));
        if (c.outcome != read_outcome::end) {
            EXPECT_EQ(rest_of(in), c.rest);
        }
        release(in);
    }
}

TEST(Reader, LineDiscardAndOneCharacter) {
    const std::string input = "abc def\n  7\nz";
    text_in in = in_from_memory(input.data(), input.size());
    discard_line(in);
    std::int32_t count = 0;
    ASSERT_EQ(read_count(in, count), read_outcome::number);
    EXPECT_EQ(count, 7);
    take_char(in);
    EXPECT_EQ(rest_of(in), "z");
    discard_line(in);  // no line feed: up to the end
    take_char(in);     // nothing left: no effect
    double value = 0.0;
    EXPECT_EQ(read_value(in, value), read_outcome::end);
    release(in);
}

// Input from a real file descriptor, so that numbers straddle buffer refills
// and outgrow the first buffer.
TEST(Reader, NumbersAcrossRefills) {
    std::string input(64 * 1024 - 3, ' ');
    input += "123456.5e1\n";                                 // straddles the first refill
    input += "1." + std::string(600 * 1024, '0') + "1e2\n";  // longer than the buffer
    input += "-2147483648 ";
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(input.data(), 1, input.size(), file), input.size());
    std::fflush(file);
    std::rewind(file);

    text_in in = in_from_fd(fileno(file));
    double value = 0.0;
    ASSERT_EQ(read_value(in, value), read_outcome::number);
    EXPECT_EQ(value, 1234565.0);
    ASSERT_EQ(read_value(in, value), read_outcome::number);
    EXPECT_EQ(value, 100.0);
    std::int32_t count = 0;
    ASSERT_EQ(read_count(in, count), read_outcome::number);
    EXPECT_EQ(count, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(read_value(in, value), read_outcome::end);
    release(in);
    std::fclose(file);
}

#ifndef _WIN32
// glibc's strtod rounds correctly: every number the reader takes must agree
// with it bit for bit, over numbers of every length and exponent.
TEST(Reader, AgreesWithStrtod) {
    std::mt19937_64 random(20261213);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            s += static_cast<char>('0' + pick(0, 9));
        }
        return s;
    };
    for (int round = 0; round < 200000; ++round) {
        std::string text = pick(0, 2) == 0 ? "-" : "";
        const int int_digits = pick(0, round % 50 == 0 ? 800 : 20);
        const int frac_digits = pick(int_digits == 0 ? 1 : 0, round % 50 == 1 ? 800 : 20);
        text += digits(int_digits);
        if (frac_digits > 0 || pick(0, 1) == 0) {
            text += '.';
            text += digits(frac_digits);
        }
        if (pick(0, 1) == 0) {
            text += pick(0, 1) ? 'e' : 'E';
            text += pick(0, 1) ? "-" : "+";
            text += std::to_string(pick(0, 340));
        }
        text_in in = in_from_memory(text.data(), text.size());
        double value = 0.0;
        ASSERT_EQ(read_value(in, value), read_outcome::number) << text;
        EXPECT_EQ(in.pos, text.size()) << text;
        const double expected = std::strtod(text.c_str(), nullptr);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << text;
        release(in);
    }
}
#endif

}  // namespace
