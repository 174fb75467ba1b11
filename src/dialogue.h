// The measurement dialogue: count, values, mean and uncertainty, exit prompt.
#pragma once

#include <cstdint>

#include "number_read.h"
#include "text_in.h"
#include "text_out.h"
#include "value_block.h"

// What the dialogue gathers, and its results, for its caller. It owns the
// value block's memory, so it is never copied.
struct measurements {
    std::int32_t count = 0;          // as the user typed it; zero and negative counts stand
    value_block block{};             // the values entered, in order
    bool complete = false;           // every value that the count asks for was entered
    std::int32_t no_memory_for = 0;  // 0, or the value k for which no memory could be had
    bool printed = false;            // the results were printed (the dialogue reached its end)
    double mean = 0.0;               // the results as printed: not-a-number both, unless
    double uncertainty = 0.0;        // the values are complete

    measurements() = default;
    measurements(const measurements&) = delete;
    measurements& operator=(const measurements&) = delete;
};

// Runs the dialogue from the count prompt up to and including the one
// character taken after the exit prompt, into m, results included. Stops
// early only when no memory can be had for a value (no_memory_for is then
// set, and nothing is printed).
void run_dialogue(text_in& in, text_out& out, measurements& m);

void release(measurements& m);
