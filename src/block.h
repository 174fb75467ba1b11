// Memory for the value block: how the system gives it, as values arrive.
#pragma once

#include "dialogue.h"

// Reserves room for all m.count values at once without committing memory,
// when the system can do that; false otherwise (the block then grows by
// realloc).
bool reserve_block(measurements& m);

// Called before value m.stored + 1 is stored (grown: the block has just been
// made or grown): commits the memory for it, and some beyond, ahead of the
// stores. False when that memory cannot be had.
bool commit_block(measurements& m, bool grown);

// The block takes no more values.
void stop_block(measurements& m);

// Gives the block back.
void release_block(measurements& m);
