// The dialogue in process: every value entered lands in the block, bit for
// bit and in order, however the block grows and its memory is committed; a
// value for which no memory can be had ends the dialogue.
#include "dialogue.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "system.h"
#include "texts.h"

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
        EXPECT_FALSE(m.out_of_memory);
        ASSERT_EQ(m.block.stored, c.entered);
        EXPECT_EQ(std::memcmp(m.block.values, expected.data(), expected.size() * sizeof(double)), 0);
        release(m);
        release(out);
        release(in);
    }
}

#ifdef __linux__
// The memory for the block's second chunk (2 MiB, 262144 values) cannot be
// had: the dialogue stops at the first value that would go there, after
// asking for it, and keeps every value before it.
TEST(Dialogue, StopsWhenNoMemoryCanBeHad) {
    static int commits;
    commits = 0;
    sys.madvise = [](void* address, std::size_t length, int advice) {
        if (advice != MADV_POPULATE_WRITE || commits++ == 0) {
            return madvise(address, length, advice);
        }
        errno = ENOMEM;
        return -1;
    };
    std::string input = "1000000\n";
    for (int k = 0; k < 300'000; ++k) {
        input += "2.5\n";
    }
    text_in in = in_from_memory(input.data(), input.size());
    text_out out = out_to_memory();
    measurements m = run_dialogue(in, out);
    sys = real_system_calls;

    EXPECT_TRUE(m.out_of_memory);
    EXPECT_EQ(m.no_memory_for, 262'145);
    ASSERT_EQ(m.block.stored, 262'144);
    EXPECT_EQ(m.block.values[0], 2.5);
    EXPECT_EQ(m.block.values[262'143], 2.5);
    const std::string prompt = std::string(texts::value_prompt_head) + "262145" + std::string(texts::value_prompt_tail);
    const std::string text(out.data, out.len);
    EXPECT_EQ(text.substr(text.size() - prompt.size()), prompt);
    release(m);
    release(out);
    release(in);
}
#endif

}  // namespace
