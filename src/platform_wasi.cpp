// The platform in the WebAssembly build: the page, which shows UTF-8, and
// its key wait, with the same key rules as the console's (the page applies
// them); a run with no page (under Node, say) gets the GBK bytes and does
// not wait.
#include "platform.h"
#include "system.h"

void platform_start() {}

void wait_for_key() { sys.wait_key(); }

// (WASI's descriptors here are the page's or Node's: none is left
// non-blocking for the program to wait on.)
bool wait_until_ready(int, bool) { return false; }

// The page's screen is a character device; anything else (a pipe, a file)
// gets the GBK bytes.
stream_info stream_info_of(int fd) {
    struct stat status {};
    if (sys.fstat(fd, &status) == 0 && S_ISCHR(status.st_mode)) {
        return {text_encoding::utf8, true};
    }
    return {};
}
