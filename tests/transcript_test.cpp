// The real program through pipes, with no terminal: every byte it writes, for
// the ordinary dialogue, its edge cases and input it cannot read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "program_under_test.h"

namespace {

using Transcript = program_test;

// The texts, pinned to their GBK bytes.
const std::string count_prompt =  // 请输入重复测量次数：
    "\xc7\xeb\xca\xe4\xc8\xeb\xd6\xd8\xb8\xb4\xb2\xe2\xc1\xbf\xb4\xce\xca\xfd\xa3\xba";
const std::string value_head = "\xc7\xeb\xca\xe4\xc8\xeb\xb5\xda";                      // 请输入第
const std::string value_tail = "\xb4\xce\xb2\xe2\xc1\xbf\xca\xfd\xbe\xdd\xa3\xba\x20";  // 次测量数据：+space
const std::string mean_head =  // \n\n该数据的平均值为：
    "\n\n\xb8\xc3\xca\xfd\xbe\xdd\xb5\xc4\xc6\xbd\xbe\xf9\xd6\xb5\xce\xaa\xa3\xba";
const std::string uncertainty_head =  // 该数据的A类（贝塞尔）不确定度为：
    "\xb8\xc3\xca\xfd\xbe\xdd\xb5\xc4\x41\xc0\xe0\xa3\xa8\xb1\xb4\xc8\xfb\xb6\xfb\xa3\xa9\xb2\xbb\xc8\xb7\xb6\xa8\xb6"
    "\xc8\xce\xaa\xa3\xba";
const std::string exit_prompt =  // \n\n按任意键退出程序……
    "\n\n\xb0\xb4\xc8\xce\xd2\xe2\xbc\xfc\xcd\xcb\xb3\xf6\xb3\xcc\xd0\xf2\xa1\xad\xa1\xad";
const std::string no_memory_head =  // 内存不足，无法保存第
    "\xc4\xda\xb4\xe6\xb2\xbb\xd7\xe3\xa3\xac\xce\xde\xb7\xa8\xb1\xa3\xb4\xe6\xb5\xda";
const std::string no_memory_tail =  // 次测量数据，程序退出。\n
    "\xb4\xce\xb2\xe2\xc1\xbf\xca\xfd\xbe\xdd\xa3\xac\xb3\xcc\xd0\xf2\xcd\xcb\xb3\xf6\xa1\xa3\n";

const std::string no_memory =  // 内存不足，程序退出。\n
    "\xc4\xda\xb4\xe6\xb2\xbb\xd7\xe3\xa3\xac\xb3\xcc\xd0\xf2\xcd\xcb\xb3\xf6\xa1\xa3\n";
const std::string read_failed =  // 无法读取标准输入：
    "\xce\xde\xb7\xa8\xb6\xc1\xc8\xa1\xb1\xea\xd7\xbc\xca\xe4\xc8\xeb\xa3\xba";
const std::string write_failed =  // 无法写入标准输出：
    "\xce\xde\xb7\xa8\xd0\xb4\xc8\xeb\xb1\xea\xd7\xbc\xca\xe4\xb3\xf6\xa3\xba";

std::string value_prompt(int k) { return value_head + std::to_string(k) + value_tail; }

std::string prompts(std::vector<int> numbers) {
    std::string text;
    for (int k : numbers) {
        text += value_prompt(k);
    }
    return text;
}

std::string results(const std::string& mean, const std::string& uncertainty) {
    return mean_head + mean + "\n" + uncertainty_head + uncertainty + "\n\n" + exit_prompt;
}

// "%lf" of the hardware's 0 / 0 (x86 sets its sign bit).
std::string zero_by_zero() {
    volatile double zero = 0.0;
    return std::bit_cast<std::uint64_t>(zero / zero) >> 63 ? "-nan" : "nan";
}

struct run_result {
    std::string out;
    std::string err;
    int status = -1;
};

// What the program under test writes for these texts: the Windows one ends
// lines with CR LF; an ARM one writes a not-a-number without a sign (ARM's
// default not-a-number is positive, x86's negative).
std::string as_written(const std::string& text) {
    std::string written;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && under_wine) {
            written += '\r';
        }
        if (under_qemu && text.compare(i, 4, "-nan") == 0) {
            continue;
        }
        written += text[i];
    }
    return written;
}

// How a run differs from the usual one: its standard input a pipe that the
// test writes, its standard output a pipe that the test reads.
struct run_options {
    rlim_t address_space = RLIM_INFINITY;
    bool nonblocking_input = false;     // the pipe is non-blocking at the program's end too,
                                        // and the input comes only after a while
    const char* stdin_path = nullptr;   // standard input from this file instead
    bool stdin_closed = false;          // no standard input at all
    const char* stdout_path = nullptr;  // standard output to this file instead
};

// Runs a program in a session of its own (so without a controlling
// terminal), feeding input through a pipe and collecting both outputs.
run_result run_program(const std::string& input, const char* runner, const char* program,
                       const run_options& options = {}) {
    run_result result;
    int in_pipe[2], out_pipe[2], err_pipe[2];
    // Close-on-exec: a program started meanwhile by another thread must not
    // hold on to these pipes.
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        dup2(options.stdin_path != nullptr ? open(options.stdin_path, O_RDONLY) : in_pipe[0], 0);
        dup2(options.stdout_path != nullptr ? open(options.stdout_path, O_WRONLY) : out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            close(fd);
        }
        if (options.stdin_closed) {
            close(0);
        }
        if (options.nonblocking_input) {
            fcntl(0, F_SETFL, O_NONBLOCK);
        }
        if (options.address_space != RLIM_INFINITY && under_node) {
            // The WebAssembly program's memory is bounded by its runner,
            // which must not be bounded itself.
            const std::string limit = std::to_string(options.address_space);
            execl(runner, runner, "--memory", limit.c_str(), program, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (options.address_space != RLIM_INFINITY) {
            const rlimit limit{options.address_space, options.address_space};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (runner != nullptr) {
            execl(runner, runner, program, static_cast<char*>(nullptr));
        } else {
            execl(program, program, static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    signal(SIGPIPE, SIG_IGN);

    if (options.nonblocking_input) {
        usleep(200'000);
    }
    std::size_t written = 0;
    int to_child = in_pipe[1];
    if (input.empty()) {
        close(to_child);
        to_child = -1;
    }
    if (to_child >= 0) {
        fcntl(to_child, F_SETFL, O_NONBLOCK);
    }
    fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
    fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);
    int open_outputs = 2;
    while (open_outputs > 0) {
        pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {to_child, POLLOUT, 0}};
        if (poll(fds, to_child >= 0 ? 3 : 2, -1) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[65536];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EAGAIN) {
                close(fds[i].fd);
                (i == 0 ? out_pipe[0] : err_pipe[0]) = -1;
                --open_outputs;
            }
        }
        if (to_child >= 0 && fds[2].revents != 0) {
            const ssize_t done = write(to_child, input.data() + written, input.size() - written);
            if (done > 0) {
                written += static_cast<std::size_t>(done);
            }
            if ((done < 0 && errno != EAGAIN) || written == input.size()) {
                close(to_child);
                to_child = -1;
            }
        }
    }
    if (to_child >= 0) {
        close(to_child);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Runs the program on each input, several at a time (the Windows program
// under Wine takes seconds to start): the results in the inputs' order.
std::vector<run_result> run_programs(const std::vector<std::string>& inputs, const char* runner, const char* program) {
    std::vector<run_result> results(inputs.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers(2 * std::max(1u, std::thread::hardware_concurrency()));
    for (std::thread& worker : workers) {
        worker = std::thread([&] {
            for (std::size_t i = next++; i < inputs.size(); i = next++) {
                results[i] = run_program(inputs[i], runner, program);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    return results;
}

struct transcript_case {
    const char* name;
    std::string input;
    std::string output;
};

TEST_F(Transcript, Dialogues) {
    const std::string nan = zero_by_zero();
    const std::vector<transcript_case> cases = {
        {"two values typed one per line", "2\n2\n4\n",
         count_prompt + "\n" + prompts({1, 2}) + results("3.000000", "1.000000")},
        {"all values on the first value line", "3\n1 2 3\n",
         count_prompt + "\n" + prompts({1, 2, 3}) + results("2.000000", "0.577350")},
        {"surplus after the last value", "1\n5 6 7\n", count_prompt + "\n" + prompts({1}) + results("5.000000", nan)},
        {"count zero", "0\n", count_prompt + "\n" + results(nan, nan)},
        {"negative count", "-3\n", count_prompt + "\n" + results("-0.000000", "0.000000")},
        {"smallest count", "-2147483648\n", count_prompt + "\n" + results("-0.000000", "-0.000000")},
        {"carriage returns and tabs are white space", "2\r\n\t2\r\n\v\f4\r\n",
         count_prompt + "\n" + prompts({1, 2}) + results("3.000000", "1.000000")},
        {"large values and tiny ones", "3\n1e300 -1e300 1e-320\n",
         count_prompt + "\n" + prompts({1, 2, 3}) + results("0.000000", "inf")},
        {"a value beyond the double range", "2\n1e400\n1\n",
         count_prompt + "\n" + prompts({1, 2}) + results("inf", nan)},
        {"an unreadable value is asked for again", "3\n1\nabc\n2\n3\n",
         count_prompt + "\n" + prompts({1, 2, 2, 3}) + results("2.000000", "0.577350")},
        {"the rest of the bad line goes too", "2\n1 x 9 9\n3\n",
         count_prompt + "\n" + prompts({1, 2, 2}) + results("2.000000", "1.000000")},
        {"a lone sign or point is not a number", "2\n-\n.\n+.e\n2\n4\n",
         count_prompt + "\n" + prompts({1, 1, 1, 1, 2}) + results("3.000000", "1.000000")},
        {"words and hexadecimal are not numbers", "2\ninf\nnan\n0x10\n4\n",
         count_prompt + "\n" + prompts({1, 1, 1, 2, 2}) + results("2.000000", "2.000000")},
        {"1e is 1, then e is unreadable", "2\n1e\n5\n",
         count_prompt + "\n" + prompts({1, 2, 2}) + results("3.000000", "2.000000")},
        {"an unreadable count is asked for again", "two\n\n  +2\n2 4\n",
         count_prompt + count_prompt + "\n" + prompts({1, 2}) + results("3.000000", "1.000000")},
        {"a count beyond 32 bits is unreadable", "2147483648\n1\n7\n",
         count_prompt + count_prompt + "\n" + prompts({1}) + results("7.000000", nan)},
        {"no input at all", "", count_prompt + "\n" + results(nan, nan)},
        {"input ends at a bad count", "x", count_prompt + count_prompt + "\n" + results(nan, nan)},
        {"input ends before a value", "3\n1\n", count_prompt + "\n" + prompts({1, 2}) + results("nan", "nan")},
        {"input ends in a bad value", "3\n1\nx", count_prompt + "\n" + prompts({1, 2, 2}) + results("nan", "nan")},
        {"a huge count with a few values", "2000000000\n1\n2\n3\n",
         count_prompt + "\n" + prompts({1, 2, 3, 4}) + results("nan", "nan")},
    };
    std::vector<std::string> inputs;
    for (const auto& c : cases) {
        inputs.push_back(c.input);
    }
    const std::vector<run_result> results = run_programs(inputs, tested_runner, tested_program);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const transcript_case& c = cases[i];
        const run_result& r = results[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.out, as_written(c.output));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

// Standard input left non-blocking by whoever shares it: the program waits
// for the input rather than taking "nothing yet" for its end. (Not for the
// Windows program, tests/CMakeLists.txt: a non-blocking descriptor is a
// POSIX matter.)
TEST_F(Transcript, NonBlockingInput) {
    const run_result r = run_program("2\n2\n4\n", tested_runner, tested_program, {.nonblocking_input = true});
    std::string expected = count_prompt;
    expected += "\n" + prompts({1, 2}) + results("3.000000", "1.000000");
    EXPECT_EQ(r.out, as_written(expected));
    EXPECT_EQ(r.status, 0);
}

// Where a user meets the system refusing: standard output that cannot be
// written, standard input that cannot be read. The program says so in one
// line on standard error, with the system's words for it, and ends with
// status 1; without its input the dialogue goes on as at the end of input.
// (Not for the Windows program, tests/CMakeLists.txt: these descriptors and
// devices are POSIX matters.)
TEST_F(Transcript, WhenTheSystemRefuses) {
    const std::string nan = zero_by_zero();
    const std::string without_input = count_prompt + "\n" + results(nan, nan);
    const struct {
        const char* name;
        run_options options;
        std::string out;
        std::string err;
    } cases[] = {
        {"> /dev/full", {.stdout_path = "/dev/full"}, "", write_failed + std::strerror(ENOSPC) + "\n"},
        {"< / (a directory)", {.stdin_path = "/"}, without_input, read_failed + std::strerror(EISDIR) + "\n"},
        {"<&- (no standard input)", {.stdin_closed = true}, without_input, read_failed + std::strerror(EBADF) + "\n"},
    };
    for (const auto& c : cases) {
        if (under_node && c.options.stdin_closed) {
            continue;  // (Node opens /dev/null for a closed standard input before the module runs)
        }
        SCOPED_TRACE(c.name);
        const run_result r = run_program("2\n2\n4\n", tested_runner, tested_program, c.options);
        EXPECT_EQ(r.out, as_written(c.out));
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 1);
    }
}

// Into a file, the same GBK bytes as through a pipe: only a screen gets
// another form of the texts.
TEST_F(Transcript, IntoAFile) {
    char path[] = "/tmp/typea-output-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const run_result r = run_program("2\n2\n4\n", tested_runner, tested_program, {.stdout_path = path});
    std::string written;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        written.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    unlink(path);
    EXPECT_EQ(written, as_written(count_prompt + "\n" + prompts({1, 2}) + results("3.000000", "1.000000")));
    EXPECT_EQ(r.status, 0);
}

TEST_F(Transcript, ManyValues) {
    // 100000 values 1..100000: mean 50000.5 and u = sqrt((n + 1) / 12), all exact enough to print alike.
    std::string input = "100000\n";
    std::string expected = count_prompt + "\n";
    for (int k = 1; k <= 100000; ++k) {
        input += std::to_string(k) + "\n";
        expected += value_prompt(k);
    }
    expected += results("50000.500000", "91.287549");
    const run_result r = run_program(input, tested_runner, tested_program);
    EXPECT_TRUE(r.out == as_written(expected)) << "output of " << r.out.size() << " bytes differs";
    EXPECT_EQ(r.status, 0);
}

// Generated data sets of every kind, bad input included: the program under
// test writes the same bytes as the reference program (line ends aside).
// (Not for the native program, tests/CMakeLists.txt: it is the reference.)
TEST_F(Transcript, SameAsReferenceProgram) {
    ASSERT_NE(reference_program, nullptr) << "the native program is the reference";
    std::mt19937 random(936);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto digits = [&](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            text += static_cast<char>('0' + pick(0, 9));
        }
        return text;
    };
    // (No Ctrl+Z: in Windows text mode it ends the input.)
    const char* odd_tokens[] = {"abc",  "inf", "-nan", "0x1p3",    "1,5",   "-",      ".",
                                "+.e3", "1e",  "1e+",  "9e-99999", "9e999", "-9e-999"};
    const char* separators[] = {" ", "\n", "\r\n", "\t", "  \n\n"};
    std::vector<std::string> inputs;
    for (int set = 0; set < 60; ++set) {
        const int count = set == 0 ? 0 : set == 1 ? -5 : pick(1, 400);
        std::string input = (pick(0, 9) == 0 ? "x\n" : "") + std::to_string(count) + "\n";
        const int values = count - (pick(0, 4) == 0 ? pick(0, 3) : 0);  // sometimes too few
        for (int k = 0; k < values; ++k) {
            std::string token;
            switch (pick(0, 9)) {
                case 0:
                    token = odd_tokens[pick(0, 12)];
                    break;
                case 1:
                    token = digits(pick(1, 40)) + "." + digits(pick(0, 40));
                    break;
                case 2:
                    token = "-";  // (appended piece by piece: GCC 12 warns falsely on "-" + ...)
                    token += digits(pick(1, 3)) + "e" + std::to_string(pick(-330, 310));
                    break;
                case 3:
                    token = "0." + digits(pick(300, 800));
                    break;
                default:
                    token = std::to_string(pick(-100000, 100000)) + "." + digits(pick(0, 6));
            }
            input += token + separators[pick(0, 4)];
        }
        inputs.push_back(input);
    }
    const std::vector<run_result> expected = run_programs(inputs, nullptr, reference_program);
    const std::vector<run_result> actual = run_programs(inputs, tested_runner, tested_program);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i].substr(0, 200));
        EXPECT_EQ(actual[i].out, as_written(expected[i].out));
        EXPECT_EQ(actual[i].status, expected[i].status);
    }
}

// Numbers of more than 19 digits, most of them leading zeros, at several
// exponents: converted outside the exact fast path, and by the i686 C++
// library partly in the x87 unit, where they come out one unit in the last
// place off unless main sets its precision to double. Their exact doubles,
// printed as integers, are pinned.
TEST_F(Transcript, LongMantissasOfLeadingZeros) {
    const struct {
        const char* number;
        const char* mean;
    } cases[] = {
        {"000000000000000000000315465212771394e8", "31546521277139402096640.000000"},
        {"00000000000000000508325398696684e10", "5083253986966839463247872.000000"},
        {"00000000000000000004562679183949012e12", "4562679183949012274870484992.000000"},
        {"00000000000000000007653013963504922e15", "7653013963504921437083724152832.000000"},
        {"00000000000000000877274215028323e18", "877274215028322927961577292300288.000000"},
        {"000000000000000000003084032074127997e20", "308403207412799718444915272359870464.000000"},
        {"000000000000000000000985374097229580e22", "9853740972295800590214533977691127808.000000"},
    };
    const std::string nan = zero_by_zero();
    std::vector<std::string> inputs;
    for (const auto& c : cases) {
        inputs.push_back("1\n" + std::string(c.number) + "\n");
    }
    const std::vector<run_result> runs = run_programs(inputs, tested_runner, tested_program);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(cases[i].number);
        std::string expected = count_prompt;
        expected += "\n" + prompts({1}) + results(cases[i].mean, nan);
        EXPECT_EQ(runs[i].out, as_written(expected));
    }
}

// (This one and the next not for the Windows and ARM programs,
// tests/CMakeLists.txt: an address-space limit would bound their runner,
// Wine or qemu-user, too.)
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(Transcript, NoMemoryForAValue) {
    // Room for a few million values at most: the block cannot grow further.
    std::string input = "100000000\n";
    for (int k = 0; k < 6'000'000; ++k) {
        input += "1\n";
    }
    const run_result r = run_program(input, tested_runner, tested_program, {.address_space = 48u << 20});
    EXPECT_EQ(r.status, 1);
    ASSERT_GT(r.err.size(), no_memory_head.size() + no_memory_tail.size());
    EXPECT_EQ(r.err.substr(0, no_memory_head.size()), no_memory_head);
    EXPECT_EQ(r.err.substr(r.err.size() - no_memory_tail.size()), no_memory_tail);
    const std::string k =
        r.err.substr(no_memory_head.size(), r.err.size() - no_memory_head.size() - no_memory_tail.size());
    // The dialogue stopped right after asking for that value.
    EXPECT_EQ(r.out.substr(r.out.size() - value_prompt(std::stoi(k)).size()), value_prompt(std::stoi(k)));
}

// A number of any length is read right in bounded memory: 150 million
// digits, one of them significant, under an address-space limit of 32 MiB.
TEST_F(Transcript, ALongNumberInBoundedMemory) {
    const std::size_t zeros = 150'000'000;
    std::string input = "2\n5\n0.";
    input.append(zeros, '0');
    input += "1e" + std::to_string(zeros + 1) + "\n";  // 1
    const run_result r = run_program(input, tested_runner, tested_program, {.address_space = 32u << 20});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, count_prompt + "\n" + prompts({1, 2}) + results("3.000000", "2.000000"));
}
#endif

}  // namespace
