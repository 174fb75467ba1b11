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

constexpr std::size_t fraction_most_digits = 15;

// The whole number of at most fraction_most_digits digits at text[at]
// (white space before it skipped): its value, at moved past it; false
// where there is none.
bool whole_at(std::string_view text, std::size_t& at, double& value) {
    while (at < text.size() && is_space(text[at])) {
        ++at;
    }
    const std::size_t from = at;
    value = 0.0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at++] - '0');  // (exact: below 10^15)
    }
    return at > from && at - from <= fraction_most_digits;
}

// "a/b" (a with a sign, b above zero): a/b, one division, correctly
// rounded; false where text is no such fraction.
bool fraction_of(std::string_view text, double& value) {
    std::size_t at = 0;
    while (at < text.size() && is_space(text[at])) {
        ++at;
    }
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    double above = 0.0;
    double below = 0.0;
    if (!whole_at(text, at, above)) {
        return false;
    }
    while (at < text.size() && is_space(text[at])) {
        ++at;
    }
    if (at == text.size() || text[at] != '/' || !whole_at(text, ++at, below) || below == 0.0 ||
        !blank(text.data() + at, text.data() + text.size())) {
        return false;
    }
    value = (negative ? -above : above) / below;
    return true;
}

}  // namespace

limit_reading read_limit(std::string_view text, double& limit) {
    if (blank(text.data(), text.data() + text.size())) {
        return limit_reading::none;
    }
    double value = 0.0;
    const std::size_t used = number_at(text, value);
    if ((used == 0 || !blank(text.data() + used, text.data() + text.size())) && !fraction_of(text, value)) {
        return limit_reading::not_a_number;  // (also when there is no memory to read it)
    }
    limit = value == 0.0 ? 0.0 : value;  // (-0 is 0)
    return !std::isfinite(value)                 ? limit_reading::not_finite
           : std::signbit(value) && value != 0.0 ? limit_reading::negative
                                                 : limit_reading::number;
}
