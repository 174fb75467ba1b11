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
#include <tuple>
#include <type_traits>
#include <vector>

#include "program.h"
#include "system.h"
#include "texts.h"

namespace {

// The kinds of call: the table's, named once in system.h.
enum call_kind {
#define TYPEA_KIND(name, type, real, failed) name##_call,
    TYPEA_SYSTEM_CALLS(TYPEA_KIND)
#undef TYPEA_KIND
        kind_count,
};

const char* const kind_names[kind_count] = {
#define TYPEA_NAME(name, type, real, failed) #name,
    TYPEA_SYSTEM_CALLS(TYPEA_NAME)
#undef TYPEA_NAME
};

// Which call fails, and what the run's calls did: shared with the forked
// run, which writes it.
struct shared_state {
    int fail_kind = kind_count;  // kind_count: none fails
    long fail_at = 0;            // the Nth call of that kind
    int fail_errno = 0;
    long calls[kind_count] = {};
    // About the call that failed.
    int failed_fd = -1;           // read, write, tcgetattr, fstat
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

// The real call of a kind, and what it returns when it fails.
template <call_kind K>
constexpr auto real_call() {
#define TYPEA_REAL(name, type, real, failed) \
    if constexpr (K == name##_call) {        \
        return real_system_calls.name;       \
    } else
    TYPEA_SYSTEM_CALLS(TYPEA_REAL)
#undef TYPEA_REAL
    {
        return nullptr;
    }
}

template <call_kind K, typename R>
R failure() {
#define TYPEA_FAILED(name, type, real, failed) \
    if constexpr (K == name##_call) {          \
        return failed;                         \
    } else
    TYPEA_SYSTEM_CALLS(TYPEA_FAILED)
#undef TYPEA_FAILED
    {
        return R{};
    }
}

// What the run's calls do besides being counted: reads of a few bytes at a
// time (of the terminal one), so that numbers and keys arrive in pieces and
// there are many reads to fail, and writes of a few bytes at a time, so that
// every output path meets short writes; the rest as they are.
template <call_kind K, typename... A>
auto shaped(A... args) {
    if constexpr (K == read_call) {
        const auto [fd, buffer, size] = std::tuple{args...};
        const ssize_t got = real_system_calls.read(fd, buffer, std::min<std::size_t>(size, fd == 0 ? 4 : 1));
        if (fd == 0 && got > 0) {
            shared->input_read += static_cast<std::size_t>(got);
        }
        return got;
    } else if constexpr (K == write_call) {
        const auto [fd, buffer, size] = std::tuple{args...};
        return real_system_calls.write(fd, buffer, std::min<std::size_t>(size, 3));
    } else {
        return real_call<K>()(args...);
    }
}

// What the test wants to know of the call that failed.
template <call_kind K, typename... A>
void note_failure(A... args) {
    const auto arguments = std::tuple{args...};
    if constexpr (K == read_call || K == write_call || K == tcgetattr_call || K == fstat_call) {
        shared->failed_fd = std::get<0>(arguments);
    } else if constexpr (K == tcsetattr_call) {
        shared->failed_restore = (std::get<2>(arguments)->c_lflag & ICANON) != 0;
    } else if constexpr (K == madvise_call) {
        shared->failed_advice = std::get<2>(arguments);
    }
}

template <call_kind K, typename F>
struct counted;

template <call_kind K, typename R, typename... A>
struct counted<K, R (*)(A...)> {
    static R call(A... args) {
        if constexpr (std::is_void_v<R>) {
            ++shared->calls[K];  // (a call that cannot fail)
        } else if (fails(K)) {
            note_failure<K>(args...);
            return failure<K, R>();
        }
        return shaped<K>(args...);
    }
};

// The table's calls for the run: every one counted, one of them failing.
const system_calls counting_calls = {
#define TYPEA_COUNTED(name, type, real, failed) .name = counted<name##_call, type>::call,
    TYPEA_SYSTEM_CALLS(TYPEA_COUNTED)
#undef TYPEA_COUNTED
};

// The error each kind of call fails with (EIO unless told).
int error_of(int kind) {
    switch (kind) {
        case write_call:
            return ENOSPC;
        case malloc_call:
        case realloc_call:
        case poll_call:
        case mmap_call:
        case madvise_call:
            return ENOMEM;
        case open_call:
            return ENXIO;
        case sigaction_call:
        case sysconf_call:
        case munmap_call:
            return EINVAL;
        case setlocale_call:
            return ENOENT;
        default:
            return EIO;
    }
}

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
        measurements m;
        _exit(run_program(m));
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
        // dialogue test fails it. raise, tcgetpgrp and getpgrp serve signals
        // during the wait: the terminal test sends those.)
        EXPECT_TRUE(counted.calls[kind] > 0 || kind == realloc_call || kind == raise_call || kind == tcgetpgrp_call ||
                    kind == getpgrp_call)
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
    // Each call that can fail fails with its error; reads and writes are
    // also interrupted, and a write would block.
    std::vector<refusal> refusals = {{read_call, EINTR}, {write_call, EINTR}, {write_call, EAGAIN}};
    for (int kind = 0; kind < kind_count; ++kind) {
        if (kind != free_call) {
            refusals.push_back({static_cast<call_kind>(kind), error_of(kind)});
        }
    }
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
            } else if ((r.kind == tcgetattr_call || r.kind == fstat_call) && failed.failed_fd == 1) {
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
