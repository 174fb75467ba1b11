// When the system refuses: the whole program runs with each of its system
// calls failing in turn (the first read, the second, ...; the Nth of every
// kind), and each time its outcome is the one sound outcome for that kind of
// failure. Standard input is a pipe, standard output a terminal (so that
// what was written is flushed before each read), and the key wait reads a
// second, controlling terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "program.h"
#include "system.h"
#include "texts.h"

namespace {

enum call_kind {
    read_call,
    write_call,
    fstat_call,
    malloc_call,
    realloc_call,
    poll_call,
    open_call,
    tcgetattr_call,
    tcsetattr_call,
    tcflush_call,
    tcgetpgrp_call,
    sigaction_call,
    raise_call,
    setlocale_call,
    sysconf_call,
    mmap_call,
    munmap_call,
    madvise_call,
    kind_count,
};

const char* const kind_names[kind_count] = {"read",  "write",     "fstat",     "malloc",  "realloc",   "poll",
                                            "open",  "tcgetattr", "tcsetattr", "tcflush", "tcgetpgrp", "sigaction",
                                            "raise", "setlocale", "sysconf",   "mmap",    "munmap",    "madvise"};

// Which call fails, and what the run's calls did: shared with the forked
// run, which writes it.
struct shared_state {
    int fail_kind = kind_count;  // kind_count: none fails
    long fail_at = 0;            // the Nth call of that kind
    int fail_errno = 0;
    long calls[kind_count] = {};
    // About the call that failed.
    int failed_fd = -1;           // read, write, tcgetattr
    int failed_advice = -1;       // madvise
    bool failed_restore = false;  // tcsetattr putting a mode with line input back
    std::size_t input_read = 0;   // bytes of standard input read before
};

shared_state* shared = nullptr;

// Counts the call; true when it is the one to fail (errno is then set).
bool fails(call_kind kind) {
    if (++shared->calls[kind] != shared->fail_at || kind != shared->fail_kind) {
        return false;
    }
    errno = shared->fail_errno;
    return true;
}

// The table's calls for the run: the real ones, but counted, one of them
// failing, reads of a few bytes at a time (of the terminal one), so that
// numbers and keys arrive in pieces and there are many reads to fail, and
// writes of a few bytes at a time.
const system_calls counting_calls = {
    .read = [](int fd, void* buffer, std::size_t size) -> ssize_t {
        if (fails(read_call)) {
            shared->failed_fd = fd;
            return -1;
        }
        const ssize_t got = real_system_calls.read(fd, buffer, std::min<std::size_t>(size, fd == 0 ? 4 : 1));
        if (fd == 0 && got > 0) {
            shared->input_read += static_cast<std::size_t>(got);
        }
        return got;
    },
    .write = [](int fd, const void* buffer, std::size_t size) -> ssize_t {
        if (fails(write_call)) {
            shared->failed_fd = fd;
            return -1;
        }
        // A few bytes at a time: every output path meets short writes.
        return real_system_calls.write(fd, buffer, std::min<std::size_t>(size, 3));
    },
    .fstat = [](int fd, struct stat* status) { return fails(fstat_call) ? -1 : real_system_calls.fstat(fd, status); },
    .malloc = [](std::size_t size) { return fails(malloc_call) ? nullptr : real_system_calls.malloc(size); },
    .realloc = [](void* block,
                  std::size_t size) { return fails(realloc_call) ? nullptr : real_system_calls.realloc(block, size); },
    .free = std::free,
    .poll = [](pollfd* fds, nfds_t count,
               int timeout_ms) { return fails(poll_call) ? -1 : real_system_calls.poll(fds, count, timeout_ms); },
    .open = [](const char* path, int flags) { return fails(open_call) ? -1 : real_system_calls.open(path, flags); },
    .tcgetattr =
        [](int fd, termios* mode) {
            if (fails(tcgetattr_call)) {
                shared->failed_fd = fd;
                return -1;
            }
            return real_system_calls.tcgetattr(fd, mode);
        },
    .tcsetattr =
        [](int fd, int when, const termios* mode) {
            if (fails(tcsetattr_call)) {
                shared->failed_restore = (mode->c_lflag & ICANON) != 0;
                return -1;
            }
            return real_system_calls.tcsetattr(fd, when, mode);
        },
    .tcflush = [](int fd, int queue) { return fails(tcflush_call) ? -1 : real_system_calls.tcflush(fd, queue); },
    .tcgetpgrp = [](int fd) { return fails(tcgetpgrp_call) ? -1 : real_system_calls.tcgetpgrp(fd); },
    .sigaction =
        [](int signal, const struct sigaction* action, struct sigaction* previous) {
            return fails(sigaction_call) ? -1 : real_system_calls.sigaction(signal, action, previous);
        },
    .raise = [](int signal) { return fails(raise_call) ? -1 : real_system_calls.raise(signal); },
    .setlocale =
        [](int category, const char* locale) {
            return fails(setlocale_call) ? nullptr : real_system_calls.setlocale(category, locale);
        },
    .sysconf = [](int name) { return fails(sysconf_call) ? -1L : real_system_calls.sysconf(name); },
    .mmap =
        [](void* address, std::size_t length, int protection, int flags, int fd, off_t offset) {
            return fails(mmap_call) ? MAP_FAILED
                                    : real_system_calls.mmap(address, length, protection, flags, fd, offset);
        },
    .munmap = [](void* address,
                 std::size_t length) { return fails(munmap_call) ? -1 : real_system_calls.munmap(address, length); },
    .madvise =
        [](void* address, std::size_t length, int advice) {
            if (fails(madvise_call)) {
                shared->failed_advice = advice;
                return -1;
            }
            return real_system_calls.madvise(address, length, advice);
        },
};

struct outcome {
    int status = -1;
    std::string out;
    std::string err;
    bool mode_same = false;  // the controlling terminal's mode as before
};

// Reads what is there without waiting.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

bool same_mode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Runs the program in a forked process with the calls of the table above:
// input from a pipe, a key (cursor up) already typed at the controlling
// terminal.
outcome run(const std::string& input) {
    outcome result;
    int key_master = -1, key_terminal = -1, out_master = -1, out_terminal = -1;
    int in_pipe[2], err_pipe[2];
    if (openpty(&key_master, &key_terminal, nullptr, nullptr, nullptr) != 0 ||
        openpty(&out_master, &out_terminal, nullptr, nullptr, nullptr) != 0 || pipe(in_pipe) != 0 ||
        pipe(err_pipe) != 0) {
        ADD_FAILURE() << "no terminal or pipe: " << std::strerror(errno);
        return result;
    }
    termios raw{};
    tcgetattr(out_terminal, &raw);
    cfmakeraw(&raw);  // the output's bytes as written
    tcsetattr(out_terminal, TCSANOW, &raw);
    termios before{};
    tcgetattr(key_terminal, &before);
    EXPECT_EQ(write(in_pipe[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(in_pipe[1]);
    EXPECT_EQ(write(key_master, "\x1b[A", 3), 3);

    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        ioctl(key_terminal, TIOCSCTTY, 0);
        dup2(in_pipe[0], 0);
        dup2(out_terminal, 1);
        dup2(err_pipe[1], 2);
        for (int fd : {key_master, key_terminal, out_master, out_terminal, in_pipe[0], err_pipe[0], err_pipe[1]}) {
            close(fd);
        }
        setenv("LC_ALL", "C.UTF-8", 1);  // the output terminal is a UTF-8 one
        sys = counting_calls;
        _exit(run_program());
    }
    close(in_pipe[0]);
    close(err_pipe[1]);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "still running after 20 s";
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    fcntl(out_master, F_SETFL, O_NONBLOCK);
    result.out = drain(out_master);
    result.err = drain(err_pipe[0]);
    termios after{};
    tcgetattr(key_terminal, &after);
    result.mode_same = same_mode(before, after);
    for (int fd : {key_master, key_terminal, out_master, out_terminal, err_pipe[0]}) {
        close(fd);
    }
    return result;
}

struct refusal {
    call_kind kind;
    int error;
};

TEST(SystemRefuses, EachCallInTurn) {
    void* page = mmap(nullptr, sizeof(shared_state), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    shared = new (page) shared_state;

    const std::string input = "3\n1.5 2.5\n3.5\n";
    const outcome good = run(input);
    const shared_state counted = *shared;
    ASSERT_EQ(good.status, 0);
    ASSERT_EQ(good.err, "");
    ASSERT_TRUE(good.mode_same);
    ASSERT_NE(good.out.find("2.500000"), std::string::npos) << good.out;
    for (int kind = 0; kind < kind_count; ++kind) {
        // (realloc grows the value block only where it cannot be mapped: the
        // dialogue test fails it. raise and tcgetpgrp serve signals during
        // the wait: the terminal test sends those.)
        EXPECT_TRUE(counted.calls[kind] > 0 || kind == realloc_call || kind == raise_call || kind == tcgetpgrp_call)
            << kind_names[kind] << " is never called";
    }

    // Standard error is a pipe: its texts are GBK bytes. Standard output is a
    // UTF-8 terminal: its texts are UTF-8, or GBK when it cannot be told a
    // terminal.
    const std::string read_failed = std::string(texts::read_failed.gbk) + std::string(texts::colon.gbk);
    const std::string write_failed = std::string(texts::write_failed.gbk) + std::string(texts::colon.gbk);
    std::string good_in_gbk = good.out;
    for (const texts::text* t : {&texts::count_prompt, &texts::value_prompt_head, &texts::value_prompt_tail,
                                 &texts::mean_head, &texts::uncertainty_head, &texts::exit_prompt}) {
        for (std::size_t at = good_in_gbk.find(t->utf8); at != std::string::npos;
             at = good_in_gbk.find(t->utf8, at + t->gbk.size())) {
            good_in_gbk.replace(at, t->utf8.size(), t->gbk);
        }
    }
    const refusal refusals[] = {
        {read_call, EIO},     {read_call, EINTR},       {write_call, ENOSPC},     {write_call, EINTR},
        {write_call, EAGAIN}, {fstat_call, EIO},        {malloc_call, ENOMEM},    {realloc_call, ENOMEM},
        {poll_call, ENOMEM},  {open_call, ENXIO},       {tcgetattr_call, EIO},    {tcsetattr_call, EIO},
        {tcflush_call, EIO},  {sigaction_call, EINVAL}, {setlocale_call, ENOENT}, {sysconf_call, EINVAL},
        {mmap_call, ENOMEM},  {munmap_call, EINVAL},    {madvise_call, ENOMEM},
    };
    for (const refusal& r : refusals) {
        for (long n = 1; n <= counted.calls[r.kind]; ++n) {
            SCOPED_TRACE(std::string(kind_names[r.kind]) + " number " + std::to_string(n) +
                         " fails: " + std::strerror(r.error));
            *shared = shared_state{};
            shared->fail_kind = r.kind;
            shared->fail_at = n;
            shared->fail_errno = r.error;
            const outcome o = run(input);
            const shared_state failed = *shared;
            *shared = shared_state{};

            // The terminal's mode is as before, unless the system refused to put it back.
            EXPECT_EQ(o.mode_same, !failed.failed_restore);
            const bool prefix = o.out == good.out.substr(0, o.out.size());
            if (r.error == EINTR || r.error == EAGAIN) {
                // Interrupted, or it would block: tried again (once the
                // stream can take more), as if nothing happened.
                EXPECT_EQ(o.status, 0);
                EXPECT_EQ(o.out, good.out);
                EXPECT_EQ(o.err, "");
            } else if (r.kind == read_call && failed.failed_fd == 0) {
                // Standard input: the dialogue goes on as if the input had
                // ended where the read failed.
                EXPECT_EQ(o.status, 1);
                EXPECT_EQ(o.err, read_failed + std::strerror(r.error) + "\n");
                const outcome ended = run(input.substr(0, failed.input_read));
                EXPECT_EQ(o.out, ended.out);
            } else if (r.kind == write_call && failed.failed_fd == 1) {
                // Nothing written after the failure; the dialogue went on.
                EXPECT_TRUE(prefix) << o.out;
                EXPECT_EQ(o.status, 1);
                EXPECT_EQ(o.err, write_failed + std::strerror(r.error) + "\n");
            } else if (r.kind == malloc_call || r.kind == realloc_call ||
                       (r.kind == madvise_call && failed.failed_advice == MADV_POPULATE_WRITE)) {
                // No memory: said so, and the results are not printed.
                EXPECT_TRUE(prefix) << o.out;
                EXPECT_EQ(o.status, 1);
                EXPECT_TRUE(o.err == texts::no_memory.gbk || o.err == std::string(texts::no_memory_head.gbk) + "1" +
                                                                          std::string(texts::no_memory_tail.gbk))
                    << o.err;
                EXPECT_EQ(o.out.find(texts::mean_head.utf8), std::string::npos);
            } else if (r.kind == tcgetattr_call && failed.failed_fd == 1) {
                // Standard output cannot be told a terminal: it gets the GBK
                // bytes, as a file would.
                EXPECT_EQ(o.status, 0);
                EXPECT_EQ(o.out, good_in_gbk);
                EXPECT_EQ(o.err, "");
            } else {
                // The key wait's calls, and those with a way round: the same
                // run as when nothing fails (the wait perhaps ended at once).
                EXPECT_EQ(o.status, 0);
                EXPECT_EQ(o.out, good.out);
                EXPECT_EQ(o.err, "");
            }
        }
    }
    munmap(page, sizeof(shared_state));
    shared = nullptr;
}

}  // namespace
