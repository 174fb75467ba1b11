// The lab's module that the page loads beside the dialogue's: the lab's
// arithmetic (src/lab) through the functions its contract lists
// (contract.h). Each call takes its arguments as a record the page wrote
// into the room typea_argument_room made, and answers with a record built
// whole, afresh, from that call's result: nothing of an earlier call is
// left in it. An answer is valid until the next call of its function.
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
#include "model_fit.h"
#include "monte_carlo.h"
#include "monte_carlo_report.h"
#include "statistics.h"
#include "system.h"
#include "texts.h"
#include "unit.h"

#define TYPEA_EXPORT(name) extern "C" [[clang::export_name(#name)]]

namespace {

// The room for a call's arguments, kept and grown as they need.
char* argument_room = nullptr;
std::uint32_t argument_room_size = 0;

// The coverage factor's fields of an answer (TYPEA_COVERAGE), from c, in
// an answer's designated initialiser.
#define TYPEA_COVERAGE_FROM(c)                                                                        \
    .k = (c).k_text.view(), .freedom = (c).freedom_text.view(), .expanded = (c).expanded_text.view(), \
    .clause = (c).clause.view(), .expanded_overflows = (c).overflows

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

// An answer with a fault alone (nothing else is made where something is
// wrong): why.
template <typename record>
const record* fault_alone(record& answer, std::string_view why) {
    answer = {};
    answer.fault = why;
    return &answer;
}

// The first count of rows, as a field of records.
template <typename record>
page_records records_of(const record* rows, int count) {
    return {rows, static_cast<std::uint32_t>(count)};
}

// Whether the arguments' record is the one this module takes (the page's
// module of the contract is made from the same list).
template <typename arguments>
bool taken(const arguments* a) {
    return a != nullptr && view(a->fields) == view(arguments{}.fields);
}

const lab_result_answer* lab_result_call(const lab_result_arguments& a) {
    static lab_result kept;
    static lab_limit limit;
    static lab_angle angle;
    static lab_result_answer answer;
    limit = read_lab_limit(view(a.limit));
    if (a.limit.data == nullptr) {
        limit = {};
        limit.reading = limit_reading::not_a_number;
    }
    const limit_reading reading = limit.reading;
    kept = lab_result_of(a.mean, a.u_type_a, reading == limit_reading::number ? &limit.value : nullptr,
                         a.round_up.set != 0, chosen(a.k, coverage_values), static_cast<int>(a.count));
    angle = angle_result(kept, a.mean, view(a.unit), a.round_up.set != 0);
    answer = lab_result_answer::of({.reading = choice_of(reading, limit_reading_values),
                                    .limit = kept.limit_text.view(),
                                    .u_type_a = kept.u_type_a_text.view(),
                                    .u_type_b = kept.u_type_b_text.view(),
                                    .u_c = kept.u_c_text.view(),
                                    .relative = kept.relative_text.view(),
                                    .expression = kept.expression.view(),
                                    .u_c_zero = kept.u_c_zero,
                                    .u_c_overflows = kept.u_c_overflows,
                                    .measured_once = kept.measured_once,
                                    .u_c_value = kept.u_c,
                                    TYPEA_COVERAGE_FROM(kept.coverage),
                                    .limit_angle = limit.angle,
                                    .limit_degrees = limit.degrees_text.view(),
                                    .unit_degree = angle.unit_degree,
                                    .angle = angle.text.view()});
    return &answer;
}

const unit_said_answer* unit_said_call(const unit_said_arguments& a) {
    static unit_saying kept;
    static unit_said_answer answer;
    kept = unit_said(view(a.unit));
    answer = unit_said_answer::of({.said = kept.said.view(), .fault = kept.fault.view()});
    return &answer;
}

const read_angle_answer* read_angle_call(const read_angle_arguments& a) {
    static angle_reading kept;
    static read_angle_answer answer;
    kept = read_angle(view(a.text));
    answer = read_angle_answer::of({.fault = kept.fault.view(), .degrees = kept.degrees, .exact = kept.exact.view()});
    return &answer;
}

const grubbs_answer* grubbs_call(const grubbs_arguments& a) {
    static grubbs_result kept;
    static grubbs_answer answer;
    kept = grubbs_of(a.values.data, static_cast<std::int32_t>(a.values.count), a.mean);
    answer = grubbs_answer::of({.applies = kept.applies,
                                .outlier = kept.outlier,
                                .index = kept.index,
                                .g = kept.g_text.view(),
                                .g_crit = kept.g_crit_text.view(),
                                .value = kept.value_text.view()});
    return &answer;
}

const symbol_check_answer* symbol_check_call(const symbol_check_arguments& a) {
    static lab_text kept;
    static symbol_check_answer answer;
    kept = check_symbol(view(a.symbol));
    answer = symbol_check_answer::of({.why = kept.view()});
    return &answer;
}

// The quantities the page gives (at most most_quantities), as the lab
// takes them: into given and quantities.
int quantities_of(const page_records& records, given_quantity* given, quantity* quantities) {
    const auto* records_given = static_cast<const quantity_record*>(records.data);
    const int count = records.count < most_quantities ? static_cast<int>(records.count) : most_quantities;
    for (int k = 0; k < count; ++k) {
        const quantity_record& q = records_given[k];
        given[k] = {view(q.symbol),
                    q.mean,
                    q.u,
                    q.u_type_a,
                    q.count,
                    q.freedom,
                    view(q.partner),
                    q.covariance,
                    view(q.limit),
                    q.fit_x_mean,
                    q.fit_u_y_mean,
                    view(q.unit),
                    view(q.fit_group),
                    q.fit_index,
                    q.fit_covariances.data,
                    static_cast<int>(q.fit_covariances.count)};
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
    // (The covariance rows, on the heap too: a group's pairs are many.)
    struct covariance_rows {
        covariance_record row[most_covariance_rows];
        fixed_text<64> first[most_covariance_rows];
        fixed_text<64> second[most_covariance_rows];
    };
    static covariance_rows* covariance = nullptr;
    if (kept_on_heap(kept) == nullptr || kept_on_heap(covariance) == nullptr) {
        return fault_alone(answer, no_room_for_result);
    }
    covariance_record* covariances = covariance->row;
    fixed_text<64>* firsts = covariance->first;
    fixed_text<64>* seconds = covariance->second;
    const int count = quantities_of(a.quantities, given, quantities);
    static lab_text group_said;
    group_said = group_fault(given, count);
    if (a.formula.data == nullptr || group_said.size > 0) {
        *kept = indirect_result{};
        kept->fault.add(a.formula.data == nullptr ? formula_beyond_holding : group_said.view());
    } else {
        *kept = indirect_of(view(a.formula), quantities, count, a.round_up.set != 0, chosen(a.k, coverage_values),
                            view(a.unit));
    }
    const indirect_result& r = *kept;
    for (int k = 0; k < r.rows; ++k) {
        const budget_row& row = r.row[k];
        symbols[k] = {};
        symbols[k].add(quantities[row.quantity].symbol);
        budget[k] = budget_record::of({.symbol = symbols[k].view(),
                                       .c = row.c,
                                       .c_text = row.c_text.view(),
                                       .u = row.u_text.view(),
                                       .contribution = row.contribution_text.view(),
                                       .square = row.square_text.view(),
                                       .share = row.share_text.view(),
                                       .c_unit = row.c_unit.view(),
                                       .u_unit = row.u_unit.view()});
    }
    for (int k = 0; k < r.covariance_rows; ++k) {
        const covariance_row& row = r.covariance[k];
        firsts[k] = {};
        firsts[k].add(quantities[row.first].symbol);
        seconds[k] = {};
        seconds[k].add(quantities[row.second].symbol);
        covariances[k] = covariance_record::of({.first = firsts[k].view(),
                                                .second = seconds[k].view(),
                                                .c_text = row.c_text.view(),
                                                .cov = row.cov_text.view(),
                                                .term = row.term_text.view(),
                                                .share = row.share_text.view(),
                                                .intercept = row.intercept == row.first    ? firsts[k].view()
                                                             : row.intercept == row.second ? seconds[k].view()
                                                                                           : std::string_view(),
                                                .y_part = row.y_part_text.view(),
                                                .b_part = row.b_part_text.view(),
                                                .grouped = row.grouped});
    }
    answer = indirect_answer::of({.fault = r.fault.view(),
                                  .name = r.name.view(),
                                  .value = r.value,
                                  .value_text = r.value_text.view(),
                                  .rows = records_of(budget, r.rows),
                                  .covariances = records_of(covariances, r.covariance_rows),
                                  .u_c = r.u_c,
                                  .u_c_text = r.u_c_text.view(),
                                  .relative = r.relative_text.view(),
                                  .expression = r.expression.view(),
                                  .u_c_zero = r.u_c_zero,
                                  .freedom_undefined = r.freedom_undefined,
                                  .covariance_cancels = r.covariance_cancels,
                                  .unit = r.unit.view(),
                                  .notes = r.notes.view(),
                                  TYPEA_COVERAGE_FROM(r.coverage)});
    return &answer;
}

const line_fit_answer* line_fit_call(const line_fit_arguments& a) {
    // (From the heap when first asked for, as indirect's result is.)
    static line_fit* kept = nullptr;
    static line_fit_answer answer;
    if (kept_on_heap(kept) == nullptr) {
        return fault_alone(answer, no_room_for_result);
    }
    static lab_text slope_unit;
    line_fit& f = *kept;
    fit_line(view(a.data), view(a.y_limit), a.round_up.set != 0, chosen(a.k, coverage_values), f);
    if (f.fault.size > 0) {
        return fault_alone(answer, f.fault.view());
    }
    slope_unit = {};
    add_slope_unit(slope_unit, view(a.y_unit), view(a.x_unit));
    const auto n = static_cast<std::uint32_t>(f.n);
    const auto half_count = static_cast<std::uint32_t>(f.half_count);
    const coverage_result& differences = f.differences_coverage;
    answer = line_fit_answer::of({.fault = f.fault.view(),
                                  .n = f.n,
                                  .x = page_doubles{f.x, n},
                                  .y = page_doubles{f.y, n},
                                  .residuals = page_doubles{f.residual, n},
                                  .a = f.a,
                                  .b = f.b,
                                  .r = f.r,
                                  .s = f.s,
                                  .u_a_value = f.u_a,
                                  .u_b_value = f.u_b,
                                  .cov_value = f.cov_ab,
                                  .line_freedom = f.freedom,
                                  .x_mean = f.x_mean,
                                  .u_y_mean = f.u_y_mean,
                                  .perfect = f.perfect,
                                  .a_text = f.a_text.view(),
                                  .b_text = f.b_text.view(),
                                  .r_text = f.r_text.view(),
                                  .s_text = f.s_text.view(),
                                  .u_a = f.u_a_text.view(),
                                  .u_b = f.u_b_text.view(),
                                  .cov = f.cov_text.view(),
                                  .a_expression = f.a_expression.view(),
                                  .b_expression = f.b_expression.view(),
                                  .a_expanded = f.a_coverage.expanded_text.view(),
                                  TYPEA_COVERAGE_FROM(f.b_coverage),
                                  .differences = f.differences,
                                  .differences_why = f.differences_why.view(),
                                  .half_count = half_count,
                                  .deltas = page_doubles{f.deltas, half_count},
                                  .spacing = f.spacing_text.view(),
                                  .delta_mean = f.delta_mean_text.view(),
                                  .u_delta_type_a = f.u_delta_type_a_text.view(),
                                  .u_delta_type_b = f.u_delta_type_b_text.view(),
                                  .u_delta = f.u_delta_text.view(),
                                  .differences_slope = f.differences_slope_text.view(),
                                  .u_differences_slope = f.u_differences_slope_text.view(),
                                  .differences_expression = f.differences_expression.view(),
                                  .differences_k = differences.k_text.view(),
                                  .differences_freedom = differences.freedom_text.view(),
                                  .differences_expanded = differences.expanded_text.view(),
                                  .differences_clause = differences.clause.view(),
                                  .y_limit_reading = choice_of(f.y_limit_reading, limit_reading_values),
                                  .slope_unit = slope_unit.view()});
    return &answer;
}

const model_fit_answer* model_fit_call(const model_fit_arguments& a) {
    // (From the heap when first asked for, as indirect's result is.)
    static model_fit* kept = nullptr;
    static model_fit_answer answer;
    static fit_parameter_record parameters[model_most_parameters];
    static fit_correlation_record correlations[model_most_parameters * (model_most_parameters - 1) / 2];
    if (kept_on_heap(kept) == nullptr) {
        return fault_alone(answer, no_room_for_result);
    }
    model_fit& f = *kept;
    fit_model(view(a.data), chosen(a.model, model_kind_values), a.degree, view(a.formula), view(a.starts),
              chosen(a.weights, weighting_values), a.round_up.set != 0, chosen(a.k, coverage_values), f);
    if (f.fault.size > 0) {
        return fault_alone(answer, f.fault.view());
    }
    for (int k = 0; k < f.p; ++k) {
        const model_parameter& m = f.parameter[k];
        parameters[k] = fit_parameter_record::of({.symbol = m.symbol.view(),
                                                  .value = m.value,
                                                  .u = m.u,
                                                  .line = m.line.view(),
                                                  .expression = m.expression.view(),
                                                  TYPEA_COVERAGE_FROM(m.coverage)});
    }
    for (int k = 0; k < f.correlations; ++k) {
        const model_correlation& c = f.correlation[k];
        correlations[k] = fit_correlation_record::of({.first = f.parameter[c.first].symbol.view(),
                                                      .second = f.parameter[c.second].symbol.view(),
                                                      .r = c.r,
                                                      .r_text = c.r_text.view()});
    }
    const auto n = static_cast<std::uint32_t>(f.n);
    answer = model_fit_answer::of(
        {.fault = f.fault.view(),
         .name = f.name.view(),
         .n = f.n,
         .p = f.p,
         .freedom = f.freedom,
         .x = page_doubles{f.x, n},
         .y = page_doubles{f.y, n},
         .u_y = page_doubles{f.u_y, n},
         .u_x = page_doubles{f.u_x, n},
         .parameters = records_of(parameters, f.p),
         .covariance = page_doubles{f.covariance, static_cast<std::uint32_t>(f.p * f.p)},
         .correlations = records_of(correlations, f.correlations),
         .weighted = f.weighted,
         .s = f.s,
         .s_text = f.s_text.view(),
         .r_text = f.r_text.view(),
         .chi_square = f.chi_square.chi_square,
         .chi_square_text = f.chi_square_text.view(),
         .per_freedom = f.chi_square.per_freedom,
         .per_freedom_text = f.per_freedom_text.view(),
         .probability = f.chi_square.probability,
         .probability_text = f.probability_text.view(),
         .verdict = choice_of(f.chi_square.verdict, chi_square_verdict_values),
         .verdict_text = f.chi_square.verdict_text.view(),
         .residuals = page_doubles{f.residual, n},
         .weighted_residuals = page_doubles{f.weighted_residual, static_cast<std::uint32_t>(f.weighted_residuals)},
         .curve_x = page_doubles{f.curve_x, static_cast<std::uint32_t>(f.curve_points)},
         .curve_y = page_doubles{f.curve_y, static_cast<std::uint32_t>(f.curve_points)},
         .iterations = f.iterations,
         .evaluations = f.evaluations});
    return &answer;
}

// Each block of draws done, told to the page (its worker shows the count).
extern "C" [[clang::import_module("typea"), clang::import_name("progress")]] void typea_progress(double trials);
void block_done(std::int64_t trials) { typea_progress(static_cast<double>(trials)); }

// A double's room for the values of a Monte Carlo run, from the module's
// heap.
double* resized(double* values, std::int64_t count) {
    return static_cast<double*>(sys.realloc(values, static_cast<std::size_t>(count) * sizeof(double)));
}

// (The answer's progress, and once a run is done, its results.)
TYPEA_PART(monte_carlo_progress, TYPEA_MONTE_CARLO_PROGRESS);
TYPEA_PART(monte_carlo_results, TYPEA_MONTE_CARLO_RESULTS);
static_assert(sizeof(monte_carlo_progress) + sizeof(monte_carlo_results) == sizeof(monte_carlo_answer::all),
              "the progress and the results are the whole answer");

const monte_carlo_answer* monte_carlo_call(const monte_carlo_arguments& a) {
    static monte_carlo_answer answer;
    static given_quantity given[most_quantities];
    static quantity quantities[most_quantities];
    static monte_carlo_report* report = nullptr;
    static drawn_record drawn[most_quantities];
    static fixed_text<64> drawn_symbols[most_quantities];  // (the answer's own: the arguments' room is any call's)
    static monte_carlo_room room{.resize = resized};       // (kept from call to call)
    answer = {};
    if (kept_on_heap(report) == nullptr) {
        monte_carlo_progress{.fault = no_room_for_values, .finished = false, .trials = 0}.into(answer);
        return &answer;
    }
    const int count = quantities_of(a.quantities, given, quantities);
    monte_carlo_report& r = *report;
    run_monte_carlo(view(a.formula), given, count, static_cast<std::uint64_t>(a.seed),
                    {.least = a.least,
                     .blocks = a.blocks,
                     .resume = a.resume.set != 0,
                     .after_block = block_done,
                     .unit = view(a.unit)},
                    room, r);
    monte_carlo_progress{.fault = r.fault.view(), .finished = r.run.finished, .trials = r.run.trials}.into(answer);
    if (r.fault.size > 0 || !r.run.finished) {
        return &answer;
    }
    for (int k = 0; k < r.inputs; ++k) {
        const drawn_input& d = r.input[k];
        drawn_symbols[k] = {};
        drawn_symbols[k].add(given[d.quantity].symbol);
        drawn[k] = drawn_record::of({.symbol = drawn_symbols[k].view(),
                                     .kind = choice_of(d.kind, draw_kind_values),
                                     .freedom = d.freedom_text.view(),
                                     .scale = d.scale_text.view(),
                                     .half_width = d.half_width_text.view()});
    }
    const monte_carlo_result& run = r.run;
    monte_carlo_results{.undefined_draws = run.undefined,
                        .stable = run.stable,
                        .u_defined = run.u_defined,
                        .undefined_symbol = r.undefined_symbol.view(),
                        .name = r.name.view(),
                        .y = run.y,
                        .u = run.u,
                        .low = run.low,
                        .high = run.high,
                        .shortest_low = run.shortest_low,
                        .shortest_high = run.shortest_high,
                        .y_text = r.y_text.view(),
                        .u_text = r.u_text.view(),
                        .low_text = r.low_text.view(),
                        .high_text = r.high_text.view(),
                        .shortest_low_text = r.shortest_low_text.view(),
                        .shortest_high_text = r.shortest_high_text.view(),
                        .digits_from_interval = r.digits_from_interval,
                        .gum_y = r.gum_y,
                        .gum_u = r.gum_u,
                        .gum_expanded = r.gum_expanded,
                        .gum_k = r.gum_k_text.view(),
                        .gum_low_text = r.gum_low_text.view(),
                        .gum_high_text = r.gum_high_text.view(),
                        .d_low = r.d_low_text.view(),
                        .d_high = r.d_high_text.view(),
                        .tolerance = r.tolerance_text.view(),
                        .verdict = choice_of(r.verdict_given, verdict_values),
                        .compared = choice_of(r.compared_to_gum, compared_values),
                        .rectangular_dominates = r.rectangular_dominates,
                        .drawn = records_of(drawn, r.inputs),
                        .histogram = page_doubles{r.histogram, histogram_bins},
                        .histogram_low = r.histogram_low,
                        .histogram_high = r.histogram_high}
        .into(answer);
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
    answer = decimal_labels_answer::of({.plain = plain.view(), .exponent = exponent.view()});
    return &answer;
}

const decimal_labels_answer* decimal_labels_call(const decimal_labels_arguments& a) {
    return labels_of(whole_times_ten_to(a.m, static_cast<int>(a.power)));
}

const shortest_labels_answer* shortest_labels_call(const shortest_labels_arguments& a) {
    static_assert(sizeof(shortest_labels_answer) == sizeof(decimal_labels_answer));
    static shortest_labels_answer answer;
    const decimal_labels_answer* labels = labels_of(shortest(a.v));
    answer = shortest_labels_answer::of({.plain = labels->plain, .exponent = labels->exponent});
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
