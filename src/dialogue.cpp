#include "dialogue.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "evaluation.h"
#include "platform.h"
#include "texts.h"

namespace {

// The most digits of a value's number k: 2147483647, the largest count.
constexpr std::size_t most_digits = std::numeric_limits<std::int32_t>::digits10 + 1;

// The value prompt, kept from one value to the next: its number is counted
// up in place rather than formatted anew for each of millions of values.
struct value_prompt {
    char text[texts::value_prompt_head.utf8.size() + most_digits + texts::value_prompt_tail.utf8.size()];
    std::size_t size;
    std::size_t head;  // where the number begins
    std::size_t digits_end;
};

// (The UTF-8 form of each half is the longer.)
static_assert(texts::value_prompt_head.utf8.size() >= texts::value_prompt_head.gbk.size() &&
              texts::value_prompt_tail.utf8.size() >= texts::value_prompt_tail.gbk.size());

value_prompt first_value_prompt(text_form form) {
    const std::string_view head = texts::value_prompt_head.in(form);
    const std::string_view tail = texts::value_prompt_tail.in(form);
    value_prompt p{};
    std::memcpy(p.text, head.data(), head.size());
    p.head = head.size();
    p.text[p.head] = '1';
    p.digits_end = p.head + 1;
    std::memcpy(p.text + p.digits_end, tail.data(), tail.size());
    p.size = p.digits_end + tail.size();
    return p;
}

void count_up(value_prompt& p) {
    for (std::size_t i = p.digits_end; i > p.head;) {
        --i;
        if (p.text[i] != '9') {
            ++p.text[i];
            return;
        }
        p.text[i] = '0';
    }
    // All nines: one digit more, a 1 in front.
    std::memmove(p.text + p.head + 1, p.text + p.head, p.size - p.head);
    p.text[p.head] = '1';
    ++p.digits_end;
    ++p.size;
}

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
    value_prompt prompt = first_value_prompt(out.form.form);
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
        prompt = next;
    }
}

// The mean and the uncertainty of complete values; otherwise both are
// not-a-number.
void write_results(text_out& out, const measurements& m) {
    double mean = std::numeric_limits<double>::quiet_NaN();
    double uncertainty = mean;
    if (m.complete) {
        mean = mean_of(m.count, m.block.values);
        uncertainty = type_a_uncertainty(m.count, m.block.values, mean);
    }
    keep_results(m.count, m.block.values, m.block.stored, mean, uncertainty);
    put(out, texts::mean_head);
    put_double(out, mean);
    put(out, texts::mean_tail);
    put(out, texts::uncertainty_head);
    put_double(out, uncertainty);
    put(out, texts::uncertainty_tail);
    put(out, texts::exit_prompt);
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
    take_char(in);
}

void release(measurements& m) {
    release(m.block);
    m.count = 0;
    m.complete = false;
    m.no_memory_for = 0;
}
