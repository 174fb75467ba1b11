// The value block where the system offers nothing beyond malloc: it grows by
// realloc, and memory comes as the values are stored.
#include <cstdlib>

#include "block.h"

bool reserve_block(measurements&) { return false; }

bool commit_block(measurements&) { return true; }

void stop_block(measurements&) {}

void release_block(measurements& m) { std::free(m.values); }
