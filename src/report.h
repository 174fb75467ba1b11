// What the program tells the user on standard error when the system refuses
// it something: one line each, in the encoding the stream takes, as every other
// text.
#pragma once

#include <cstdint>

#include "text_out.h"

// what, then "：" and the system's description of error (none when error is
// 0), then a line feed.
void report_failure(stream_info stream, const texts::text& what, int error);

// That no memory could be had for value k, or, with k 0, before any value
// was asked for.
void report_no_memory(stream_info stream, std::int32_t k);
