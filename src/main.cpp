#if defined(_WIN32) && defined(__i386__)
#include <float.h>
#endif

#include "program.h"

int main() {
#if defined(_WIN32) && defined(__i386__)
    // Our arithmetic is SSE2; library code built for plain i686 may still use
    // the x87 unit. Round it to double precision too, not to 64-bit extended.
    _controlfp(_PC_53, _MCW_PC);
#endif
    return run_program();
}
