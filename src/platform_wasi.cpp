// The platform in the WebAssembly build: the page, which shows UTF-8, and
// its key wait, with the same key rules as the console's (the page applies
// them); a run with no page (under Node, say) gets the GBK bytes and does
// not wait. Where the page's Asyncify layer keeps the program's stack, and
// the results it reads for its picture.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "lab_result.h"
#include "platform.h"
#include "system.h"
#include "text_out.h"

void platform_start() {}

void wait_for_key() { sys.wait_key(); }

// (WASI's descriptors here are the page's or Node's: none is left
// non-blocking for the program to wait on.)
bool wait_until_ready(int, bool) { return false; }

// The page's screen is a character device; anything else (a pipe, a file)
// gets the GBK bytes.
stream_form form_of(int fd) {
    struct stat status {};
    if (sys.fstat(fd, &status) == 0 && S_ISCHR(status.st_mode)) {
        return {text_form::utf8, true};
    }
    return {};
}

// Room for the page's Asyncify layer to keep the program's stack in while
// the program waits for input or a key.
namespace {
alignas(16) char async_stack[64 * 1024];
}

extern "C" [[clang::export_name("typea_async_stack")]] char* typea_async_stack() { return async_stack; }
extern "C" [[clang::export_name("typea_async_stack_size")]] unsigned typea_async_stack_size() {
    return sizeof async_stack;
}

// The run's results for the page, through the functions below: the doubles
// the program printed, where its values are, and the two results as
// printed. Valid from the exit prompt through the key wait.
namespace {

struct results_for_page {
    double mean = 0;
    double uncertainty = 0;
    const double* values = nullptr;  // value k at index k - 1
    std::int32_t count = 0;          // as typed
    std::int32_t stored = 0;         // values entered
    bool kept = false;               // the results are in
    char mean_text[40] = {};         // as printed, ended by a zero byte
    char uncertainty_text[40] = {};
};

results_for_page results;

// v as the program prints it; empty when no memory can be had for that.
void printed(double v, char (&text)[40]) {
    text_out out = out_to_memory();
    put_double(out, v);
    const std::size_t size = out.error == 0 && out.data != nullptr ? std::min(out.len, sizeof text - 1) : 0;
    if (size > 0) {
        std::memcpy(text, out.data, size);
    }
    text[size] = '\0';
    release(out);
}

}  // namespace

void keep_results(std::int32_t count, const double* values, std::int32_t stored, double mean, double uncertainty) {
    results.mean = mean;
    results.uncertainty = uncertainty;
    results.values = values;
    results.count = count;
    results.stored = stored;
    printed(mean, results.mean_text);
    printed(uncertainty, results.uncertainty_text);
    results.kept = true;
}

#define TYPEA_EXPORT(name) extern "C" [[clang::export_name(#name)]]
TYPEA_EXPORT(typea_results_kept) int typea_results_kept() { return results.kept ? 1 : 0; }
TYPEA_EXPORT(typea_results_count) std::int32_t typea_results_count() { return results.count; }
TYPEA_EXPORT(typea_results_stored) std::int32_t typea_results_stored() { return results.stored; }
TYPEA_EXPORT(typea_results_values) const double* typea_results_values() { return results.values; }
TYPEA_EXPORT(typea_results_mean) double typea_results_mean() { return results.mean; }
TYPEA_EXPORT(typea_results_uncertainty) double typea_results_uncertainty() { return results.uncertainty; }
TYPEA_EXPORT(typea_results_mean_text) const char* typea_results_mean_text() { return results.mean_text; }
TYPEA_EXPORT(typea_results_uncertainty_text) const char* typea_results_uncertainty_text() {
    return results.uncertainty_text;
}

// The result as a lab report writes it, for the page's panel: the page
// writes the limit of error's text at typea_lab_limit (up to
// typea_lab_limit_size() - 1 bytes, then a zero byte; cut: it had more,
// and is no number) and calls typea_lab_result with the run's mean and Type
// A uncertainty, which answers with lines "name<TAB>text": reading (none,
// number, not_a_number, negative, not_finite), limit, u_b, u_c, relative,
// expression, zero, beyond (1 or 0). Each answer stands until the next
// call.
namespace {
char lab_limit[256];
fixed_text<4096> lab_answer;
}  // namespace

TYPEA_EXPORT(typea_lab_limit) char* typea_lab_limit() { return lab_limit; }
TYPEA_EXPORT(typea_lab_limit_size) int typea_lab_limit_size() { return sizeof lab_limit; }

TYPEA_EXPORT(typea_lab_result) const char* typea_lab_result(double mean, double u_a, int round_up, int cut) {
    static constexpr std::string_view readings[] = {"none", "number", "not_a_number", "negative", "not_finite"};
    lab_limit[sizeof lab_limit - 1] = '\0';
    double limit = 0.0;
    const limit_reading reading = cut != 0 ? limit_reading::not_a_number : read_limit(lab_limit, limit);
    const lab_result r = lab_result_of(mean, u_a, reading == limit_reading::number ? &limit : nullptr, round_up != 0);
    lab_answer.size = 0;
    const auto line = [](std::string_view name, std::string_view text) {
        lab_answer.add(name);
        lab_answer.add("\t");
        lab_answer.add(text);
        lab_answer.add("\n");
    };
    line("reading", readings[static_cast<int>(reading)]);
    line("limit", r.limit_text.view());
    line("u_b", r.u_b_text.view());
    line("u_c", r.u_c_text.view());
    line("relative", r.relative_text.view());
    line("expression", r.expression.view());
    line("zero", r.zero ? "1" : "0");
    line("beyond", r.beyond ? "1" : "0");
    lab_answer.data[std::min(lab_answer.size, sizeof lab_answer.data - 1)] = '\0';
    return lab_answer.data;
}
#undef TYPEA_EXPORT
