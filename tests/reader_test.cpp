// Reading the count and the values: the accepted forms, what is left in the
// input, correct rounding, and reads that span buffer refills. Each table
// is read twice: from memory, where every number is at hand, and from a file
// a few bytes at a time, where every number runs past the bytes at hand and
// is read piece by piece.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "number_read.h"
#include "system.h"

namespace {

using namespace std::string_literals;

std::string rest_of(text_in& in) { return {in.data + in.pos, in.data + in.end}; }

// How the reader gets its input.
enum class way { from_memory, trickled };

// Input for the reader, from memory or from a file that gives at most
// trickle bytes to each read.
class reader_input {
public:
    reader_input(const std::string& bytes, way how, std::size_t trickle = 3) {
        if (how == way::from_memory) {
            in = in_from_memory(bytes.data(), bytes.size());
            return;
        }
        file = std::tmpfile();
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fflush(file);
        std::rewind(file);
        bytes_per_read = trickle;
        sys.read = [](int fd, void* buffer, std::size_t size) {
            return real_system_calls.read(fd, buffer, std::min(size, bytes_per_read));
        };
        in = in_from_fd(fileno(file));
    }
    reader_input(const reader_input&) = delete;
    reader_input& operator=(const reader_input&) = delete;
    ~reader_input() {
        release(in);
        if (file != nullptr) {
            sys = real_system_calls;
            std::fclose(file);
        }
    }

    // What the reader has not consumed: the bytes it holds, and those it has
    // not read yet.
    std::string rest() {
        std::string text = rest_of(in);
        if (file != nullptr) {
            char buffer[4096];
            ssize_t got;
            while ((got = read(fileno(file), buffer, sizeof buffer)) > 0) {
                text.append(buffer, static_cast<std::size_t>(got));
            }
        }
        return text;
    }

    text_in in{};

private:
    std::FILE* file = nullptr;
    static inline std::size_t bytes_per_read = 0;
};

// The text with a minus sign in front (built so, as GCC 12 warns falsely on
// "-" + text).
std::string negative(std::string text) {
    text.insert(text.begin(), '-');
    return text;
}

// The exact decimal text of n times 2 to the power -k: n * 5^k with the
// point k digits from the right.
std::string exact_decimal(std::uint64_t n, int k) {
    std::string digits = std::to_string(n);  // most significant first
    for (int i = 0; i < k; ++i) {
        int carry = 0;
        for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
            const int product = (*d - '0') * 5 + carry;
            *d = static_cast<char>('0' + product % 10);
            carry = product / 10;
        }
        if (carry > 0) {
            digits.insert(digits.begin(), static_cast<char>('0' + carry));
        }
    }
    const auto fraction = static_cast<std::size_t>(k);
    std::string text(fraction + 1 > digits.size() ? fraction + 1 - digits.size() : 0, '0');
    text += digits;
    text.push_back('.');  // and the fraction's digits moved one place on
    std::rotate(text.end() - static_cast<std::ptrdiff_t>(fraction) - 1, text.end() - 1, text.end());
    return text;
}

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
        // Beyond 32 bits: not a count, its digits consumed (the line is dropped anyway).
        {"2147483648\n", read_outcome::not_number, 0, "\n"},
        {"-2147483649", read_outcome::not_number, 0, ""},
        {"-000000000000000000002147483648 1", read_outcome::number, std::numeric_limits<std::int32_t>::min(), " 1"},
        {"99999999999999999999999", read_outcome::not_number, 0, ""},
        {"-0", read_outcome::number, 0, ""},
        {"abc\n", read_outcome::not_number, 0, "abc\n"},
        {"+\n", read_outcome::not_number, 0, "+\n"},
        {"+-1", read_outcome::not_number, 0, "+-1"},
        {"", read_outcome::end, 0, ""},
        {" \n\n ", read_outcome::end, 0, ""},
    };
    for (const way how : {way::from_memory, way::trickled}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.input);
            reader_input input(c.input, how);
            std::int32_t count = 0;
            EXPECT_EQ(read_count(input.in, count), c.outcome);
            EXPECT_EQ(count, c.count);
            if (c.outcome != read_outcome::end) {
                EXPECT_EQ(input.rest(), c.rest);
            }
        }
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
    const std::string one_and_a_half_ulp = exact_decimal((std::uint64_t{1} << 53) + 1, 53);
    const std::string subnormal_tie = exact_decimal(5, 1075);
    // The halfway point with the most significant digits, 768: between the
    // largest double below 2^-1021 and 2^-1021, (2^54 - 1) * 2^-1075. A
    // reader that keeps fewer digits rounds it down with a 1 far behind.
    const std::string longest_tie = exact_decimal((std::uint64_t{1} << 54) - 1, 1075);
    std::string below_longest_tie = longest_tie;
    below_longest_tie.back() = '4';  // its last digit is a 5
    below_longest_tie += std::string(100, '9');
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
        // Halfway points, exactly and with a 1 far beyond the digits a
        // number needs: 1 + 2^-53 (between 1 and the next double up), and
        // 5 * 2^-1075 (between two subnormals, 753 significant digits).
        {one_and_a_half_ulp, read_outcome::number, 1.0, ""},
        {one_and_a_half_ulp + zeros + "1", read_outcome::number, 0x1.0000000000001p0, ""},
        {one_and_a_half_ulp + zeros + "1e0", read_outcome::number, 0x1.0000000000001p0, ""},
        {subnormal_tie, read_outcome::number, 0x1p-1073, ""},
        {longest_tie, read_outcome::number, 0x1p-1021, ""},  // the tie goes to the even one
        {longest_tie + zeros + "1", read_outcome::number, 0x1p-1021, ""},
        {below_longest_tie, read_outcome::number, 0x1.fffffffffffffp-1022, ""},
        {subnormal_tie + std::string(60, '0') + "1", read_outcome::number, 0x1.8p-1073, ""},
        {subnormal_tie + zeros + "1", read_outcome::number, 0x1.8p-1073, ""},
        {negative(subnormal_tie + zeros + "1x"), read_outcome::number, -0x1.8p-1073, "x"},
        {"0.000" + zeros + "25e3004", read_outcome::number, 2.5, ""},
        {"1" + zeros + "e-3000", read_outcome::number, 1.0, ""},
        {"1" + zeros + "." + zeros + "e-3001", read_outcome::number, 0.1, ""},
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
    for (const way how : {way::from_memory, way::trickled}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.input.substr(0, 40));
            reader_input input(c.input, how);
            double value = 0.0;
            EXPECT_EQ(read_value(input.in, value), c.outcome);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(c.value));
            if (c.outcome != read_outcome::end) {
                EXPECT_EQ(input.rest(), c.rest);
            }
        }
    }
}

TEST(Reader, LineDiscardAndOneCharacter) {
    const std::string input = "abc def\n  7\nz";
    text_in in = in_from_memory(input.data(), input.size());
    discard_line(in);
    std::int32_t count = 0;
    ASSERT_EQ(read_count(in, count), read_outcome::number);
    EXPECT_EQ(count, 7);
    drop_byte(in);
    EXPECT_EQ(rest_of(in), "z");
    discard_line(in);  // no line feed: up to the end
    drop_byte(in);     // nothing left: no effect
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
        const int int_digits = pick(0, round % 50 == 0 ? 1200 : 20);
        const int frac_digits = pick(int_digits == 0 ? 1 : 0, round % 50 == 1 ? 1200 : 20);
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
        const double expected = std::strtod(text.c_str(), nullptr);
        // Every number from memory; one in ten also from a file, 1 to 7 bytes a
        // read (the longest among them).
        for (const way how : {way::from_memory, way::trickled}) {
            if (how == way::trickled && round % 20 >= 2) {
                continue;
            }
            reader_input input(text + " ", how, static_cast<std::size_t>(1 + round % 7));
            double value = 0.0;
            ASSERT_EQ(read_value(input.in, value), read_outcome::number) << text;
            ASSERT_EQ(input.rest(), " ") << text;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << text;
        }
    }
}
#endif

}  // namespace
