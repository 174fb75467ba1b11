#include "program.h"

#include "console.h"
#include "dialogue.h"
#include "report.h"
#include "system.h"

int run_program() {
    text_out out = out_to_fd(1);
    text_in in = in_from_fd(0);
    int status = 0;
    if (out.data == nullptr || in.data == nullptr) {
        report_no_memory(0);
        status = 1;
    } else {
        // Towards a terminal (or another character device) what was written
        // must show before the program waits for input; towards a file or a
        // pipe the output is written when the buffer fills.
        struct stat out_status {};
        if (sys.fstat(1, &out_status) == 0 && S_ISCHR(out_status.st_mode)) {
            in.tied = &out;
        }
        measurements m;
        run_dialogue(in, out, m);
        flush(out);
        // A read or a write that failed has been reported where it happened.
        status = in.error != 0 || out.error != 0 ? 1 : 0;
        if (m.no_memory_for > 0) {
            report_no_memory(m.no_memory_for);
            status = 1;
        } else {
            wait_for_key();
        }
        release(m);
    }
    release(in);
    release(out);
    return status;
}
