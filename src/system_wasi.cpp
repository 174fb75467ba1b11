// The system calls in the WebAssembly build: WASI's, through its C library,
// and the key wait, which the page serves (an import of the program's own).
#include <unistd.h>

#include "system.h"

// Waits for one key press at the page; returns at once where there is none.
extern "C" [[clang::import_module("typea"), clang::import_name("wait_key")]] void typea_wait_key();

namespace {

ssize_t read_fd(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
ssize_t write_fd(int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); }
int status_of(int fd, struct stat* status) { return ::fstat(fd, status); }

}  // namespace

const system_calls real_system_calls = {
#define TYPEA_REAL(name, type, real, failed) .name = real,
    TYPEA_SYSTEM_CALLS(TYPEA_REAL)
#undef TYPEA_REAL
};

system_calls sys = real_system_calls;
