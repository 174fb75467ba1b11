// The value block grown by realloc: what every system has. The portable
// block grows so; the Linux one when it cannot reserve its address space.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "system.h"
#include "value_block.h"

bool grow_by_realloc(value_block& b) {
    if (b.room >= b.limit) {
        return false;
    }
    const std::int64_t wanted = b.room == 0 ? 1024 : 2 * std::int64_t{b.room};
    const std::int64_t room = std::min<std::int64_t>(wanted, b.limit);
    if (static_cast<std::uint64_t>(room) > std::numeric_limits<std::size_t>::max() / sizeof(double)) {
        return false;
    }
    auto* grown = static_cast<double*>(sys.realloc(b.values, static_cast<std::size_t>(room) * sizeof(double)));
    if (grown == nullptr) {
        return false;
    }
    b.values = grown;
    b.room = static_cast<std::int32_t>(room);
    return true;
}
