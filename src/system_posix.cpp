// The system calls on POSIX systems: the real ones.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>

#include "system.h"

namespace {

// open without its optional third argument, which the program never needs.
int open_path(const char* path, int flags) { return ::open(path, flags); }

}  // namespace

const system_calls real_system_calls = {
    .read = ::read,
    .write = ::write,
    .fstat = ::fstat,
    .malloc = std::malloc,
    .realloc = std::realloc,
    .free = std::free,
    .poll = ::poll,
    .open = open_path,
    .tcgetattr = ::tcgetattr,
    .tcsetattr = ::tcsetattr,
    .tcflush = ::tcflush,
    .tcgetpgrp = ::tcgetpgrp,
    .sigaction = ::sigaction,
    .raise = ::raise,
    .setlocale = std::setlocale,
    .sysconf = ::sysconf,
    .mmap = ::mmap,
    .munmap = ::munmap,
    .madvise = ::madvise,
};

system_calls sys = real_system_calls;
