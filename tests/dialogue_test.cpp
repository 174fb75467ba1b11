// The dialogue in process: every value entered lands in the block, bit for
// bit and in order, however the block grows and its memory is committed; a
// value for which no memory can be had ends the dialogue.
#include "dialogue.h"

#ifdef __linux__
#include <sys/mman.h>

#include "value_block_linux.h"
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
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
        measurements m;
        run_dialogue(in, out, m);

        EXPECT_EQ(m.complete, c.entered == c.count);
        EXPECT_EQ(m.no_memory_for, 0);
        ASSERT_EQ(m.block.stored, c.entered);
        EXPECT_EQ(std::memcmp(m.block.values, expected.data(), expected.size() * sizeof(double)), 0);
        release(m);
        release(out);
        release(in);
    }
}

// No memory can be had for the block to grow: the dialogue stops at the
// first value that would go there, after asking for it, and keeps every
// value before it.
struct no_memory_case {
    const char* name;
    std::int32_t count;
    std::int32_t stored;      // values kept
    void (*refuse_memory)();  // puts the failing calls in place
};

TEST(Dialogue, StopsWhenNoMemoryCanBeHad) {
    const std::vector<no_memory_case> cases = {
        {"realloc: the block grows from 1024 values to the count, 1500", 1500, 1024,
         [] {
#ifdef __linux__
             sys.mmap = [](void*, std::size_t, int, int, int, off_t) -> void* {
                 errno = ENOMEM;  // no address space for the whole count: the block grows by realloc
                 return MAP_FAILED;
             };
#endif
             sys.realloc = [](void* block, std::size_t size) -> void* {
                 return size == 1500 * sizeof(double) ? nullptr : std::realloc(block, size);
             };
         }},
#ifdef __linux__
        {"the block's second chunk (2 MiB, 262144 values) cannot be committed", 1'000'000, 262'144,
         [] {
             static int commits;
             commits = 0;
             sys.madvise = [](void* address, std::size_t length, int advice) {
                 if (advice != MADV_POPULATE_WRITE || commits++ == 0) {
                     return madvise(address, length, advice);
                 }
                 errno = ENOMEM;
                 return -1;
             };
         }},
#endif
    };
    for (const no_memory_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string input = std::to_string(c.count) + "\n";
        for (std::int32_t k = 0; k < c.stored + 10; ++k) {
            input += "2.5\n";
        }
        text_in in = in_from_memory(input.data(), input.size());
        text_out out = out_to_memory();
        measurements m;
        c.refuse_memory();
        run_dialogue(in, out, m);
        sys = real_system_calls;

        EXPECT_EQ(m.no_memory_for, c.stored + 1);
        ASSERT_EQ(m.block.stored, c.stored);
        EXPECT_EQ(m.block.values[0], 2.5);
        EXPECT_EQ(m.block.values[c.stored - 1], 2.5);
        const std::string prompt = std::string(texts::value_prompt_head.gbk) + std::to_string(c.stored + 1) +
                                   std::string(texts::value_prompt_tail.gbk);
        const std::string text(out.data, out.len);
        EXPECT_EQ(text.substr(text.size() - prompt.size()), prompt);
        release(m);
        release(out);
        release(in);
    }
}

#ifdef __linux__
// The Linux block's layout for each page size a Linux system may have (ARM
// kernels use 4, 16 or 64 KiB pages; this machine has only its own):
// whole pages always, huge pages for a large block, commits of whole pages
// that reach the block's end.
struct layout_case {
    std::size_t page;
    std::size_t huge_page;
    std::int32_t limit;        // values
    std::size_t mapped;        // bytes reserved
    std::size_t first_commit;  // bytes committed for the first value
};

TEST(ValueBlock, LayoutForEveryPageSize) {
    constexpr std::size_t KiB = 1024, MiB = 1024 * KiB;
    const std::vector<layout_case> cases = {
        {4 * KiB, 2 * MiB, 10, 4 * KiB, 80},
        {4 * KiB, 2 * MiB, 300'000, 4 * MiB, 2 * MiB},
        {16 * KiB, 32 * MiB, 10, 16 * KiB, 80},
        {16 * KiB, 32 * MiB, 300'000, 2'408'448, 2 * MiB},  // 147 pages: below an eighth of a huge page
        {16 * KiB, 32 * MiB, 10'000'000, 96 * MiB, 2 * MiB},
        {64 * KiB, 512 * MiB, 10, 64 * KiB, 80},
        {64 * KiB, 512 * MiB, 10'000'000, 512 * MiB, 2 * MiB},
        {64 * KiB, 512 * MiB, 2'000'000'000, 30 * 512 * MiB, 2 * MiB},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page / KiB) + " KiB pages, " + std::to_string(c.limit) + " values");
        const block_geometry g = geometry_for(c.page);
        EXPECT_EQ(g.huge_page, c.huge_page);
        EXPECT_EQ(g.chunk % g.page, 0u);
        const std::size_t bytes = static_cast<std::size_t>(c.limit) * sizeof(double);
        const std::size_t mapped = mapped_size(bytes, g);
        EXPECT_EQ(mapped, c.mapped);
        EXPECT_EQ(commit_end(0, bytes, g), c.first_commit);
        // Chunk by chunk to the end: each commit starts on a page, ends on a
        // page or at the block's end, and lies inside what was reserved.
        std::size_t at = 0;
        for (std::size_t commits = 0; at < bytes && commits < 100; ++commits) {
            const std::size_t end = commit_end(at, bytes, g);
            EXPECT_EQ(at % g.page, 0u);
            EXPECT_TRUE(end % g.page == 0 || end == bytes);
            EXPECT_GT(end, at);
            EXPECT_LE((end + g.page - 1) / g.page * g.page, mapped);
            at = end;
        }
    }
}
#endif

}  // namespace
