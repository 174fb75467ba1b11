// The value block: one double per measurement, in entry order. Memory is
// taken only for the values actually appended, so a huge count costs nothing
// up front. How the memory comes is the platform's business (one file per
// platform); the dialogue only appends values and reads them afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

struct value_block {
    double* values;       // value k at index k - 1
    std::int32_t stored;  // values appended so far
    std::int32_t room;    // values that fit before more memory must be had
    std::int32_t limit;   // the most values the block takes: the count
    std::size_t mapped;   // bytes of address space reserved for the whole block; 0 while it grows by realloc
};

// An empty block for up to limit values (none when limit is zero or less).
inline value_block block_for(std::int32_t limit) {
    value_block b{};
    b.limit = limit;
    return b;
}

// Makes room for at least one more value, never past the limit; false when
// that memory cannot be had. One per platform.
bool make_room(value_block& b);

// Appends v; false, with the block unchanged, when no memory can be had for it.
inline bool append(value_block& b, double v) {
    if (b.stored == b.room && !make_room(b)) [[unlikely]] {
        return false;
    }
    b.values[b.stored++] = v;
    return true;
}

// Gives the memory back; the block is empty afterwards.
void release(value_block& b);

// make_room where the system offers nothing beyond realloc: the block grows
// by doubling, from 1024 values, never past the limit. Linux falls back to it
// when the address space for the whole count cannot be reserved.
bool grow_by_realloc(value_block& b);
