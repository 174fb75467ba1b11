// The floor: the least work any program must do for typea's job on piped
// values, to time typea against. The same reads (64 KiB at a time), the same
// prompt bytes for each value, a store of each value into a block of huge
// pages committed at once, the same two passes; each number parsed by fast_float, with none of
// typea's reading rules (no re-asking, no long numbers in bounded memory, no
// end of input in the middle of the values). Benchmark only.
#include <fast_float/fast_float.h>
#include <sys/mman.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "evaluation.h"
#include "texts.h"

namespace {

constexpr std::size_t chunk = 64 * 1024;

char input[chunk + 1];
std::size_t pos = 0;
std::size_t end = 0;

char output[chunk];
std::size_t used = 0;

void flush() {
    for (std::size_t done = 0; done < used;) {
        const ssize_t n = write(1, output + done, used - done);
        if (n <= 0) {
            std::exit(1);
        }
        done += static_cast<std::size_t>(n);
    }
    used = 0;
}

void put(const char* text, std::size_t size) {
    if (size > chunk - used) {
        flush();
    }
    std::memcpy(output + used, text, size);
    used += size;
}

// put() of the first size bytes of a 64-byte text: one fixed-size copy.
void put_64(const char (&text)[64], std::size_t size) {
    if (sizeof text > chunk - used) {
        flush();
    }
    std::memcpy(output + used, text, sizeof text);
    used += size;
}

// Keeps what is left and reads more behind it; false at the end of the input.
bool refill() {
    std::memmove(input, input + pos, end - pos);
    end -= pos;
    pos = 0;
    const ssize_t n = read(0, input + end, chunk - end);
    if (n <= 0) {
        return false;
    }
    end += static_cast<std::size_t>(n);
    input[end] = '\0';
    return true;
}

// The next number's characters at hand: at least a whole line's worth, or
// the end of the input. (A NUL stands behind the bytes read.)
void at_number() {
    for (;;) {
        const char* p = input + pos;
        while (*p == '\n' || *p == ' ' || *p == '\r' || *p == '\t') {
            ++p;
        }
        pos = static_cast<std::size_t>(p - input);
        if (end - pos >= 64 || !refill()) {
            return;
        }
    }
}

}  // namespace

int main() {
    at_number();
    std::int32_t count = 0;
    pos = static_cast<std::size_t>(std::from_chars(input + pos, input + end, count).ptr - input);
    put(texts::count_prompt.gbk.data(), texts::count_prompt.gbk.size());
    put("\n", 1);
    const std::size_t bytes = static_cast<std::size_t>(count > 0 ? count : 0) * sizeof(double) + (2u << 20);
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        return 1;
    }
    // Huge pages, committed at once (faulting them in one by one costs far more).
    madvise(block, bytes, MADV_HUGEPAGE);
    madvise(block, bytes, MADV_POPULATE_WRITE);
    auto* values = static_cast<double*>(block);
    // The value prompt, its number counted up in place.
    char prompt[64];
    const std::size_t head = texts::value_prompt_head.gbk.size();
    const std::size_t tail = texts::value_prompt_tail.gbk.size();
    std::memcpy(prompt, texts::value_prompt_head.gbk.data(), head);
    prompt[head] = '0';
    std::memcpy(prompt + head + 1, texts::value_prompt_tail.gbk.data(), tail);
    std::size_t digits = 1;
    for (std::int32_t k = 1; k <= count; ++k) {
        std::size_t i = head + digits;
        while (i > head && prompt[i - 1] == '9') {
            prompt[--i] = '0';
        }
        if (i == head) {
            std::memmove(prompt + head + 1, prompt + head, digits + tail);
            prompt[head] = '1';
            ++digits;
        } else {
            ++prompt[i - 1];
        }
        put_64(prompt, head + digits + tail);
        at_number();
        double value = 0.0;
        pos = static_cast<std::size_t>(fast_float::from_chars(input + pos, input + end, value).ptr - input);
        values[k - 1] = value;
    }
    const double mean = mean_of(count, values);
    const double uncertainty = type_a_uncertainty(count, values, mean);
    char number[400];
    put(texts::mean_head.gbk.data(), texts::mean_head.gbk.size());
    put(number, static_cast<std::size_t>(
                    std::to_chars(number, number + sizeof number, mean, std::chars_format::fixed, 6).ptr - number));
    put(texts::mean_tail.gbk.data(), texts::mean_tail.gbk.size());
    put(texts::uncertainty_head.gbk.data(), texts::uncertainty_head.gbk.size());
    put(number,
        static_cast<std::size_t>(
            std::to_chars(number, number + sizeof number, uncertainty, std::chars_format::fixed, 6).ptr - number));
    put(texts::uncertainty_tail.gbk.data(), texts::uncertainty_tail.gbk.size());
    put(texts::exit_prompt.gbk.data(), texts::exit_prompt.gbk.size());
    flush();
    return 0;
}
