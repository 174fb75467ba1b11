// How the Linux value block (value_block_linux.cpp) lays out its memory,
// from the system's page size: for that file and its test.
#pragma once

#include <cstddef>

// How the Linux block lays out its memory, from the system's page size
// (4 KiB on x86, 4, 16 or 64 KiB on ARM).
struct block_geometry {
    std::size_t page;
    std::size_t huge_page;  // the block starts on one, and a large block fills its last
    std::size_t chunk;      // committed at a time: a whole number of pages
};

block_geometry geometry_for(std::size_t page);

// The bytes of address space reserved for a block of the given size.
std::size_t mapped_size(std::size_t bytes, const block_geometry& g);

// Where the memory committed from byte at (a chunk's start) ends: at the end
// of that chunk, or of the block's limit_bytes.
std::size_t commit_end(std::size_t at, std::size_t limit_bytes, const block_geometry& g);
