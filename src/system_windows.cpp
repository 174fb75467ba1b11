// The adapted system calls on Windows: standard input and output are the C
// runtime's descriptors in text mode (a line feed is written as CR LF, and
// Ctrl+Z ends the input).
#include <io.h>

#include "system.h"

ssize_t adapted::read_fd(int fd, void* buffer, std::size_t size) {
    return ::_read(fd, buffer, static_cast<unsigned>(size));
}

ssize_t adapted::write_fd(int fd, const void* buffer, std::size_t size) {
    return ::_write(fd, buffer, static_cast<unsigned>(size));
}

int adapted::status_of(int fd, struct stat* status) { return ::fstat(fd, status); }
