// The value block on Linux. Address space for the whole count is reserved at
// once, so that the block never moves as it fills (a moved block costs a fault
// on each of its pages afterwards), and it is backed by huge pages where the
// system has them. Memory is committed a chunk at a time ahead of the values,
// not page by page as they are stored (a fault per page costs more than the
// values that fill it).
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "block.h"

namespace {

constexpr std::size_t chunk = std::size_t{2} << 20;  // a huge page
constexpr std::size_t page = 4096;

std::uintptr_t page_up(std::uintptr_t a) { return (a + page - 1) & ~std::uintptr_t{page - 1}; }
std::uintptr_t page_down(std::uintptr_t a) { return a & ~std::uintptr_t{page - 1}; }

// The bytes mapped for a block of the given size. A block of more than a few
// pages fills its last huge page: the rest of that page costs no more than
// its first page.
std::size_t mapped_size(std::size_t bytes) {
    return bytes > chunk / 8 ? (bytes + chunk - 1) / chunk * chunk : page_up(bytes);
}

// Commits the whole pages in [from, to); false when the memory cannot be had.
bool commit(std::uintptr_t from, std::uintptr_t to) {
    from = page_up(from);
    to = page_down(to);
    if (to <= from || madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0) {
        return true;
    }
    // Kernels before 5.14 do not know the advice (EINVAL): the pages then come
    // one fault at a time. Pages that cannot be had at all would kill the
    // program when stored to, so that is reported instead.
    return errno != ENOMEM && errno != EFAULT;
}

}  // namespace

bool reserve_block(measurements& m) {
    const auto bytes = static_cast<std::uint64_t>(m.count) * sizeof(double);
    if (bytes > std::numeric_limits<std::size_t>::max() - 2 * chunk) {
        return false;
    }
    // One chunk more than needed, to start the block on a huge page boundary.
    const auto span = mapped_size(static_cast<std::size_t>(bytes)) + chunk;
    void* reserved = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
        return false;
    }
    const auto first = reinterpret_cast<std::uintptr_t>(reserved);
    const auto start = (first + chunk - 1) & ~std::uintptr_t{chunk - 1};
    const auto end = start + mapped_size(static_cast<std::size_t>(bytes));
    if (start > first) {
        munmap(reserved, start - first);
    }
    if (first + span > end) {
        munmap(reinterpret_cast<void*>(end), first + span - end);
    }
    // Huge pages: far fewer faults, and at most one partly used. Without them
    // the block works the same.
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    m.values = reinterpret_cast<double*>(start);
    m.capacity = m.count;
    m.mapped = true;
    return true;
}

bool commit_block(measurements& m) {
    static_assert(values_per_commit * sizeof(double) == chunk);
    const std::size_t at = static_cast<std::size_t>(m.stored) * sizeof(double);
    // Up to the end of this chunk, or of the block.
    const std::size_t size = static_cast<std::size_t>(m.capacity) * sizeof(double);
    const auto base = reinterpret_cast<std::uintptr_t>(m.values);
    return commit(base + at, base + std::min((at / chunk + 1) * chunk, size));
}

void stop_block(measurements&) {}

void release_block(measurements& m) {
    if (m.mapped) {
        munmap(m.values, mapped_size(static_cast<std::size_t>(m.capacity) * sizeof(double)));
    } else {
        std::free(m.values);
    }
}
