#include "program.h"

#include "platform.h"
#include "report.h"
#include "system.h"
#include "texts.h"

int run_program(measurements& m) {
    platform_start();
    // Each stream takes the texts in the encoding its reader sees as Chinese.
    const stream_info error_stream = stream_info_of(2);
    text_out out = out_to_fd(1, stream_info_of(1));
    text_in in = in_from_fd(0);
    int status = 0;
    if (out.data == nullptr || in.data == nullptr) {
        report_no_memory(error_stream, 0);
        status = 1;
    } else {
        // Towards a screen what was written must show before the program
        // waits for input; towards a file or a pipe the output is written
        // when the buffer fills.
        if (out.stream.screen) {
            in.tied = &out;
        }
        run_dialogue(in, out, m);
        flush(out);
        // What the system refused on the way, each told once: the dialogue
        // went on as at the end of the input, or without writing more.
        if (in.error != 0) {
            report_failure(error_stream, texts::read_failed, in.error);
            status = 1;
        }
        if (out.error != 0) {
            report_failure(error_stream, texts::write_failed, out.error);
            status = 1;
        }
        if (m.no_memory_for > 0) {
            report_no_memory(error_stream, m.no_memory_for);
            status = 1;
        } else {
            wait_for_key();
        }
    }
    release(in);
    release(out);
    return status;
}
