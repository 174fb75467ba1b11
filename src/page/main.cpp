// The WebAssembly program's entry: the whole run on the standard streams, as
// every build has it, with its measurements kept where the page reads them
// (page.h); and where the page's Asyncify layer keeps the program's stack
// while the program waits for input or a key.
#include "page.h"
#include "program.h"

measurements page_run;

int main() { return run_program(page_run); }

namespace {
alignas(16) char async_stack[64 * 1024];
}

extern "C" [[clang::export_name("typea_async_stack")]] char* typea_async_stack() { return async_stack; }
extern "C" [[clang::export_name("typea_async_stack_size")]] unsigned typea_async_stack_size() {
    return sizeof async_stack;
}
