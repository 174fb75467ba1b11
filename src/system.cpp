// The table of the real system calls, for every platform: its one
// initializer, from the lists of system.h.
#include "system.h"

const system_calls real_system_calls = {
#define TYPEA_REAL(name, type, real, failed) .name = real,
    TYPEA_SYSTEM_CALLS(TYPEA_REAL)
#undef TYPEA_REAL
};

system_calls sys = real_system_calls;
