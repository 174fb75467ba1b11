#include "dialogue.h"

#include <cstdint>
#include <limits>

#include "counted_number.h"
#include "evaluation.h"
#include "texts.h"

namespace {

// Asks for the count until one can be read; at the end of input it is 0.
std::int32_t ask_count(text_in& in, text_out& out) {
    for (;;) {
        put(out, texts::count_prompt);
        std::int32_t count = 0;
        if (read_count(in, count) != read_outcome::not_number) {
            return count;
        }
        discard_line(in);  // the rest of a line that is not a count goes
    }
}

// Asks for each value the count calls for and appends it to the block. Stops
// early when the input ends (the values are then incomplete) or when no
// memory can be had for a value.
void ask_values(text_in& in, text_out& out, measurements& m) {
    m.complete = true;
    counted_number k_shown = counting_from_one();
    for (std::int32_t k = 1; k <= m.count; ++k) {
        double value = 0.0;
        read_outcome r;
        do {
            put(out, texts::value_prompt_head);
            put_counted(out, k_shown);
            put(out, texts::value_prompt_tail);
            r = read_value(in, value);
            if (r == read_outcome::not_number) {
                discard_line(in);  // the rest of a line that is not a value goes
            }
        } while (r == read_outcome::not_number);
        if (r == read_outcome::end) {
            m.complete = false;
            return;
        }
        if (!append(m.block, value)) {
            m.no_memory_for = k;
            return;
        }
        count_up(k_shown);
    }
}

// The mean and the uncertainty of complete values (otherwise both are
// not-a-number), into m and printed.
void write_results(text_out& out, measurements& m) {
    m.mean = std::numeric_limits<double>::quiet_NaN();
    m.uncertainty = m.mean;
    if (m.complete) {
        m.mean = mean_of(m.count, m.block.values);
        m.uncertainty = type_a_uncertainty(m.count, m.block.values, m.mean);
    }
    put(out, texts::mean_head);
    put_double(out, m.mean);
    put(out, texts::mean_tail);
    put(out, texts::uncertainty_head);
    put_double(out, m.uncertainty);
    put(out, texts::uncertainty_tail);
    put(out, texts::exit_prompt);
    m.printed = true;
}

}  // namespace

void run_dialogue(text_in& in, text_out& out, measurements& m) {
    m.count = ask_count(in, out);
    m.block = block_for(m.count);
    put(out, texts::before_values);
    ask_values(in, out, m);
    if (m.no_memory_for > 0) {
        return;
    }
    write_results(out, m);
    drop_byte(in);
}

void release(measurements& m) {
    release(m.block);
    m.count = 0;
    m.complete = false;
    m.no_memory_for = 0;
    m.printed = false;
}
