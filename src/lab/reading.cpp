#include "reading.h"

#include <algorithm>
#include <cmath>

#include "number_read.h"

std::size_t number_at(std::string_view text, double& value) {
    text_in in = in_from_memory(text.data(), text.size());
    const std::size_t used = in.data != nullptr && read_value(in, value) == read_outcome::number ? in.pos : 0;
    release(in);
    return used;
}

namespace {

bool blank(const char* from, const char* to) {
    return std::all_of(from, to, [](char c) { return is_space(c); });
}

}  // namespace

limit_reading read_limit(std::string_view text, double& limit) {
    if (blank(text.data(), text.data() + text.size())) {
        return limit_reading::none;
    }
    double value = 0.0;
    const std::size_t used = number_at(text, value);
    if (used == 0 || !blank(text.data() + used, text.data() + text.size())) {
        return limit_reading::not_a_number;  // (also when there is no memory to read it)
    }
    limit = value == 0.0 ? 0.0 : value;  // (-0 is 0)
    return !std::isfinite(value)                 ? limit_reading::not_finite
           : std::signbit(value) && value != 0.0 ? limit_reading::negative
                                                 : limit_reading::number;
}
