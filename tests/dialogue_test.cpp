// The dialogue in process: every value entered lands in the block, bit for
// bit and in order, however the block grows and its memory is committed, and
// the results are those of the arithmetic over exactly those values.
#include "dialogue.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "evaluation.h"

namespace {

struct dialogue_case {
    std::int32_t count;
    std::int32_t entered;  // values in the input; fewer than count: it ends early
};

TEST(Dialogue, KeepsEveryValueInOrder) {
    const std::vector<dialogue_case> cases = {
        {3, 3},
        {1025, 1025},              // past the first kilo-value of a block that grows
        {1'500'000, 1'500'000},    // several megabytes: memory committed ahead of the values
        {2'000'000'000, 300'000},  // a huge count with the input ending early
    };
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> spread(-1e3, 1e3);
    for (const dialogue_case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<double> expected;
        std::string input = std::to_string(c.count) + "\n";
        for (std::int32_t k = 0; k < c.entered; ++k) {
            // The shortest text that reads back as the same double: up to 17
            // digits, so both ways of converting are used.
            const double v = spread(random);
            char text[32];
            const auto end = std::to_chars(text, text + sizeof text, v).ptr;
            input.append(text, end);
            input += k % 2 == 0 ? "\n" : " ";
            expected.push_back(v);
        }
        input += "\n";

        text_in in = in_from_memory(input.data(), input.size());
        text_out out = out_to_memory();
        measurements m = run_dialogue(in, out);

        EXPECT_EQ(m.complete, c.entered == c.count);
        EXPECT_EQ(m.no_memory_for, 0);
        ASSERT_EQ(m.stored, c.entered);
        ASSERT_GE(m.capacity, m.stored);
        EXPECT_EQ(std::memcmp(m.values, expected.data(), expected.size() * sizeof(double)), 0);
        if (m.complete) {
            const double mean = mean_of(c.count, expected.data());
            EXPECT_EQ(std::bit_cast<std::uint64_t>(m.mean), std::bit_cast<std::uint64_t>(mean));
            const double u = type_a_uncertainty(c.count, expected.data(), mean);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(m.uncertainty), std::bit_cast<std::uint64_t>(u));
        }
        release(m);
        release(out);
        release(in);
    }
}

}  // namespace
