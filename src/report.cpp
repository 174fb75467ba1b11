#include "report.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "system.h"
#include "texts.h"

namespace {

// One line, put together without taking memory (there may be none left).
struct line {
    char text[512];
    std::size_t size = 0;

    void add(std::string_view part) {
        const std::size_t n = part.size() < sizeof text - size ? part.size() : sizeof text - size;
        std::memcpy(text + size, part.data(), n);
        size += n;
    }
};

// Written to standard error in one piece where the system allows; when that
// fails too, there is nobody left to tell.
void write_line(const line& l) {
    const char* p = l.text;
    std::size_t left = l.size;
    while (left > 0) {
        const ssize_t done = sys.write(2, p, left);
        if (done > 0) {
            p += done;
            left -= static_cast<std::size_t>(done);
        } else if (!(done < 0 && errno == EINTR)) {
            return;
        }
    }
}

}  // namespace

void report_failure(std::string_view what, int error) {
    line l;
    l.add(what);
    if (error != 0) {
        l.add(texts::colon);
        l.add(std::strerror(error));
    }
    l.add("\n");
    write_line(l);
}

void report_no_memory(std::int32_t k) {
    line l;
    if (k > 0) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, k).ptr;
        l.add(texts::no_memory_head);
        l.add({digits, static_cast<std::size_t>(end - digits)});
        l.add(texts::no_memory_tail);
    } else {
        l.add(texts::no_memory);
    }
    write_line(l);
}
