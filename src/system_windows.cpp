// The system calls on Windows: the real ones. Standard input and output are
// the C runtime's descriptors in text mode (a line feed is written as CR LF,
// and Ctrl+Z ends the input).
#include <io.h>

#include "system.h"

namespace {

ssize_t read_fd(int fd, void* buffer, std::size_t size) { return ::_read(fd, buffer, static_cast<unsigned>(size)); }

ssize_t write_fd(int fd, const void* buffer, std::size_t size) {
    return ::_write(fd, buffer, static_cast<unsigned>(size));
}

int status_of(int fd, struct stat* status) { return ::fstat(fd, status); }

}  // namespace

const system_calls real_system_calls = {
#define TYPEA_REAL(name, type, real, failed) .name = real,
    TYPEA_SYSTEM_CALLS(TYPEA_REAL)
#undef TYPEA_REAL
};

system_calls sys = real_system_calls;
