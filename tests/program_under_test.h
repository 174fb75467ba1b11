// Which built program the end-to-end tests run: the native one, or with
// TYPEA_BUILD=windows the 32-bit Windows one under Wine (the build passes the
// paths).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

inline const bool under_wine = [] {
    const char* build = std::getenv("TYPEA_BUILD");
    return build != nullptr && std::string_view(build) == "windows";
}();

#ifndef TYPEA_WINDOWS_EXE
#define TYPEA_WINDOWS_EXE ""
#endif

inline const char* const tested_program = under_wine ? TYPEA_WINDOWS_EXE : TYPEA_NATIVE_EXE;
inline const char* const tested_runner = under_wine ? TYPEA_WINE_RUNNER : nullptr;
// The program whose output the tested one must match, byte for byte.
inline const char* const reference_program = under_wine ? TYPEA_NATIVE_EXE : nullptr;

// The end-to-end tests' fixture: a test skips, saying why, when the program
// under test has not been built.
class program_test : public ::testing::Test {
protected:
    void SetUp() override {
        if (tested_program[0] == '\0') {
            GTEST_SKIP() << "this build was configured without the Windows program";
        }
        if (access(tested_program, X_OK) != 0) {
            GTEST_SKIP() << tested_program << " has not been built";
        }
        if (under_wine) {
            // Whether this machine can run a 32-bit Windows program, and if not why.
            std::string why;
            if (FILE* check = popen((std::string(tested_runner) + " --check-pe32").c_str(), "r")) {
                char line[256];
                while (std::fgets(line, sizeof line, check) != nullptr) {
                    why += line;
                }
                if (pclose(check) != 0) {
                    GTEST_SKIP() << "the 32-bit Windows program cannot run here: " << why;
                }
            }
        }
    }
};
