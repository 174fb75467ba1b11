// Arbitrary bytes as standard input to the whole dialogue, in process: the
// reader, the dialogue and the arithmetic, with output kept in memory (the
// console wait is left out). Besides crashes and sanitizer reports it checks
// that the prompts follow the count and the values taken, that every number
// the reader takes is what strtod makes of the same characters, and that the
// input read a few bytes at a time gives the same dialogue.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "dialogue.h"
#include "system.h"
#include "texts.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

// Every value the reader takes from the input, one after another, against strtod.
void check_values(const std::uint8_t* data, std::size_t size) {
    text_in in = in_from_memory(reinterpret_cast<const char*>(data), size);
    for (;;) {
        double value = 0.0;
        const std::size_t start = in.pos;
        const read_outcome r = read_value(in, value);
        if (r == read_outcome::end) {
            break;
        }
        if (r == read_outcome::not_number) {
            discard_line(in);
            continue;
        }
        // The number's characters, without the white space before it.
        std::string text(in.data + start, in.data + in.pos);
        text.erase(0, text.find_first_not_of(" \t\n\v\f\r"));
        check(text.find_first_of("xXiInNpP") == std::string::npos);  // no inf, nan, hexadecimal
        char* end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        check(end == text.c_str() + text.size());  // strtod takes exactly the same characters
        check(std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(expected));
    }
    release(in);
}

// The input served as if read from a descriptor, a few bytes to each read.
struct trickle {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t given;
    std::size_t bytes_per_read;
} source;

// The dialogue once more with the input read a few bytes at a time, so that
// its numbers run past the bytes at hand and are read piece by piece: the
// same prompts and results, the same values bit for bit.
void check_trickled(const std::uint8_t* data, std::size_t size, const std::string_view text, const measurements& m) {
    source = {data, size, 0, size > 0 ? 1 + data[size - 1] % 7u : 1};
    sys.read = [](int, void* buffer, std::size_t wanted) -> ssize_t {
        const std::size_t n = std::min({wanted, source.bytes_per_read, source.size - source.given});
        std::memcpy(buffer, source.data + source.given, n);
        source.given += n;
        return static_cast<ssize_t>(n);
    };
    text_in in = in_from_fd(0);
    text_out out = out_to_memory();
    measurements again;
    run_dialogue(in, out, again);
    sys = real_system_calls;
    check(std::string_view(out.data, out.len) == text);
    check(again.count == m.count && again.complete == m.complete && again.block.stored == m.block.stored);
    check(m.block.stored == 0 || std::memcmp(again.block.values, m.block.values,
                                             static_cast<std::size_t>(m.block.stored) * sizeof(double)) == 0);
    release(again);
    release(out);
    release(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    text_in in = in_from_memory(reinterpret_cast<const char*>(data), size);
    text_out out = out_to_memory();
    measurements m;
    run_dialogue(in, out, m);
    const std::string_view text(out.data, out.len);

    check(m.no_memory_for == 0);
    check(text.substr(0, texts::count_prompt.gbk.size()) == texts::count_prompt.gbk);
    const std::size_t asked = m.count > 0 ? static_cast<std::size_t>(m.count) : 0;
    check(m.block.stored >= 0 && static_cast<std::size_t>(m.block.stored) <= asked);
    check(m.complete == (static_cast<std::size_t>(m.block.stored) == asked));
    // One value prompt for each value taken, one more for each line dropped,
    // and one for the value still missing when the input ended.
    const std::size_t prompts = occurrences(text, texts::value_prompt_head.gbk);
    check(prompts >= static_cast<std::size_t>(m.block.stored) + (m.complete ? 0 : 1));
    if (m.block.stored > 0) {
        const std::string last = std::string(texts::value_prompt_head.gbk) + std::to_string(m.block.stored);
        check(text.find(last) != std::string_view::npos);
    }
    check(text.size() >= texts::exit_prompt.gbk.size() &&
          text.substr(text.size() - texts::exit_prompt.gbk.size()) == texts::exit_prompt.gbk);
    // Every step consumes input: the dialogue cannot write more prompts than
    // there are input bytes, plus the few that end of input brings.
    check(prompts <= size + 1);
    check_trickled(data, size, text, m);

    release(m);
    release(out);
    release(in);
    check_values(data, size);
    return 0;
}
