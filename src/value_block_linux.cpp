// The value block on Linux. Address space for the whole count is reserved at
// once, so that the block never moves as it fills (a moved block costs a fault
// on each of its pages afterwards), and it is backed by huge pages where the
// system has them. Memory is committed a chunk at a time as the values reach
// it, not page by page as they are stored (a fault per page costs more than
// the values that fill it). When the address space cannot be reserved (strict
// overcommit, an address-space limit) the block grows by realloc instead.
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

#include "system.h"
#include "value_block.h"

namespace {

constexpr std::size_t chunk = std::size_t{2} << 20;  // a huge page
constexpr std::size_t page = 4096;

std::size_t page_up(std::size_t n) { return (n + page - 1) & ~(page - 1); }

// The bytes mapped for a block of the given size. A block of more than a few
// pages fills its last huge page: the rest of that page costs no more than
// its first page.
std::size_t mapped_size(std::size_t bytes) {
    return bytes > chunk / 8 ? (bytes + chunk - 1) / chunk * chunk : page_up(bytes);
}

// Reserves address space for the block's whole limit, committing nothing;
// false when the system refuses.
bool reserve(value_block& b) {
    const auto bytes = static_cast<std::uint64_t>(b.limit) * sizeof(double);
    if (bytes > std::numeric_limits<std::size_t>::max() - 2 * chunk) {
        return false;
    }
    const std::size_t size = mapped_size(static_cast<std::size_t>(bytes));
    // One chunk more than needed, to start the block on a huge page boundary.
    const std::size_t span = size + chunk;
    void* reserved =
        sys.mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
        return false;
    }
    const auto first = reinterpret_cast<std::uintptr_t>(reserved);
    const auto start = (first + chunk - 1) & ~std::uintptr_t{chunk - 1};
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
    // The pages from here to the end of this chunk, or of the block.
    const std::size_t at = static_cast<std::size_t>(b.stored) * sizeof(double);
    const std::size_t end = std::min((at / chunk + 1) * chunk, static_cast<std::size_t>(b.limit) * sizeof(double));
    char* from = reinterpret_cast<char*>(b.values) + at;
    if (sys.madvise(from, page_up(end) - at, MADV_POPULATE_WRITE) != 0 && (errno == ENOMEM || errno == EFAULT)) {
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
