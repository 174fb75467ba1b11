// The value block on Linux. Address space for the whole count is reserved at
// once, so that the block never moves as it fills (a moved block costs a fault
// on each of its pages afterwards), and it is backed by huge pages where the
// system has them. Memory is committed a chunk at a time ahead of the values,
// not page by page as they are stored (a fault per page costs more than the
// values that fill it). In a long run a helper thread commits the next chunks
// on another processor while the dialogue reads; the dialogue still commits
// each chunk itself before it stores into it, so the helper only saves time.
#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

#include "block.h"

struct block_helper {
    std::atomic<std::uint32_t> reached;  // the chunk the values are in; `stop` ends the helper
    char* base;
    std::size_t size;  // bytes in the block
    pthread_t thread;
};

namespace {

constexpr std::size_t chunk = std::size_t{2} << 20;  // a huge page
constexpr std::size_t page = 4096;
constexpr std::uint32_t chunks_ahead = 2;  // how far the helper runs ahead of the values
constexpr std::uint32_t stop = std::numeric_limits<std::uint32_t>::max();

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

// Commits chunk c of the block.
bool commit_chunk(const block_helper& h, std::size_t c) {
    const auto base = reinterpret_cast<std::uintptr_t>(h.base);
    return commit(base + c * chunk, base + std::min((c + 1) * chunk, h.size));
}

void* help(void* arg) {
    auto& h = *static_cast<block_helper*>(arg);
    std::size_t next = 0;  // the next chunk to commit
    for (;;) {
        const std::uint32_t reached = h.reached.load(std::memory_order_acquire);
        if (reached == stop) {
            return nullptr;
        }
        next = std::max<std::size_t>(next, reached + 1);  // the dialogue commits its own chunk
        if (next * chunk >= h.size) {
            return nullptr;  // every chunk is committed
        }
        if (next <= reached + chunks_ahead) {
            if (!commit_chunk(h, next)) {
                return nullptr;  // the dialogue finds out for itself when it gets there
            }
            ++next;
        } else {
            h.reached.wait(reached, std::memory_order_acquire);
        }
    }
}

// Starts the helper once the values have filled the first chunk of a block
// of more than two: a run that long is likely to go on.
void start_helper(measurements& m) {
    const std::size_t size = static_cast<std::size_t>(m.capacity) * sizeof(double);
    if (size <= 2 * chunk) {
        return;
    }
    auto* h = new (std::nothrow) block_helper{};
    if (h == nullptr) {
        return;
    }
    h->reached.store(1, std::memory_order_relaxed);
    h->base = reinterpret_cast<char*>(m.values);
    h->size = size;
    // The helper needs little stack: it only waits and calls madvise.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    const int failed = pthread_create(&h->thread, &attributes, help, h);
    pthread_attr_destroy(&attributes);
    if (failed != 0) {
        delete h;
        return;  // the dialogue commits every chunk itself
    }
    m.helper = h;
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
    if (m.mapped && at == chunk && m.helper == nullptr) {
        start_helper(m);
    }
    if (m.helper != nullptr) {
        m.helper->reached.store(static_cast<std::uint32_t>(at / chunk), std::memory_order_release);
        m.helper->reached.notify_one();
    }
    // Up to the end of this chunk, or of the block.
    const std::size_t size = static_cast<std::size_t>(m.capacity) * sizeof(double);
    const auto base = reinterpret_cast<std::uintptr_t>(m.values);
    return commit(base + at, base + std::min((at / chunk + 1) * chunk, size));
}

void stop_block(measurements& m) {
    if (m.helper == nullptr) {
        return;
    }
    m.helper->reached.store(stop, std::memory_order_release);
    m.helper->reached.notify_one();
    pthread_join(m.helper->thread, nullptr);
    delete m.helper;
    m.helper = nullptr;
}

void release_block(measurements& m) {
    stop_block(m);
    if (m.mapped) {
        munmap(m.values, mapped_size(static_cast<std::size_t>(m.capacity) * sizeof(double)));
    } else {
        std::free(m.values);
    }
}
