// The measurement dialogue: count, values, mean and uncertainty, exit prompt.
#pragma once

#include <cstdint>

#include "text_in.h"
#include "text_out.h"
#include "value_block.h"

struct measurements {
    std::int32_t count;          // as the user typed it; zero and negative counts stand
    value_block block;           // the values entered, in order
    bool complete;               // every value that the count asks for was entered
    bool out_of_memory;          // the dialogue stopped: no memory could be had
    std::int32_t no_memory_for;  // then the value k being read or stored; 0: the count
};

// Runs the dialogue from the count prompt up to and including the one
// character taken after the exit prompt. Stops early only when no memory can
// be had (out_of_memory is then set): for a number being read, or for a value
// to be stored.
measurements run_dialogue(text_in& in, text_out& out);

void release(measurements& m);
