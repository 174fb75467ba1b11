#include "dialogue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "block.h"
#include "evaluation.h"
#include "texts.h"

namespace {

// Makes room for one more value. Memory is taken only for values actually
// entered, so a huge count costs nothing up front: either address space for
// the whole count is reserved with nothing committed yet, or the block grows
// by doubling, at most up to the count.
bool make_room(measurements& m) {
    if (m.stored < m.capacity) {
        return true;
    }
    if (m.capacity == 0 && reserve_block(m)) {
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

// The value prompt, kept from one value to the next: its number is counted
// up in place rather than formatted anew for each of millions of values.
struct value_prompt {
    char text[texts::value_prompt_head.size() + 11 + texts::value_prompt_tail.size()];
    std::size_t size;
    std::size_t digits_end;
};

value_prompt first_value_prompt() {
    value_prompt p{};
    const auto head = texts::value_prompt_head.size();
    std::memcpy(p.text, texts::value_prompt_head.data(), head);
    p.text[head] = '1';
    p.digits_end = head + 1;
    std::memcpy(p.text + p.digits_end, texts::value_prompt_tail.data(), texts::value_prompt_tail.size());
    p.size = p.digits_end + texts::value_prompt_tail.size();
    return p;
}

void count_up(value_prompt& p) {
    const auto head = texts::value_prompt_head.size();
    for (std::size_t i = p.digits_end; i > head;) {
        --i;
        if (p.text[i] != '9') {
            ++p.text[i];
            return;
        }
        p.text[i] = '0';
    }
    // All nines: one digit more, a 1 in front.
    std::memmove(p.text + head + 1, p.text + head, p.size - head);
    p.text[head] = '1';
    ++p.digits_end;
    ++p.size;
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
    value_prompt prompt = first_value_prompt();
    for (std::int32_t k = 1; k <= m.count; ++k) {
        // The next prompt is counted up in a copy, well before it is written:
        // writing it straight after changing single bytes of it would stall
        // the processor until those bytes reached the cache.
        value_prompt next = prompt;
        count_up(next);
        double value = 0.0;
        read_outcome r;
        do {
            put_padded(out, prompt.text, prompt.size);
            show(out);
            r = read_value(in, value);
            if (r == read_outcome::not_number) {
                discard_line(in);
            }
        } while (r == read_outcome::not_number);
        if (r == read_outcome::end) {
            m.complete = false;
            break;
        }
        const bool full = m.stored == m.capacity;
        if (!make_room(m) || ((full || m.stored % values_per_commit == 0) && !commit_block(m))) {
            m.no_memory_for = k;
            stop_block(m);
            return m;
        }
        m.values[m.stored++] = value;
        prompt = next;
    }

    stop_block(m);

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
    release_block(m);
    m = measurements{};
}
