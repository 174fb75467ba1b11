// Memory for the value block: how the system gives it, as values arrive.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dialogue.h"

// Reserves room for all m.count values at once without committing memory,
// when the system can do that; false otherwise (the block then grows by
// realloc).
bool reserve_block(measurements& m);

// Memory is committed for this many values at a time.
inline constexpr std::int32_t values_per_commit = static_cast<std::int32_t>((std::size_t{2} << 20) / sizeof(double));

// Called before value m.stored + 1 is stored when the block has just been made
// or grown, or m.stored is a multiple of values_per_commit: commits the memory
// for the values up to the next such multiple, ahead of the stores, and maybe
// more beyond. False when that memory cannot be had.
bool commit_block(measurements& m);

// The block takes no more values.
void stop_block(measurements& m);

// Gives the block back.
void release_block(measurements& m);
