// The console in the WebAssembly build: the page's terminal, which shows
// UTF-8, and its key wait, with the same key rules as the console's (the page
// applies them). A run with no terminal (under Node, say) gets the GBK bytes
// and does not wait.
#include "console.h"
#include "screen.h"
#include "system.h"

void wait_for_key() { sys.wait_key(); }

// The page's terminal is a character device; anything else (a pipe, a file)
// gets the GBK bytes.
stream_form form_of(int fd) {
    struct stat status {};
    if (sys.fstat(fd, &status) == 0 && S_ISCHR(status.st_mode)) {
        return {text_form::utf8, false};
    }
    return {text_form::gbk, false};
}

ssize_t write_console(int fd, const char* bytes, std::size_t size) { return sys.write(fd, bytes, size); }

// Room for the page's Asyncify layer to keep the program's stack in while
// the program waits for input or a key.
namespace {
alignas(16) char async_stack[64 * 1024];
}

extern "C" [[clang::export_name("typea_async_stack")]] char* typea_async_stack() { return async_stack; }
extern "C" [[clang::export_name("typea_async_stack_size")]] unsigned typea_async_stack_size() {
    return sizeof async_stack;
}
