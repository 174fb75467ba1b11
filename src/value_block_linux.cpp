// The value block on Linux. Address space for the whole count is reserved at
// once, so that the block never moves as it fills (a moved block costs a fault
// on each of its pages afterwards), and it is backed by huge pages where the
// system has them. Memory is committed a chunk at a time as the values reach
// it, not page by page as they are stored (a fault per page costs more than
// the values that fill it). When the address space cannot be reserved (strict
// overcommit, an address-space limit) the block grows by realloc instead.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

#include "system.h"
#include "value_block.h"
#include "value_block_linux.h"

block_geometry geometry_for(std::size_t page) {
    block_geometry g{};
    g.page = page;
    // A huge page spans what one page of the page table maps: page / 8
    // entries of a page each (2 MiB for 4 KiB pages, 32 MiB for 16 KiB,
    // 512 MiB for 64 KiB).
    g.huge_page = page / 8 * page;
    // Committed at a time: a huge page, but no more than 2 MiB (262144
    // values), so that a count far larger than the values entered costs
    // little.
    g.chunk = std::max(std::min(g.huge_page, std::size_t{2} << 20), page);
    return g;
}

namespace {

// n rounded up to a whole number of units.
std::size_t round_up(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

}  // namespace

std::size_t mapped_size(std::size_t bytes, const block_geometry& g) {
    return round_up(bytes, bytes > g.huge_page / 8 ? g.huge_page : g.page);
}

std::size_t commit_end(std::size_t at, std::size_t limit_bytes, const block_geometry& g) {
    return std::min((at / g.chunk + 1) * g.chunk, limit_bytes);
}

namespace {

// The layout for the system's page size (read each time a chunk is
// committed: a few instructions, no call into the kernel).
block_geometry geometry() {
    const long page = sys.sysconf(_SC_PAGESIZE);
    return geometry_for(page > 0 ? static_cast<std::size_t>(page) : 4096);
}

// Reserves address space for the block's whole limit, committing nothing;
// false when the system refuses.
bool reserve(value_block& b) {
    const block_geometry g = geometry();
    const auto bytes = static_cast<std::uint64_t>(b.limit) * sizeof(double);
    if (bytes > std::numeric_limits<std::size_t>::max() - 2 * g.huge_page) {
        return false;
    }
    const std::size_t size = mapped_size(static_cast<std::size_t>(bytes), g);
    // One huge page more than needed, to start the block on a huge page boundary.
    const std::size_t span = size + g.huge_page;
    void* reserved =
        sys.mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
        return false;
    }
    const auto first = reinterpret_cast<std::uintptr_t>(reserved);
    const auto start = round_up(first, g.huge_page);
    const auto end = start + size;
    if (start > first) {
        sys.munmap(reserved, start - first);
    }
    if (first + span > end) {
        sys.munmap(reinterpret_cast<void*>(end), first + span - end);
    }
    // Huge pages: far fewer faults, and at most one partly used. Without them
    // the block works the same.
    sys.madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
    b.values = reinterpret_cast<double*>(start);
    b.mapped = size;
    return true;
}

}  // namespace

bool make_room(value_block& b) {
    if (b.stored >= b.limit) {
        return false;
    }
    if (b.mapped == 0 && (b.values != nullptr || !reserve(b))) {
        return grow_by_realloc(b);
    }
    // The pages from here to the end of this chunk, or of the block. (Here
    // is a chunk's start: the block's room always ends at one but the last.)
    const block_geometry g = geometry();
    const std::size_t at = static_cast<std::size_t>(b.stored) * sizeof(double);
    const std::size_t end = commit_end(at, static_cast<std::size_t>(b.limit) * sizeof(double), g);
    char* from = reinterpret_cast<char*>(b.values) + at;
    if (sys.madvise(from, round_up(end, g.page) - at, MADV_POPULATE_WRITE) != 0 &&
        (errno == ENOMEM || errno == EFAULT)) {
        // Pages that cannot be had would kill the program when stored to.
        // Kernels before 5.14 do not know the advice (EINVAL): the pages then
        // come one fault at a time.
        return false;
    }
    b.room = static_cast<std::int32_t>(end / sizeof(double));
    return true;
}

void release(value_block& b) {
    if (b.mapped != 0) {
        sys.munmap(b.values, b.mapped);
    } else {
        sys.free(b.values);
    }
    b = value_block{};
}
