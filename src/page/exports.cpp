// What the page asks of the program through the functions it exports: the
// run's results, for the picture of the series and the lab report's panel,
// and the lab's answers, from an instance of the module that never runs.
// Each answer is a record (record.h), valid until the next call of its
// function; a text the page gives goes into the room typea_text_room makes.
#include <cstdint>
#include <new>
#include <string_view>

#include "decimal.h"
#include "formula.h"
#include "lab_result.h"
#include "page.h"
#include "record.h"
#include "statistics.h"
#include "system.h"

#define TYPEA_EXPORT(name) extern "C" [[clang::export_name(#name)]]

namespace {

// A run's results, from the exit prompt on: the count as typed, the values
// entered, the mean and the uncertainty, and the two as printed.
#define TYPEA_RESULTS(field)                                                                                          \
    field(count, number) field(values, doubles) field(mean, number) field(uncertainty, number) field(mean_text, text) \
        field(uncertainty_text, text)
TYPEA_RECORD(results_record, TYPEA_RESULTS);

results_record results;
lab_text mean_printed;
lab_text uncertainty_printed;

// The coverage factor's fields of a result: k, ν_eff (for k = t), U and the
// clause that ends the expression.
#define TYPEA_COVERAGE(field) \
    field(k, text) field(freedom, text) field(expanded, text) field(clause, text) field(expanded_overflows, flag)

// The lab report's result: how the limit of error was read (none, number,
// not_a_number, negative, not_finite), then lab_result's texts and flags,
// and u_C itself (for the quantity the run may be kept as).
#define TYPEA_LAB_RESULT(field)                                                                             \
    field(reading, text) field(limit, text) field(u_b, text) field(u_c, text) field(relative, text)         \
        field(expression, text) field(u_c_zero, flag) field(u_c_overflows, flag) field(measured_once, flag) \
            field(u_c_value, number) TYPEA_COVERAGE(field)
TYPEA_RECORD(lab_record, TYPEA_LAB_RESULT);

lab_result lab;
lab_record lab_answer;

// A decimal in plain decimals and in exponent form (the picture's tick
// labels).
#define TYPEA_DECIMAL_LABELS(field) field(plain, text) field(exponent, text)
TYPEA_RECORD(decimal_labels_record, TYPEA_DECIMAL_LABELS);

lab_text plain_label;
lab_text exponent_label;
decimal_labels_record labels;

// The room for the texts the page gives, kept and grown as they need.
char* text_room = nullptr;
std::uint32_t text_room_size = 0;

}  // namespace

TYPEA_EXPORT(typea_results) const results_record* typea_results() {
    if (!page_run.printed) {
        return nullptr;
    }
    results.count = page_run.count;
    results.values = {page_run.block.values, static_cast<std::uint32_t>(page_run.block.stored)};
    results.mean = page_run.mean;
    results.uncertainty = page_run.uncertainty;
    mean_printed.size = 0;
    add_as_printed(mean_printed, page_run.mean);
    results.mean_text = mean_printed.view();
    uncertainty_printed.size = 0;
    add_as_printed(uncertainty_printed, page_run.uncertainty);
    results.uncertainty_text = uncertainty_printed.view();
    return &results;
}

// Room for a text of size bytes, for the call that follows; null when no
// memory can be had for it.
TYPEA_EXPORT(typea_text_room) char* typea_text_room(std::uint32_t size) {
    if (size > text_room_size) {
        auto* grown = static_cast<char*>(sys.realloc(text_room, size));
        if (grown == nullptr) {
            return nullptr;
        }
        text_room = grown;
        text_room_size = size;
    }
    return text_room;
}

// mean and u_a as the run computed them; the limit of error's text
// (limit_size bytes at limit; limit null: it could not be given, and is no
// number); round_up: the uncertainty rounded up.
namespace {

// The coverage factor from the page's choice: 1, 2, or 0 for k = t.
coverage coverage_from(int factor) {
    return factor == 1 ? coverage::standard : factor == 2 ? coverage::two : coverage::student;
}

template <typename record>
void set_coverage(record& answer, const coverage_result& c) {
    answer.k = c.k_text.view();
    answer.freedom = c.freedom_text.view();
    answer.expanded = c.expanded_text.view();
    answer.clause = c.clause.view();
    answer.expanded_overflows = c.overflows;
}

}  // namespace

TYPEA_EXPORT(typea_lab_result)
const lab_record* typea_lab_result(double mean, double u_a, std::int32_t count, const char* limit,
                                   std::uint32_t limit_size, int round_up, int factor) {
    static constexpr std::string_view readings[] = {"none", "number", "not_a_number", "negative", "not_finite"};
    double limit_value = 0.0;
    const limit_reading reading =
        limit == nullptr ? limit_reading::not_a_number : read_limit({limit, limit_size}, limit_value);
    lab = lab_result_of(mean, u_a, reading == limit_reading::number ? &limit_value : nullptr, round_up != 0,
                        coverage_from(factor), count);
    lab_answer.reading = readings[static_cast<int>(reading)];
    lab_answer.limit = lab.limit_text.view();
    lab_answer.u_b = lab.u_b_text.view();
    lab_answer.u_c = lab.u_c_text.view();
    lab_answer.relative = lab.relative_text.view();
    lab_answer.expression = lab.expression.view();
    lab_answer.u_c_zero = lab.u_c_zero;
    lab_answer.u_c_overflows = lab.u_c_overflows;
    lab_answer.measured_once = lab.measured_once;
    lab_answer.u_c_value = lab.u_c;
    set_coverage(lab_answer, lab.coverage);
    return &lab_answer;
}

namespace {

// Whether a text can be a quantity's symbol: why not (empty: it can).
#define TYPEA_SYMBOL_CHECK(field) field(why, text)
TYPEA_RECORD(symbol_record, TYPEA_SYMBOL_CHECK);

lab_text symbol_why;
symbol_record symbol_answer;

// An indirect measurement: what is wrong (empty: nothing), or the value,
// the budget (a row for each quantity the formula uses), u_C, E and the
// result's expression.
#define TYPEA_BUDGET_ROW(field) \
    field(symbol, text) field(c, number) field(c_text, text) field(u, text) field(contribution, text) field(share, text)
TYPEA_RECORD(budget_record, TYPEA_BUDGET_ROW);

#define TYPEA_INDIRECT(field)                                                                                        \
    field(fault, text) field(name, text) field(value, number) field(value_text, text) field(rows, records)           \
        field(u_c, number) field(u_c_text, text) field(relative, text) field(expression, text) field(u_c_zero, flag) \
            TYPEA_COVERAGE(field)
TYPEA_RECORD(indirect_record, TYPEA_INDIRECT);

// (Taken from the heap when first asked for: as a static it would be some
// 100 KB of zeros in the module's bytes, which the page carries.)
indirect_result* indirect_room = nullptr;
indirect_record indirect_answer;
budget_record budget[most_quantities];
quantity quantities[most_quantities];

// The room for the numbers the page gives, kept and grown as they need.
double* number_room = nullptr;
std::uint32_t number_room_size = 0;

}  // namespace

TYPEA_EXPORT(typea_symbol_check) const symbol_record* typea_symbol_check(const char* text, std::uint32_t size) {
    symbol_why.size = 0;
    if (text == nullptr) {
        symbol_why.add("符号太长。");
    } else {
        check_symbol({text, size}, symbol_why);
    }
    symbol_answer.why = symbol_why.view();
    return &symbol_answer;
}

// Room for count doubles, for the call that follows; null when no memory
// can be had for them.
TYPEA_EXPORT(typea_number_room) double* typea_number_room(std::uint32_t count) {
    if (count > SIZE_MAX / sizeof(double)) {
        return nullptr;
    }
    if (count > number_room_size) {
        auto* grown = static_cast<double*>(sys.realloc(number_room, count * sizeof(double)));
        if (grown == nullptr) {
            return nullptr;
        }
        number_room = grown;
        number_room_size = count;
    }
    return number_room;
}

// The formula (formula_size bytes at formula), the quantities' symbols
// (symbols_size bytes at symbols, one space between two), their means and
// uncertainties (4 × count doubles at numbers: a mean, its u, its Type A
// part, not-a-number for a single value, and the number of its values);
// round_up: the uncertainty rounded up; k: the coverage factor (1, 2, or 0
// for t). Null texts or numbers: they could not be given.
TYPEA_EXPORT(typea_indirect)
const indirect_record* typea_indirect(const char* formula, std::uint32_t formula_size, const char* symbols,
                                      std::uint32_t symbols_size, const double* numbers, std::uint32_t count,
                                      int round_up, int factor) {
    if (indirect_room == nullptr) {
        void* room = sys.malloc(sizeof(indirect_result));
        if (room == nullptr) {
            indirect_answer = indirect_record{};
            indirect_answer.fault = std::string_view("内存不足，无法计算。");
            return &indirect_answer;
        }
        indirect_room = new (room) indirect_result;
    }
    indirect_result& indirect = *indirect_room;
    int given = 0;
    if (symbols != nullptr && numbers != nullptr) {
        const std::string_view all(symbols, symbols_size);
        std::size_t from = 0;
        while (given < most_quantities && given < static_cast<int>(count) && from <= all.size()) {
            std::size_t to = all.find(' ', from);
            to = to == std::string_view::npos ? all.size() : to;
            const double* q = numbers + 4 * given;
            quantities[given] = {
                {all.data() + from, to - from}, q[0], q[1], freedom_of_measured(q[1], q[2], static_cast<int>(q[3]))};
            ++given;
            from = to + 1;
        }
    }
    if (formula == nullptr) {
        clear(indirect);
        indirect.fault.add("公式太长。");
    } else {
        indirect_of({formula, formula_size}, quantities, given, round_up != 0, indirect, coverage_from(factor));
    }
    const bool fine = indirect.fault.size == 0;
    indirect_answer.fault = indirect.fault.view();
    indirect_answer.name = indirect.name.view();
    indirect_answer.value = indirect.value;
    indirect_answer.value_text = indirect.value_text.view();
    for (int k = 0; fine && k < indirect.rows; ++k) {
        const budget_row& row = indirect.row[k];
        budget[k].symbol = quantities[row.quantity].symbol;
        budget[k].c = row.c;
        budget[k].c_text = row.c_text.view();
        budget[k].u = row.u_text.view();
        budget[k].contribution = row.contribution_text.view();
        budget[k].share = row.share_text.view();
    }
    indirect_answer.rows = {budget, fine ? static_cast<std::uint32_t>(indirect.rows) : 0u};
    indirect_answer.u_c = indirect.u_c;
    indirect_answer.u_c_text = indirect.u_c_text.view();
    indirect_answer.relative = indirect.relative_text.view();
    indirect_answer.expression = indirect.expression.view();
    indirect_answer.u_c_zero = indirect.u_c_zero;
    set_coverage(indirect_answer, indirect.coverage);
    return &indirect_answer;
}

static const decimal_labels_record* labels_of(const decimal& d) {
    plain_label.size = 0;
    add_plain(plain_label, d, 0);
    exponent_label.size = 0;
    add_exponent_form(exponent_label, d);
    labels.plain = plain_label.view();
    labels.exponent = exponent_label.view();
    return &labels;
}

// m × 10^power, exactly.
TYPEA_EXPORT(typea_decimal_labels) const decimal_labels_record* typea_decimal_labels(std::int64_t m, int power) {
    return labels_of(whole_times_ten_to(m, power));
}

// The shortest decimal that reads back as v (finite).
TYPEA_EXPORT(typea_shortest_labels) const decimal_labels_record* typea_shortest_labels(double v) {
    return labels_of(shortest(v));
}

namespace {

// Grubbs' test on a run's values (GB/T 4883-2008, one outlier at 0.05).
#define TYPEA_GRUBBS(field) \
    field(applies, flag) field(outlier, flag) field(index, number) field(g, text) field(g_crit, text) field(value, text)
TYPEA_RECORD(grubbs_record, TYPEA_GRUBBS);

grubbs_result grubbs;
grubbs_record grubbs_answer;

}  // namespace

// The test on count values at `values` with their mean as the program
// computed it.
TYPEA_EXPORT(typea_grubbs) const grubbs_record* typea_grubbs(const double* values, std::int32_t count, double mean) {
    grubbs_of(values, count, mean, grubbs);
    grubbs_answer.applies = grubbs.applies;
    grubbs_answer.outlier = grubbs.outlier;
    grubbs_answer.index = grubbs.index;
    grubbs_answer.g = grubbs.g_text.view();
    grubbs_answer.g_crit = grubbs.g_crit_text.view();
    grubbs_answer.value = grubbs.value_text.view();
    return &grubbs_answer;
}
