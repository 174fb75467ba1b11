#include "dialogue.h"

#include <cstdlib>
#include <limits>

#include "evaluation.h"
#include "texts.h"

namespace {

// Makes room for one more value. The block holds only values actually entered
// (doubling, at most up to the count), so a huge count costs nothing up front.
bool make_room(measurements& m) {
    if (m.stored < m.capacity) {
        return true;
    }
    const std::int64_t wanted = m.capacity == 0 ? 1024 : 2 * std::int64_t{m.capacity};
    const std::int64_t capacity = wanted < m.count ? wanted : m.count;
    if (static_cast<std::uint64_t>(capacity) > std::numeric_limits<std::size_t>::max() / sizeof(double)) {
        return false;
    }
    auto* grown = static_cast<double*>(std::realloc(m.values, static_cast<std::size_t>(capacity) * sizeof(double)));
    if (grown == nullptr) {
        return false;
    }
    m.values = grown;
    m.capacity = static_cast<std::int32_t>(capacity);
    return true;
}

void put_value_prompt(text_out& out, std::int32_t k) {
    put(out, texts::value_prompt_head);
    put_int(out, k);
    put(out, texts::value_prompt_tail);
    show(out);
}

}  // namespace

measurements run_dialogue(text_in& in, text_out& out) {
    measurements m{};

    // A count that cannot be read: its line is dropped and the prompt comes again.
    for (;;) {
        put(out, texts::count_prompt);
        show(out);
        const read_outcome r = read_count(in, m.count);
        if (r != read_outcome::not_number) {
            break;  // at the end of input the count stays 0
        }
        discard_line(in);
    }
    put(out, "\n");

    m.complete = true;
    for (std::int32_t k = 1; k <= m.count && m.complete; ++k) {
        double value = 0.0;
        read_outcome r;
        do {
            put_value_prompt(out, k);
            r = read_value(in, value);
            if (r == read_outcome::not_number) {
                discard_line(in);
            }
        } while (r == read_outcome::not_number);
        if (r == read_outcome::end) {
            m.complete = false;
        } else if (!make_room(m)) {
            m.no_memory_for = k;
            return m;
        } else {
            m.values[m.stored++] = value;
        }
    }

    if (m.complete) {
        m.mean = mean_of(m.count, m.values);
        m.uncertainty = type_a_uncertainty(m.count, m.values, m.mean);
    } else {
        m.mean = std::numeric_limits<double>::quiet_NaN();
        m.uncertainty = m.mean;
    }

    put(out, texts::mean_head);
    put_double(out, m.mean);
    put(out, texts::mean_tail);
    put(out, texts::uncertainty_head);
    put_double(out, m.uncertainty);
    put(out, texts::uncertainty_tail);
    put(out, texts::exit_prompt);
    show(out);
    take_char(in);
    return m;
}

void release(measurements& m) {
    std::free(m.values);
    m = measurements{};
}
