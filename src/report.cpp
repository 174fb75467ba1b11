#include "report.h"

#include <cstring>

#include "texts.h"

namespace {

// The line goes through a buffer on the stack, not taken from the system
// (there may be no memory left), in one write where the system allows; when
// that fails too, there is nobody left to tell.
constexpr std::size_t line_size = 512;

}  // namespace

void report_failure(stream_info stream, const texts::text& what, int error) {
    char buffer[line_size];
    text_out line = out_through(buffer, sizeof buffer, 2, stream);
    put(line, what);
    if (error != 0) {
        put(line, texts::colon);
        put(line, std::strerror(error));
    }
    put(line, texts::line_end);
    flush(line);
}

void report_no_memory(stream_info stream, std::int32_t k) {
    char buffer[line_size];
    text_out line = out_through(buffer, sizeof buffer, 2, stream);
    if (k > 0) {
        put(line, texts::no_memory_head);
        put_int(line, k);
        put(line, texts::no_memory_tail);
    } else {
        put(line, texts::no_memory);
    }
    flush(line);
}
