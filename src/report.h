// What the program tells the user on standard error when the system refuses
// it something: one line each, in GBK like every other text.
#pragma once

#include <cstdint>
#include <string_view>

// what, then "：" and the system's description of error (none when error is
// 0), then a line feed.
void report_failure(std::string_view what, int error);

// That no memory could be had for value k, or, with k 0, before any value
// was asked for.
void report_no_memory(std::int32_t k);
