// The key wait stopped at its most awkward moment: right after it has set
// raw mode, before its read has begun (the system-call table raises the
// stop there). Continued in the foreground, as a shell's fg does, it waits
// raw again: one key, not echoed, ends it, and the terminal's mode is as it
// was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "foreground_job.h"
#include "program.h"
#include "system.h"

namespace {

// In the forked shell of sorts, at the pseudo-terminal: the program in a
// process group of its own in the foreground, with nothing to read and its
// output thrown away, so that it goes straight to the wait. Once it has
// stopped, "CONTINUED" is shown and it is continued; the shell ends with the
// program's exit status.
[[noreturn]] void shell() {
    const pid_t pid = fork();
    if (pid == 0) {
        become_foreground_job();
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        sys.tcsetattr = [](int fd, int when, const termios* mode) {
            static bool stopped = false;
            const int result = real_system_calls.tcsetattr(fd, when, mode);
            if (result == 0 && (mode->c_lflag & ICANON) == 0 && !stopped) {
                stopped = true;
                real_system_calls.raise(SIGTSTP);
            }
            return result;
        };
        measurements m;
        _exit(run_program(m));
    }
    setpgid(pid, pid);
    int status = 0;
    if (waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) {
        _exit(100);  // never stopped
    }
    (void)!write(1, "CONTINUED\n", 10);
    kill(-pid, SIGCONT);
    waitpid(pid, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

TEST(KeyWait, RawAgainWhenStoppedBeforeTheRead) {
    // The terminal's mode as it starts, taken before the session begins (read
    // from the session's terminal it could be the wait's own already).
    termios before{};
    {
        int scratch_master = -1;
        int scratch_slave = -1;
        ASSERT_EQ(openpty(&scratch_master, &scratch_slave, nullptr, nullptr, nullptr), 0);
        tcgetattr(scratch_slave, &before);
        close(scratch_slave);
        close(scratch_master);
    }
    int master = -1;
    const pid_t session = forkpty(&master, nullptr, &before, nullptr);
    ASSERT_GE(session, 0);
    if (session == 0) {
        shell();
    }
    std::string seen;
    auto read_until = [&](const std::string& needle, int timeout_ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (seen.find(needle) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{master, POLLIN, 0};
            char buffer[256];
            ssize_t got = 0;
            if (poll(&p, 1, 50) > 0 && (got = read(master, buffer, sizeof buffer)) > 0) {
                seen.append(buffer, static_cast<std::size_t>(got));
            }
        }
        return seen.find(needle) != std::string::npos;
    };
    auto raw = [&] {
        termios mode{};
        return tcgetattr(master, &mode) == 0 && (mode.c_lflag & (ICANON | ECHO)) == 0;
    };
    EXPECT_TRUE(read_until("CONTINUED\r\n", 10000)) << seen;
    bool raw_again = false;
    for (int waited = 0; waited < 5000 && !raw_again; waited += 10) {
        raw_again = raw();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(raw_again) << "the wait is not raw after continuing";
    const std::size_t shown = seen.size();
    ASSERT_EQ(write(master, "x", 1), 1);
    int status = -1;
    for (int waited = 0; waited < 5000 && waitpid(session, &status, WNOHANG) == 0; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status)) {
        kill(session, SIGKILL);
        waitpid(session, &status, 0);
        ADD_FAILURE() << "one key did not end the wait";
    }
    read_until("never", 100);
    EXPECT_EQ(seen.substr(shown), "") << "echoed";
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    termios after{};
    tcgetattr(master, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    close(master);
}

}  // namespace
