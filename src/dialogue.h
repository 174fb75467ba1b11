// The measurement dialogue: count, values, mean and uncertainty, exit prompt.
#pragma once

#include <cstdint>

#include "text_in.h"
#include "text_out.h"
#include "value_block.h"

struct measurements {
    std::int32_t count;  // as the user typed it; zero and negative counts stand
    value_block block;   // the values entered, in order
    bool complete;       // every value that the count asks for was entered
    double mean;
    double uncertainty;
    std::int32_t no_memory_for;  // 0, or the value k for which no memory could be had
};

// Runs the dialogue from the count prompt up to and including the one
// character taken after the exit prompt. Stops early only when no memory can
// be had for a value (no_memory_for is then set).
measurements run_dialogue(text_in& in, text_out& out);

void release(measurements& m);
