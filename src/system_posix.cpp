// The system calls on POSIX systems: the real ones.
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <csignal>

#include "system.h"

namespace {

ssize_t read_fd(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
ssize_t write_fd(int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); }
int status_of(int fd, struct stat* status) { return ::fstat(fd, status); }

// open without its optional third argument, which the program never needs.
int open_path(const char* path, int flags) { return ::open(path, flags); }

}  // namespace

const system_calls real_system_calls = {
#define TYPEA_REAL(name, type, real, failed) .name = real,
    TYPEA_SYSTEM_CALLS(TYPEA_REAL)
#undef TYPEA_REAL
};

system_calls sys = real_system_calls;
