// The console wait at a real pseudo-terminal: the program holds at its exit
// prompt until one key, takes every byte of that key, echoes nothing and
// leaves the terminal mode as it found it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foreground_job.h"
#include "program_under_test.h"

namespace {

using Terminal = program_test;

// The texts as a UTF-8 terminal shows them (the tests' terminals are UTF-8
// unless a test says otherwise): every build writes them so there.
const std::string exit_prompt = "按任意键退出程序……";
const std::string count_prompt_end = "：";  // the full-width colon

bool same_mode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// How the program is started at the terminal.
struct launch {
    const char* stdin_file = nullptr;    // standard input from this file, not the terminal
    int ignored_signal = 0;              // a signal ignored when the program starts
    const char* runner = tested_runner;  // runs the program, when not null
    const char* locale = "C.UTF-8";      // LC_ALL
    const char* locale_path = nullptr;   // LOCPATH, where the locale is found
};

// Replaces this process by the program under test, run by `runner` when
// that is not null.
[[noreturn]] void exec_program(const char* runner) {
    if (runner != nullptr) {
        execl(runner, runner, tested_program, static_cast<char*>(nullptr));
    } else {
        execl(tested_program, tested_program, static_cast<char*>(nullptr));
    }
    _exit(127);
}

// In the child, at the new terminal: runs the program as `how` says, shows
// its process id, then reports its exit status, whether the terminal mode
// came back unchanged, and how many bytes it left unread.
[[noreturn]] void run_and_report(const launch& how) {
    termios before{};
    tcgetattr(0, &before);
    // The program runs as a shell runs a job: in a process group of its
    // own, in the foreground of the terminal, so that it can be stopped.
    const pid_t pid = fork();
    if (pid == 0) {
        become_foreground_job();
        if (how.ignored_signal != 0) {
            signal(how.ignored_signal, SIG_IGN);
        }
        setenv("LC_ALL", how.locale, 1);
        if (how.locale_path != nullptr) {
            setenv("LOCPATH", how.locale_path, 1);
        }
        if (how.stdin_file != nullptr) {
            const int fd = open(how.stdin_file, O_RDONLY);
            dup2(fd, 0);
            close(fd);
        }
        exec_program(how.runner);
    }
    // Only the program is to see a Ctrl+C: Wine's console passes it on to
    // the whole process group.
    signal(SIGINT, SIG_IGN);
    char shown_pid[32];
    const int pid_length = std::snprintf(shown_pid, sizeof shown_pid, "PID=%d\n", static_cast<int>(pid));
    (void)!write(1, shown_pid, static_cast<std::size_t>(pid_length));
    setpgid(pid, pid);
    int status = 0;
    waitpid(pid, &status, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(0, getpgrp());
    termios after{};
    tcgetattr(0, &after);
    // Under Wine the terminal's mode is its console host's, a process apart
    // that puts the mode back as it ends, a moment after the program: the
    // mode is given that moment to come back.
    for (int waited = 0; how.runner != nullptr && !same_mode(before, after) && waited < 3000; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        tcgetattr(0, &after);
    }
    const bool mode_same = same_mode(before, after);

    termios peek = after;
    peek.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    peek.c_cc[VMIN] = 0;
    peek.c_cc[VTIME] = 3;  // 0.3 s
    tcsetattr(0, TCSANOW, &peek);
    char left[64];
    const ssize_t n = read(0, left, sizeof left);
    tcsetattr(0, TCSANOW, &after);

    char report[128];
    const int length = std::snprintf(report, sizeof report, "\nREPORT status=%d mode=%s left=%zd\n",
                                     WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                                     mode_same ? "same" : "changed", n < 0 ? 0 : n);
    (void)!write(1, report, static_cast<std::size_t>(length));
    _exit(0);
}

struct terminal_run {
    int master = -1;
    pid_t pid = -1;
    std::string seen;  // everything the terminal showed so far

    // Whether `needle` shows at least `times` times, from `from` on.
    bool shows(const std::string& needle, std::size_t times, std::size_t from = 0) const {
        std::size_t at = from;
        for (std::size_t found = 0; found < times; ++found, at += needle.size()) {
            at = seen.find(needle, at);
            if (at == std::string::npos) {
                return false;
            }
        }
        return true;
    }

    // Reads what the terminal shows until `needle` appears (`times` times,
    // from `from` on) or time runs out.
    bool read_until(const std::string& needle, int timeout_ms, std::size_t times = 1, std::size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!shows(needle, times, from)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got <= 0) {
                return shows(needle, times, from);
            }
            seen.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

    // Waits until the terminal is in line mode (`line`) or out of it.
    bool wait_for_mode(bool line, int timeout_ms) const {
        for (int waited = 0; waited < timeout_ms; waited += 10) {
            termios mode{};
            if (tcgetattr(master, &mode) == 0 && ((mode.c_lflag & ICANON) != 0) == line) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Waits until the terminal is out of line mode (Wine's console switches
    // it when the program first reads).
    bool wait_for_raw_mode(int timeout_ms) const { return wait_for_mode(false, timeout_ms); }

    // Waits until the terminal is back in line mode.
    bool wait_for_line_mode(int timeout_ms) const { return wait_for_mode(true, timeout_ms); }

    void type(const std::string& keys) { ASSERT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size())); }

    ~terminal_run() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0) {
            close(master);
        }
    }
};

void start(terminal_run& run, const launch& how = {}) {
    run.pid = forkpty(&run.master, nullptr, nullptr, nullptr);
    ASSERT_GE(run.pid, 0);
    if (run.pid == 0) {
        run_and_report(how);
    }
}

// The program's process id, as the child showed it.
pid_t program_pid(terminal_run& run) {
    EXPECT_TRUE(run.read_until("PID=", 5000));
    run.read_until("\n", 5000, 1, run.seen.find("PID="));
    return static_cast<pid_t>(std::atoi(run.seen.c_str() + run.seen.find("PID=") + 4));
}

// Whether the process is stopped, within the time given.
bool stopped(pid_t pid, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 10) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
        if (std::FILE* stat = std::fopen(path, "r")) {
            char state = 0;
            const int fields = std::fscanf(stat, "%*d (%*[^)]) %c", &state);
            std::fclose(stat);
            if (fields == 1 && state == 'T') {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Types the dialogue's answers (2 values, 2 and 4), each once its prompt,
// ending in `colon`, shows, as a person types: Wine's console puts the
// terminal in its own mode only as the program starts.
void type_the_answers(terminal_run& run, const std::string& colon) {
    std::size_t prompts_seen = 0;
    for (const char* answer : {"2\r", "2\r", "4\r"}) {  // Enter sends a carriage return
        ASSERT_TRUE(run.read_until(colon, 30000, ++prompts_seen)) << run.seen;
        if (under_wine) {
            ASSERT_TRUE(run.wait_for_raw_mode(10000));
        }
        run.type(answer);
    }
}

// Types the dialogue at the terminal and waits for the exit prompt; then
// checks the program still waits a while later.
void reach_the_wait(terminal_run& run, bool type_dialogue = true) {
    if (type_dialogue) {
        ASSERT_NO_FATAL_FAILURE(type_the_answers(run, count_prompt_end));
    }
    ASSERT_TRUE(run.read_until(exit_prompt, 30000)) << run.seen;
    EXPECT_FALSE(run.read_until("REPORT", 300)) << "ended without a key";
    if (under_wine) {
        ASSERT_TRUE(run.wait_for_raw_mode(10000));
    }
}

std::string report_after(terminal_run& run, const std::string& key) {
    const std::size_t shown = run.seen.size();
    run.type(key);
    EXPECT_TRUE(run.read_until("left=", 30000)) << run.seen;
    run.read_until("\n", 5000, 1, run.seen.find("left=", shown));
    const std::size_t at = run.seen.find("REPORT", shown);
    // Nothing but the report's own line feed between the prompt and the report: no echo.
    EXPECT_EQ(run.seen.substr(shown, at - shown), "\r\n");
    return run.seen.substr(at);
}

// (Not for the Windows program, tests/CMakeLists.txt: Wine's terminal
// console passes Ctrl+C on to the process group, and Wine's 32-bit loader,
// run by qemu-user here, aborts when it arrives ("malloc(): corrupted top
// size"). In Wine's console window, with the console's mode 0, Ctrl+C is a
// key: console.CtrlCIsAKey.)
TEST_F(Terminal, CtrlCIsAKeyAndTheExitStatusIsZero) {
    terminal_run run;
    start(run);
    reach_the_wait(run);
    EXPECT_EQ(report_after(run, "\x03"), "REPORT status=0 mode=same left=0\r\n");
    EXPECT_NE(run.seen.find("3.000000"), std::string::npos);
}

TEST_F(Terminal, EveryByteOfOneKeyIsTaken) {
    const struct {
        const char* name;
        std::string first;
        std::string rest;  // arrives a moment later
        // Under Wine its console, not the program, splits the terminal's bytes
        // into keys; it takes a lone or split escape sequence as separate keys.
        bool under_wine_too = true;
    } keys[] = {
        {"printable key", "q", ""},
        {"enter", "\r", ""},
        {"cursor up", "\x1b[A", ""},
        {"F5", "\x1b[15~", ""},
        {"F1 as ESC O P", "\x1bOP", ""},
        {"shift+F12 arriving in two parts", "\x1b[24", ";2~", false},
        {"escape alone", "\x1b", "", false},
        {"UTF-8 character from an input method", "\xe4\xb8\xad", ""},
        {"UTF-8 character arriving in two parts", "\xe4", "\xb8\xad", false},
        {"GBK character", "\xd6\xd0", ""},
    };
    for (const auto& key : keys) {
        if (under_wine && !key.under_wine_too) {
            continue;
        }
        SCOPED_TRACE(key.name);
        terminal_run run;
        start(run);
        reach_the_wait(run);
        const std::size_t shown = run.seen.size();
        run.type(key.first);
        if (!key.rest.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            run.type(key.rest);
        }
        ASSERT_TRUE(run.read_until("left=", 30000)) << run.seen;
        run.read_until("\n", 5000, 1, run.seen.find("left=", shown));
        const std::size_t at = run.seen.find("REPORT", shown);
        EXPECT_EQ(run.seen.substr(shown, at - shown), "\r\n") << "echoed";
        EXPECT_EQ(run.seen.substr(at), "REPORT status=0 mode=same left=0\r\n");
    }
}

// Starts the program, types the dialogue and waits for the exit prompt: the
// program's process id.
pid_t start_to_the_wait(terminal_run& run, const launch& how = {}) {
    start(run, how);
    const pid_t pid = program_pid(run);
    reach_the_wait(run);
    return pid;
}

// A signal that ends the program during the wait puts the terminal mode
// back first, and the program ends by that signal, as a shell sees it.
// (This one and the next two not for the Windows program,
// tests/CMakeLists.txt: signals reach Wine's loader, not the program.)
TEST_F(Terminal, EndingSignalsPutTheModeBack) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM}) {
        SCOPED_TRACE(strsignal(sig));
        terminal_run run;
        const pid_t pid = start_to_the_wait(run);
        ASSERT_EQ(kill(pid, sig), 0);
        ASSERT_TRUE(run.read_until("left=", 30000)) << run.seen;
        run.read_until("\n", 5000, 1, run.seen.find("left="));
        EXPECT_EQ(run.seen.substr(run.seen.find("REPORT")),
                  "REPORT status=" + std::to_string(128 + sig) + " mode=same left=0\r\n");
    }
}

// A signal ignored when the program started stays ignored during the wait.
TEST_F(Terminal, AnIgnoredSignalStaysIgnored) {
    terminal_run run;
    const pid_t pid = start_to_the_wait(run, {.ignored_signal = SIGINT});
    ASSERT_EQ(kill(pid, SIGINT), 0);
    EXPECT_FALSE(run.read_until("REPORT", 300)) << "ended by an ignored signal";
    EXPECT_EQ(report_after(run, "x"), "REPORT status=0 mode=same left=0\r\n");
}

// Stopped during the wait and continued: the wait is raw again, one key
// with no echo ends it. Stopped by SIGSTOP, the mode stays as the shell
// makes it while the program is stopped (line mode, as an interactive
// shell does); stopped by SIGTSTP or SIGTTIN, the program puts the line mode
// back itself.
TEST_F(Terminal, RawAgainAfterStopAndContinue) {
    for (int sig : {SIGSTOP, SIGTSTP, SIGTTIN}) {
        SCOPED_TRACE(strsignal(sig));
        terminal_run run;
        const pid_t pid = start_to_the_wait(run);
        ASSERT_EQ(kill(pid, sig), 0);
        ASSERT_TRUE(stopped(pid, 5000));
        if (sig == SIGSTOP) {
            termios line{};
            tcgetattr(run.master, &line);
            line.c_lflag |= ICANON | ECHO;
            tcsetattr(run.master, TCSANOW, &line);
        }
        ASSERT_TRUE(run.wait_for_line_mode(5000));
        ASSERT_EQ(kill(pid, SIGCONT), 0);
        ASSERT_TRUE(run.wait_for_raw_mode(5000));
        EXPECT_EQ(report_after(run, "x"), "REPORT status=0 mode=same left=0\r\n");
    }
}

// (Not for the Windows program, tests/CMakeLists.txt: Wine binds its console
// to the terminal only when standard input is that terminal.)
TEST_F(Terminal, WaitsAtTheTerminalWithInputFromAFile) {
    char path[] = "/tmp/typea-input-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string input = "3\n1 2 3\n";
    ASSERT_EQ(write(fd, input.data(), input.size()), ssize_t(input.size()));
    close(fd);

    terminal_run run;
    start(run, {.stdin_file = path});
    reach_the_wait(run, false);
    EXPECT_NE(run.seen.find("0.577350"), std::string::npos);
    EXPECT_EQ(report_after(run, "x"), "REPORT status=0 mode=same left=0\r\n");
    unlink(path);
}

// Standard output a terminal left non-blocking (by whoever shares its open
// file) whose reader stops reading for a while, as after Ctrl+S: the
// program waits until the terminal takes more, so every byte arrives and
// the exit status is 0. (Not for the Windows program, tests/CMakeLists.txt:
// a non-blocking descriptor is a POSIX matter.)
TEST_F(Terminal, OutputThatWouldBlockWaits) {
    constexpr int count = 10000;
    char path[] = "/tmp/typea-values-XXXXXX";
    const int values = mkstemp(path);
    ASSERT_GE(values, 0);
    std::string input = std::to_string(count) + "\n";
    std::string expected = "请输入重复测量次数：\n";
    double sum = 0.0;
    for (int k = 1; k <= count; ++k) {
        input += std::to_string(k) + "\n";
        expected += "请输入第" + std::to_string(k) + "次测量数据： ";
        sum += k;
    }
    const double mean = sum / count;
    double squares = 0.0;
    for (int k = 1; k <= count; ++k) {
        squares = (k - mean) * (k - mean) + squares;
    }
    char results[128];
    std::snprintf(results, sizeof results, "\n\n该数据的平均值为：%.6f\n该数据的A类（贝塞尔）不确定度为：%.6f\n\n",
                  mean, std::sqrt(squares / count / (count - 1)));
    expected += std::string(results) + "\n\n按任意键退出程序……";
    ASSERT_EQ(write(values, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    lseek(values, 0, SEEK_SET);

    int master = -1, terminal = -1, err_pipe[2];
    ASSERT_EQ(openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(pipe(err_pipe), 0);
    termios raw{};
    tcgetattr(terminal, &raw);
    cfmakeraw(&raw);  // the bytes as written
    tcsetattr(terminal, TCSANOW, &raw);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();  // no controlling terminal: no key wait
        dup2(values, 0);
        dup2(terminal, 1);
        dup2(err_pipe[1], 2);
        for (int fd : {values, terminal, master, err_pipe[0], err_pipe[1]}) {
            close(fd);
        }
        fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
        setenv("LC_ALL", "C.UTF-8", 1);
        exec_program(tested_runner);
    }
    close(terminal);
    close(values);
    close(err_pipe[1]);
    unlink(path);
    // The reader stops: the terminal's buffer fills long before the prompts
    // are written.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::string out;
    char buffer[65536];
    ssize_t got;
    while ((got = read(master, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        out.append(buffer, static_cast<std::size_t>(got > 0 ? got : 0));
    }
    std::string err;
    while ((got = read(err_pipe[0], buffer, sizeof buffer)) > 0) {
        err.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    close(err_pipe[0]);
    EXPECT_EQ(err, "");
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    EXPECT_TRUE(out == expected) << out.size() << " bytes arrived of " << expected.size();
}

// The whole dialogue as a terminal shows it: each answer typed once its
// prompt shows, the texts in the terminal's character set, one key to end.
void type_the_dialogue(terminal_run& run, const std::string& colon, const std::string& exit) {
    program_pid(run);  // (the reporter's line is out of the way before anything is typed)
    ASSERT_NO_FATAL_FAILURE(type_the_answers(run, colon));
    ASSERT_TRUE(run.read_until(exit, 30000)) << run.seen;
    EXPECT_FALSE(run.read_until("REPORT", 300)) << "ended without a key";
    ASSERT_TRUE(run.wait_for_raw_mode(10000));
}

// At a UTF-8 terminal (the usual one) the texts arrive as UTF-8 Chinese,
// with the values typed; so does a message on standard error.
TEST_F(Terminal, ChineseAtAUtf8Terminal) {
    terminal_run run;
    start(run);
    type_the_dialogue(run, count_prompt_end, exit_prompt);
    // Wine's console draws the screen with escape sequences of its own
    // between the texts: under Wine each text alone. (The reporter's line
    // may come right after the first prompt.)
    const std::vector<std::string> shown =
        under_wine
            ? std::vector<std::string>{"请输入重复测量次数：",
                                       "请输入第1次测量数据：",
                                       "请输入第2次测量数据：",
                                       "该数据的平均值为：3.000000",
                                       "该数据的A类（贝塞尔）不确定度为：1.000000",
                                       "按任意键退出程序……"}
            : std::vector<std::string>{"请输入重复测量次数：",
                                       "2\r\n\r\n请输入第1次测量数据： 2\r\n"
                                       "请输入第2次测量数据： 4\r\n\r\n\r\n该数据的平均值为：3.000000\r\n"
                                       "该数据的A类（贝塞尔）不确定度为：1.000000\r\n\r\n\r\n\r\n按任意键退出程序……"};
    for (const std::string& text : shown) {
        EXPECT_NE(run.seen.find(text), std::string::npos) << text << " is not in: " << run.seen;
    }
    EXPECT_EQ(report_after(run, "x"), "REPORT status=0 mode=same left=0\r\n");

    if (under_wine) {
        return;  // (a directory as standard input is a POSIX matter)
    }
    terminal_run refused;
    start(refused, {.stdin_file = "/"});
    ASSERT_TRUE(refused.read_until(exit_prompt, 30000)) << refused.seen;
    const std::string message = std::string("无法读取标准输入：") + std::strerror(EISDIR) + "\r\n";
    EXPECT_TRUE(refused.read_until(message, 10000)) << refused.seen;
    ASSERT_TRUE(refused.wait_for_raw_mode(10000));
    EXPECT_EQ(report_after(refused, "x"), "REPORT status=1 mode=same left=0\r\n");
}

// A folder with the zh_CN.GBK locale made by localedef, for the program to
// find through LOCPATH: made once for all the suites (into a folder of its
// own, then renamed into place); empty, with the reason in why, where it
// cannot be made.
std::string gbk_locale_path(std::string& why) {
    const std::string path = "/tmp/typea-locale-" + std::to_string(getuid());
    if (access((path + "/zh_CN.GBK/LC_CTYPE").c_str(), R_OK) == 0) {
        return path;
    }
    char folder[] = "/tmp/typea-locale-new-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        why = "no temporary folder";
        return {};
    }
    const std::string command = std::string("localedef -i zh_CN -f GBK ") + folder + "/zh_CN.GBK 2>&1";
    std::string output;
    int status = -1;
    if (FILE* made = popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, made) != nullptr) {
            output += line;
        }
        status = pclose(made);
    }
    if (status != 0) {
        why = "localedef cannot make zh_CN.GBK here (Debian package locales): " + output;
        return {};
    }
    if (rename(folder, path.c_str()) != 0) {
        // Made meanwhile by another suite: that one serves.
        (void)!std::system(("rm -rf " + std::string(folder)).c_str());
    }
    return path;
}

// At a GBK terminal the texts arrive as GBK bytes.
TEST_F(Terminal, GbkAtAGbkTerminal) {
    std::string why;
    const std::string locale_path = gbk_locale_path(why);
    if (locale_path.empty()) {
        TYPEA_SKIP(why);
    }
    const std::string colon = "\xa3\xba";
    const std::string exit = "\xb0\xb4\xc8\xce\xd2\xe2\xbc\xfc\xcd\xcb\xb3\xf6\xb3\xcc\xd0\xf2\xa1\xad\xa1\xad";
    terminal_run run;
    start(run, {.locale = "zh_CN.GBK", .locale_path = locale_path.c_str()});
    type_the_dialogue(run, colon, exit);
    const std::string count_prompt = "\xc7\xeb\xca\xe4\xc8\xeb\xd6\xd8\xb8\xb4\xb2\xe2\xc1\xbf\xb4\xce\xca\xfd\xa3\xba";
    const std::string mean_head = "\xb8\xc3\xca\xfd\xbe\xdd\xb5\xc4\xc6\xbd\xbe\xf9\xd6\xb5\xce\xaa\xa3\xba";
    for (const std::string& text : {count_prompt, mean_head + "3.000000", exit}) {
        EXPECT_NE(run.seen.find(text), std::string::npos) << run.seen;
    }
    EXPECT_EQ(report_after(run, "x"), "REPORT status=0 mode=same left=0\r\n");
}

}  // namespace
