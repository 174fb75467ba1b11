// The lab's numbers read from text by the program's own number rules: the
// one reader of numbers the lab has, and the instrument's limit of error as
// a student types it.
#pragma once

#include <cstddef>
#include <string_view>

// The number that text begins with, by the program's own number rules
// (white space before it skipped): its value, and how many bytes it took;
// 0 when it begins with none (or no memory can be had to read it).
std::size_t number_at(std::string_view text, double& value);

// What the limit of error's text is: nothing (white space only), a number
// the program reads (its own rules, the rest of the text white space), or
// none that can be used.
enum class limit_reading : unsigned char { none, number, not_a_number, negative, not_finite };

// The limit of error's text; limit set when it is a number: one the
// program reads, or a fraction of two whole numbers as a student writes
// one ("1/60", "-1/60", spaces around the "/"; each at most 15 digits, so
// that each is its double exactly and their quotient, one division, is
// correctly rounded; a denominator of zero is no number).
limit_reading read_limit(std::string_view text, double& limit);
