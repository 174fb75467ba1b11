// The number reader alone, in values per second: a million values of the
// usual kinds, read from memory as the program reads them; and beside each,
// fast_float::from_chars on the same bytes (white space skipped the same
// way), the least a reader of these numbers does.
#include <benchmark/benchmark.h>
#include <fast_float/fast_float.h>

#include <cstdio>
#include <random>
#include <string>

#include "number_read.h"

namespace {

std::string values(const char* format, double scale) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> spread(0.0, 1.0);
    std::string text;
    char number[64];
    for (int i = 0; i < 1'000'000; ++i) {
        const int n = std::snprintf(number, sizeof number, format, 9.8 + scale * spread(random));
        text.append(number, static_cast<std::size_t>(n));
        text += '\n';
    }
    return text;
}

void read_all(benchmark::State& state, const std::string& text) {
    // (The bytes copied into the reader's buffer once: each round reads
    // them from the start.)
    text_in in = in_from_memory(text.data(), text.size());
    for (auto _ : state) {
        in.pos = 0;
        double value = 0.0;
        double sum = 0.0;
        while (read_value(in, value) == read_outcome::number) {
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    release(in);
    state.SetItemsProcessed(state.iterations() * 1'000'000);
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}

// The same bytes through fast_float alone.
void from_chars_all(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        const char* p = text.data();
        const char* const end = p + text.size();
        double value = 0.0;
        double sum = 0.0;
        for (;;) {
            while (p < end && is_space(*p)) {
                ++p;
            }
            const auto r = fast_float::from_chars(p, end, value);
            if (r.ec != std::errc{}) {
                break;
            }
            sum += value;
            p = r.ptr;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1'000'000);
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}

void short_decimals(benchmark::State& state) {
    static const std::string text = values("%.6f", 0.05);  // 9.812345
    read_all(state, text);
}

void full_precision(benchmark::State& state) {
    static const std::string text = values("%.17g", 0.05);  // 9.8123456789012345: from_chars
    read_all(state, text);
}

void exponents(benchmark::State& state) {
    static const std::string text = values("%.6e", 1e5);  // 1.234567e+04
    read_all(state, text);
}

void short_decimals_fast_float(benchmark::State& state) {
    static const std::string text = values("%.6f", 0.05);
    from_chars_all(state, text);
}

void full_precision_fast_float(benchmark::State& state) {
    static const std::string text = values("%.17g", 0.05);
    from_chars_all(state, text);
}

void exponents_fast_float(benchmark::State& state) {
    static const std::string text = values("%.6e", 1e5);
    from_chars_all(state, text);
}

}  // namespace

BENCHMARK(short_decimals)->Unit(benchmark::kMillisecond);
BENCHMARK(short_decimals_fast_float)->Unit(benchmark::kMillisecond);
BENCHMARK(full_precision)->Unit(benchmark::kMillisecond);
BENCHMARK(full_precision_fast_float)->Unit(benchmark::kMillisecond);
BENCHMARK(exponents)->Unit(benchmark::kMillisecond);
BENCHMARK(exponents_fast_float)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
