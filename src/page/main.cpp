// The dialogue's module that the page runs: the console program built for
// WASI, its whole run on the standard streams as every build has it, and
// no more than a run needs beside it: the run's results, read by the page
// as the key wait begins (typea_results), and the memory where the page's
// Asyncify layer keeps the program's stack while it waits for input or a
// key. The lab's arithmetic is a module of its own (lab.cpp).
#include <cmath>
#include <cstdint>

#include "program.h"
#include "record.h"
#include "text_out.h"

#define TYPEA_EXPORT(name) extern "C" [[clang::export_name(#name)]]

namespace {

// The run, kept in place for the page: its results are read as the key wait
// begins, and the module's memory goes with the run.
measurements run;

// A run's results, from the exit prompt on: the count as typed, the values
// entered, the mean and the uncertainty, and the two as printed; and the
// first value that is not finite (counted from 1; 0: none) as printed.
#define TYPEA_RESULTS(field)                                                                                          \
    field(count, number) field(values, doubles) field(mean, number) field(uncertainty, number) field(mean_text, text) \
        field(uncertainty_text, text) field(not_finite_at, number) field(not_finite_text, text)
TYPEA_RECORD(results_record, TYPEA_RESULTS);

// A double as the program prints it, kept for the page to read.
struct printed {
    char text[printed_most];
    std::size_t size = 0;
    page_text view() const { return std::string_view(text, size); }
};

printed printed_of(double v) {
    printed p;
    p.size = print_double(p.text, v);
    return p;
}

alignas(16) char async_stack[64 * 1024];

}  // namespace

int main() { return run_program(run); }

TYPEA_EXPORT(typea_results) const results_record* typea_results() {
    static printed mean;
    static printed uncertainty;
    static printed not_finite;
    static results_record results;
    if (!run.printed) {
        return nullptr;
    }
    mean = printed_of(run.mean);
    uncertainty = printed_of(run.uncertainty);
    results = {};
    results.count = run.count;
    results.values = {run.block.values, static_cast<std::uint32_t>(run.block.stored)};
    results.mean = run.mean;
    results.uncertainty = run.uncertainty;
    results.mean_text = mean.view();
    results.uncertainty_text = uncertainty.view();
    for (std::int32_t k = 0; k < run.block.stored; ++k) {
        if (!std::isfinite(run.block.values[k])) {
            not_finite = printed_of(run.block.values[k]);
            results.not_finite_at = static_cast<double>(k + 1);
            results.not_finite_text = not_finite.view();
            break;
        }
    }
    return &results;
}

TYPEA_EXPORT(typea_async_stack) char* typea_async_stack() { return async_stack; }
TYPEA_EXPORT(typea_async_stack_size) unsigned typea_async_stack_size() { return sizeof async_stack; }
