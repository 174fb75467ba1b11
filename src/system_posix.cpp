// The adapted system calls on POSIX systems and in the WebAssembly build
// (WASI, through its C library): the descriptors' reads and writes, a
// descriptor's status and, where there is a terminal to open, open.
#include <fcntl.h>
#include <unistd.h>

#include "system.h"

ssize_t adapted::read_fd(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
ssize_t adapted::write_fd(int fd, const void* buffer, std::size_t size) { return ::write(fd, buffer, size); }
int adapted::status_of(int fd, struct stat* status) { return ::fstat(fd, status); }

#if !defined(__wasi__)
// open without its optional third argument, which the program never needs.
int adapted::open_path(const char* path, int flags) { return ::open(path, flags); }
#endif
