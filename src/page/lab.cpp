// The lab's module that the page loads beside the dialogue's: the lab's
// arithmetic (src/lab) through the functions its contract lists
// (contract.h). Each call takes its arguments as a record the page wrote
// into the room typea_argument_room made, and answers with a record built
// whole, afresh, from that call's result: nothing of an earlier call is
// left in it. An answer is valid until the next call of its function.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <string_view>

#include "contract.h"
#include "decimal.h"
#include "formula.h"
#include "given_quantity.h"
#include "lab_result.h"
#include "line_fit.h"
#include "monte_carlo.h"
#include "monte_carlo_report.h"
#include "statistics.h"
#include "system.h"
#include "texts.h"

#define TYPEA_EXPORT(name) extern "C" [[clang::export_name(#name)]]

namespace {

// The room for a call's arguments, kept and grown as they need.
char* argument_room = nullptr;
std::uint32_t argument_room_size = 0;

// The coverage factor's fields of an answer.
template <typename record>
void set_coverage(record& answer, const coverage_result& c) {
    answer.k = c.k_text.view();
    answer.freedom = c.freedom_text.view();
    answer.expanded = c.expanded_text.view();
    answer.clause = c.clause.view();
    answer.expanded_overflows = c.overflows;
}

// A result kept on the heap from the first call that asks for it (as a
// static it would be its zeros in the module's bytes, which the page
// carries): null while no memory can be had for it.
template <typename result>
result* kept_on_heap(result*& kept) {
    if (kept == nullptr) {
        void* room = sys.malloc(sizeof(result));
        if (room != nullptr) {
            kept = new (room) result;
        }
    }
    return kept;
}

// Whether the arguments' record is the one this module takes (the page's
// module of the contract is made from the same list).
template <typename arguments>
bool taken(const arguments* a) {
    return a != nullptr && view(a->fields) == view(arguments{}.fields);
}

const lab_result_answer* lab_result_call(const lab_result_arguments& a) {
    static lab_result kept;
    static lab_result_answer answer;
    double limit = 0.0;
    const limit_reading reading =
        a.limit.data == nullptr ? limit_reading::not_a_number : read_limit(view(a.limit), limit);
    kept = lab_result_of(a.mean, a.u_a, reading == limit_reading::number ? &limit : nullptr, a.round_up.set != 0,
                         chosen(a.k, coverage_values), static_cast<int>(a.count));
    answer = {};
    answer.reading = choice_of(reading, limit_reading_values);
    answer.limit = kept.limit_text.view();
    answer.u_a = kept.u_a_text.view();
    answer.u_b = kept.u_b_text.view();
    answer.u_c = kept.u_c_text.view();
    answer.relative = kept.relative_text.view();
    answer.expression = kept.expression.view();
    answer.u_c_zero = kept.u_c_zero;
    answer.u_c_overflows = kept.u_c_overflows;
    answer.measured_once = kept.measured_once;
    answer.u_c_value = kept.u_c;
    set_coverage(answer, kept.coverage);
    return &answer;
}

const grubbs_answer* grubbs_call(const grubbs_arguments& a) {
    static grubbs_result kept;
    static grubbs_answer answer;
    kept = grubbs_of(a.values.data, static_cast<std::int32_t>(a.values.count), a.mean);
    answer = {};
    answer.applies = kept.applies;
    answer.outlier = kept.outlier;
    answer.index = kept.index;
    answer.g = kept.g_text.view();
    answer.g_crit = kept.g_crit_text.view();
    answer.value = kept.value_text.view();
    return &answer;
}

const symbol_check_answer* symbol_check_call(const symbol_check_arguments& a) {
    static lab_text kept;
    static symbol_check_answer answer;
    kept = check_symbol(view(a.symbol));
    answer = {};
    answer.why = kept.view();
    return &answer;
}

// The quantities the page gives (at most most_quantities), as the lab
// takes them: into given and quantities.
int quantities_of(const page_records& records, given_quantity* given, quantity* quantities) {
    const auto* records_given = static_cast<const quantity_record*>(records.data);
    const int count = records.count < most_quantities ? static_cast<int>(records.count) : most_quantities;
    for (int k = 0; k < count; ++k) {
        const quantity_record& q = records_given[k];
        given[k] = {view(q.symbol),  q.mean,       q.u,           q.u_a,        q.count,       q.freedom,
                    view(q.partner), q.covariance, view(q.limit), q.fit_x_mean, q.fit_u_y_mean};
    }
    return quantities_of(given, count, quantities);
}

const indirect_answer* indirect_call(const indirect_arguments& a) {
    // (From the heap when first asked for: as a static it would be some
    // 100 KB of zeros in the module's bytes, which the page carries.)
    static indirect_result* kept = nullptr;
    static indirect_answer answer;
    static budget_record budget[most_quantities];
    static given_quantity given[most_quantities];
    static quantity quantities[most_quantities];
    static lab_text symbols[most_quantities];  // (the answer's own: the arguments' room is any call's)
    static covariance_record covariances[most_quantities / 2];
    static fixed_text<64> firsts[most_quantities / 2];
    static fixed_text<64> seconds[most_quantities / 2];
    answer = {};
    if (kept_on_heap(kept) == nullptr) {
        answer.fault = std::string_view("内存不足，无法计算。");
        return &answer;
    }
    const int count = quantities_of(a.quantities, given, quantities);
    *kept = a.formula.data == nullptr
                ? indirect_result{}
                : indirect_of(view(a.formula), quantities, count, a.round_up.set != 0, chosen(a.k, coverage_values));
    if (a.formula.data == nullptr) {
        kept->fault.add("公式太长。");
    }
    const indirect_result& r = *kept;
    answer.fault = r.fault.view();
    answer.name = r.name.view();
    answer.value = r.value;
    answer.value_text = r.value_text.view();
    for (int k = 0; k < r.rows; ++k) {
        const budget_row& row = r.row[k];
        budget[k] = {};
        symbols[k] = {};
        symbols[k].add(quantities[row.quantity].symbol);
        budget[k].symbol = symbols[k].view();
        budget[k].c = row.c;
        budget[k].c_text = row.c_text.view();
        budget[k].u = row.u_text.view();
        budget[k].contribution = row.contribution_text.view();
        budget[k].square = row.square_text.view();
        budget[k].share = row.share_text.view();
    }
    answer.rows = {budget, static_cast<std::uint32_t>(r.rows)};
    for (int k = 0; k < r.covariance_rows; ++k) {
        const covariance_row& row = r.covariance[k];
        covariances[k] = {};
        firsts[k] = {};
        firsts[k].add(quantities[row.first].symbol);
        seconds[k] = {};
        seconds[k].add(quantities[row.second].symbol);
        covariances[k].first = firsts[k].view();
        covariances[k].second = seconds[k].view();
        covariances[k].c_text = row.c_text.view();
        covariances[k].cov = row.cov_text.view();
        covariances[k].term = row.term_text.view();
        covariances[k].share = row.share_text.view();
        covariances[k].intercept = row.intercept == row.first    ? covariances[k].first
                                   : row.intercept == row.second ? covariances[k].second
                                                                 : page_text{};
        covariances[k].y_part = row.y_part_text.view();
        covariances[k].b_part = row.b_part_text.view();
    }
    answer.covariances = {covariances, static_cast<std::uint32_t>(r.covariance_rows)};
    answer.freedom_undefined = r.freedom_undefined;
    answer.covariance_cancels = r.covariance_cancels;
    answer.u_c = r.u_c;
    answer.u_c_text = r.u_c_text.view();
    answer.relative = r.relative_text.view();
    answer.expression = r.expression.view();
    answer.u_c_zero = r.u_c_zero;
    set_coverage(answer, r.coverage);
    return &answer;
}

const line_fit_answer* line_fit_call(const line_fit_arguments& a) {
    // (From the heap when first asked for, as indirect's result is.)
    static line_fit* kept = nullptr;
    static line_fit_answer answer;
    answer = {};
    if (kept_on_heap(kept) == nullptr) {
        answer.fault = std::string_view("内存不足，无法计算。");
        return &answer;
    }
    line_fit& f = *kept;
    fit_line(view(a.data), view(a.y_limit), a.round_up.set != 0, chosen(a.k, coverage_values), f);
    answer.fault = f.fault.view();
    answer.y_limit_reading = choice_of(f.y_limit_reading, limit_reading_values);
    if (f.fault.size > 0) {
        return &answer;
    }
    const auto count = static_cast<std::uint32_t>(f.n);
    answer.n = f.n;
    answer.x = {f.x, count};
    answer.y = {f.y, count};
    answer.residuals = {f.residual, count};
    answer.a = f.a;
    answer.b = f.b;
    answer.r = f.r;
    answer.s = f.s;
    answer.u_a_value = f.u_a;
    answer.u_b_value = f.u_b;
    answer.cov_value = f.cov_ab;
    answer.nu = f.freedom;
    answer.x_mean = f.x_mean;
    answer.u_y_mean = f.u_y_mean;
    answer.perfect = f.perfect;
    answer.a_text = f.a_text.view();
    answer.b_text = f.b_text.view();
    answer.r_text = f.r_text.view();
    answer.s_text = f.s_text.view();
    answer.u_a = f.u_a_text.view();
    answer.u_b = f.u_b_text.view();
    answer.cov = f.cov_text.view();
    answer.a_expression = f.a_expression.view();
    answer.b_expression = f.b_expression.view();
    answer.a_expanded = f.a_coverage.expanded_text.view();
    set_coverage(answer, f.b_coverage);
    answer.differences = f.differences;
    answer.differences_why = f.differences_why.view();
    if (f.differences) {
        answer.diff_k = f.k;
        answer.deltas = {f.deltas, static_cast<std::uint32_t>(f.k)};
        answer.spacing = f.spacing_text.view();
        answer.delta_mean = f.delta_mean_text.view();
        answer.u_delta_a = f.u_delta_a_text.view();
        answer.u_delta_b = f.u_delta_b_text.view();
        answer.u_delta = f.u_delta_text.view();
        answer.slope = f.slope_text.view();
        answer.u_slope = f.u_slope_text.view();
        answer.slope_expression = f.slope_expression.view();
        answer.slope_k = f.slope_coverage.k_text.view();
        answer.slope_freedom = f.slope_coverage.freedom_text.view();
        answer.slope_expanded = f.slope_coverage.expanded_text.view();
        answer.slope_clause = f.slope_coverage.clause.view();
    }
    return &answer;
}

// Each block of draws done, told to the page (its worker shows the count).
extern "C" [[clang::import_module("typea"), clang::import_name("progress")]] void typea_progress(double trials);
void block_done(std::int64_t trials) { typea_progress(static_cast<double>(trials)); }

const monte_carlo_answer* monte_carlo_call(const monte_carlo_arguments& a) {
    static monte_carlo_answer answer;
    static given_quantity given[most_quantities];
    static quantity quantities[most_quantities];
    static monte_carlo_report* report = nullptr;
    static drawn_record drawn[most_quantities];
    static fixed_text<64> drawn_symbols[most_quantities];  // (the answer's own: the arguments' room is any call's)
    static double* values = nullptr;   // (kept from the first call: 16 MB, or 80 MB once a run needed it)
    static double* scratch = nullptr;  // (for a run in pieces: as many again, asked for only then)
    static std::int64_t room = 0;
    static std::int64_t scratch_room = 0;
    answer = {};
    if (values == nullptr) {
        for (const std::int64_t asked : {200 * trials_in_a_block, 100 * trials_in_a_block}) {
            values = static_cast<double*>(sys.malloc(static_cast<std::size_t>(asked) * sizeof(double)));
            if (values != nullptr) {
                room = asked;
                break;
            }
        }
    }
    if (values == nullptr || kept_on_heap(report) == nullptr) {
        answer.fault = std::string_view("内存不足，无法用蒙特卡洛法计算。");
        return &answer;
    }
    const int count = quantities_of(a.quantities, given, quantities);
    const auto seed = static_cast<std::uint64_t>(a.seed);
    monte_carlo_report& r = *report;
    monte_carlo_options options;
    options.least = a.least;
    options.after_block = block_done;
    options.resume = a.resume.set != 0;
    options.blocks = static_cast<int>(std::clamp<std::int64_t>(a.blocks, 0, most_trials / trials_in_a_block));
    // A run in pieces finishes in pieces too, in room of its own (or whole,
    // where none can be had).
    const auto scratch_for = [&] {
        if (options.blocks > 0 && scratch_room < room) {
            auto* more = static_cast<double*>(sys.realloc(scratch, static_cast<std::size_t>(room) * sizeof(double)));
            if (more != nullptr) {
                scratch = more;
                scratch_room = room;
            }
        }
        return options.blocks > 0 && scratch_room >= room ? scratch : nullptr;
    };
    options.scratch = scratch_for();
    report_monte_carlo(view(a.formula), given, count, seed, values, room, r, options);
    // The room full before the end: room for all of the adaptive
    // procedure's draws (80 MB, asked for only now), and on with them; or,
    // where none can be had, the results from those made.
    if (!r.run.finished && r.run.room_full) {
        auto* more = static_cast<double*>(sys.realloc(values, static_cast<std::size_t>(most_trials) * sizeof(double)));
        options.resume = true;
        if (more != nullptr) {
            values = more;
            room = most_trials;
        } else {
            options.finish = true;
        }
        options.scratch = scratch_for();
        report_monte_carlo(view(a.formula), given, count, seed, values, room, r, options);
    }
    answer.fault = r.fault.view();
    answer.finished = r.run.finished;
    answer.trials = r.run.trials;
    if (r.fault.size > 0 || !r.run.finished) {
        return &answer;
    }
    const monte_carlo_result& run = r.run;
    answer.undefined_draws = run.undefined;
    answer.stable = run.stable;
    answer.u_defined = run.u_defined;
    answer.undefined_symbol = r.undefined_symbol.view();
    answer.name = r.name.view();
    answer.y = run.y;
    answer.u = run.u;
    answer.low = run.low;
    answer.high = run.high;
    answer.shortest_low = run.shortest_low;
    answer.shortest_high = run.shortest_high;
    answer.y_text = r.y_text.view();
    answer.u_text = r.u_text.view();
    answer.low_text = r.low_text.view();
    answer.high_text = r.high_text.view();
    answer.shortest_low_text = r.shortest_low_text.view();
    answer.shortest_high_text = r.shortest_high_text.view();
    answer.digits_from_interval = r.digits_from_interval;
    answer.gum_y = r.gum_y;
    answer.gum_u = r.gum_u;
    answer.gum_expanded = r.gum_expanded;
    answer.gum_k = r.gum_k_text.view();
    answer.gum_low_text = r.gum_low_text.view();
    answer.gum_high_text = r.gum_high_text.view();
    answer.d_low = r.d_low_text.view();
    answer.d_high = r.d_high_text.view();
    answer.tolerance = r.tolerance_text.view();
    answer.verdict = choice_of(r.verdict_given, verdict_values);
    answer.compared = choice_of(r.compared_to_gum, compared_values);
    answer.rectangular_dominates = r.rectangular_dominates;
    for (int k = 0; k < r.inputs; ++k) {
        const drawn_input& d = r.input[k];
        drawn[k] = {};
        drawn_symbols[k] = {};
        drawn_symbols[k].add(given[d.quantity].symbol);
        drawn[k].symbol = drawn_symbols[k].view();
        drawn[k].kind = choice_of(d.kind, draw_kind_values);
        drawn[k].freedom = d.freedom_text.view();
        drawn[k].scale = d.scale_text.view();
        drawn[k].half_width = d.half_width_text.view();
    }
    answer.drawn = {drawn, static_cast<std::uint32_t>(r.inputs)};
    answer.histogram = {r.histogram, histogram_bins};
    answer.histogram_low = r.histogram_low;
    answer.histogram_high = r.histogram_high;
    return &answer;
}

// A decimal's labels, built afresh.
const decimal_labels_answer* labels_of(const decimal& d) {
    static lab_text plain;
    static lab_text exponent;
    static decimal_labels_answer answer;
    plain = {};
    add_plain(plain, d, 0);
    exponent = {};
    add_exponent_form(exponent, d);
    answer = {};
    answer.plain = plain.view();
    answer.exponent = exponent.view();
    return &answer;
}

const decimal_labels_answer* decimal_labels_call(const decimal_labels_arguments& a) {
    return labels_of(whole_times_ten_to(a.m, static_cast<int>(a.power)));
}

const shortest_labels_answer* shortest_labels_call(const shortest_labels_arguments& a) {
    static_assert(sizeof(shortest_labels_answer) == sizeof(decimal_labels_answer));
    static shortest_labels_answer answer;
    const decimal_labels_answer* labels = labels_of(shortest(a.v));
    answer = {};
    answer.plain = labels->plain;
    answer.exponent = labels->exponent;
    return &answer;
}

}  // namespace

// Each function of the contract: its arguments' record in, its answer's
// out; null when the record is not the one it takes.
#define TYPEA_FUNCTION_EXPORT(name, arguments, answer)                                            \
    TYPEA_EXPORT(typea_##name) const name##_answer* typea_##name(const name##_arguments* given) { \
        return taken(given) ? name##_call(*given) : nullptr;                                      \
    }
TYPEA_LAB_FUNCTIONS(TYPEA_FUNCTION_EXPORT)

// Room for size bytes of arguments, for the call that follows; null when no
// memory can be had for them.
TYPEA_EXPORT(typea_argument_room) char* typea_argument_room(std::uint32_t size) {
    if (size > argument_room_size) {
        auto* grown = static_cast<char*>(sys.realloc(argument_room, size));
        if (grown == nullptr) {
            return nullptr;
        }
        argument_room = grown;
        argument_room_size = size;
    }
    return argument_room;
}

namespace {

// The contract itself, as a record: its choices, its argument record types,
// its functions, and the program's texts that the page recognises in the
// dialogue (the prompts).
#define TYPEA_NAMED_LIST(field) field(name, text) field(list, text)
TYPEA_RECORD(named_list_record, TYPEA_NAMED_LIST);
#define TYPEA_FUNCTION_ENTRY(field) field(name, text) field(arguments, text) field(answer, text)
TYPEA_RECORD(function_record, TYPEA_FUNCTION_ENTRY);
#define TYPEA_CONTRACT(field) \
    field(choices, records) field(argument_records, records) field(functions, records) field(texts, records)
TYPEA_RECORD(contract_record, TYPEA_CONTRACT);

#define TYPEA_CHOICE_ENTRY(choice) named_list_record{.name = std::string_view(#choice), .list = choice##_names},
const named_list_record choice_entries[] = {TYPEA_CHOICES(TYPEA_CHOICE_ENTRY)};

#define TYPEA_ARGUMENT_RECORD_ENTRY(type, fields_of) \
    named_list_record{.name = std::string_view(#type), .list = type##_record{}.fields},
const named_list_record argument_record_entries[] = {TYPEA_ARGUMENT_RECORDS(TYPEA_ARGUMENT_RECORD_ENTRY)};

#define TYPEA_FUNCTION_ENTRY_OF(function, arguments_of, answer_of) \
    function_record{.name = std::string_view(#function),           \
                    .arguments = function##_arguments{}.fields,    \
                    .answer = function##_answer{}.fields},
const function_record function_entries[] = {TYPEA_LAB_FUNCTIONS(TYPEA_FUNCTION_ENTRY_OF)};

#define TYPEA_TEXT_ENTRY(text) \
    named_list_record{.name = std::string_view(#text), .list = texts::text.in(text_encoding::utf8)},
const named_list_record text_entries[] = {TYPEA_TEXT_ENTRY(count_prompt) TYPEA_TEXT_ENTRY(value_prompt_head)
                                              TYPEA_TEXT_ENTRY(value_prompt_tail)};

template <typename record, std::size_t count>
page_records records_of(const record (&list)[count]) {
    return {list, static_cast<std::uint32_t>(count)};
}

}  // namespace

TYPEA_EXPORT(typea_contract) const contract_record* typea_contract() {
    static contract_record contract;
    contract = {};
    contract.choices = records_of(choice_entries);
    contract.argument_records = records_of(argument_record_entries);
    contract.functions = records_of(function_entries);
    contract.texts = records_of(text_entries);
    return &contract;
}
