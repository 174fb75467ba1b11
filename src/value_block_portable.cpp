// The value block where the system offers nothing beyond malloc: it grows by
// realloc, and the memory comes as the values are stored.
#include "system.h"
#include "value_block.h"

bool make_room(value_block& b) { return grow_by_realloc(b); }

void release(value_block& b) {
    sys.free(b.values);
    b = value_block{};
}
