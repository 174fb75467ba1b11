#include <sys/stat.h>

#if defined(_WIN32) && defined(__i386__)
#include <float.h>
#endif

#include "console.h"
#include "dialogue.h"
#include "texts.h"

int main() {
#if defined(_WIN32) && defined(__i386__)
    // Our arithmetic is SSE2; library code built for plain i686 may still use
    // the x87 unit. Round it to double precision too, not to 64-bit extended.
    _controlfp(_PC_53, _MCW_PC);
#endif
    text_in in = in_from_fd(0);
    text_out out = out_to_fd(1);
    // Towards a terminal (or another character device) what was written must
    // show before the program waits for input; towards a file or a pipe the
    // output is written when the buffer fills.
    struct stat out_stat {};
    if (fstat(1, &out_stat) == 0 && S_ISCHR(out_stat.st_mode)) {
        in.tied = &out;
    }
    measurements m = run_dialogue(in, out);
    flush(out);

    int status = out.failed ? 1 : 0;
    if (m.no_memory_for > 0) {
        text_out err = out_to_fd(2);
        put(err, texts::no_memory_head);
        put_int(err, m.no_memory_for);
        put(err, texts::no_memory_tail);
        flush(err);
        release(err);
        status = 1;
    } else {
        wait_for_key();
    }

    release(m);
    release(out);
    release(in);
    return status;
}
