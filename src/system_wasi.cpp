// The system calls in the WebAssembly build: WASI's, through its C library,
// and the key wait, which the page serves (an import of the program's own).
#include <unistd.h>

#include <cstdlib>

#include "system.h"

// Waits for one key press at the page's terminal; returns at once where
// there is none.
extern "C" [[clang::import_module("typea"), clang::import_name("wait_key")]] void typea_wait_key();

namespace {

int status_of(int fd, struct stat* status) { return ::fstat(fd, status); }

}  // namespace

const system_calls real_system_calls = {
    .read = ::read,
    .write = ::write,
    .fstat = status_of,
    .malloc = std::malloc,
    .realloc = std::realloc,
    .free = std::free,
    .wait_key = typea_wait_key,
};

system_calls sys = real_system_calls;
