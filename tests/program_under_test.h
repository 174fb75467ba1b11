// Which built program the end-to-end tests run: the native one; with
// TYPEA_BUILD=windows the 32-bit Windows one under Wine; with
// TYPEA_BUILD=arm64 or armhf the ARM Linux one under qemu-user; with
// TYPEA_BUILD=wasm the WebAssembly one under Node (the build passes the
// paths).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#ifndef TYPEA_WINDOWS_EXE
#define TYPEA_WINDOWS_EXE ""
#endif

enum class build_kind { native, windows, arm64, armhf, wasm };

inline const build_kind tested_build = [] {
    const char* build = std::getenv("TYPEA_BUILD");
    const std::string_view name = build != nullptr ? build : "";
    return name == "windows" ? build_kind::windows
           : name == "arm64" ? build_kind::arm64
           : name == "armhf" ? build_kind::armhf
           : name == "wasm"  ? build_kind::wasm
                             : build_kind::native;
}();

inline const bool under_wine = tested_build == build_kind::windows;
inline const bool under_qemu = tested_build == build_kind::arm64 || tested_build == build_kind::armhf;
inline const bool under_node = tested_build == build_kind::wasm;

inline const char* const tested_program = tested_build == build_kind::windows ? TYPEA_WINDOWS_EXE
                                          : tested_build == build_kind::arm64 ? TYPEA_ARM64_EXE
                                          : tested_build == build_kind::armhf ? TYPEA_ARMHF_EXE
                                          : tested_build == build_kind::wasm  ? TYPEA_WASM_EXE
                                                                              : TYPEA_NATIVE_EXE;
// What runs it, when it does not run by itself.
inline const char* const tested_runner = tested_build == build_kind::windows ? TYPEA_WINE_RUNNER
                                         : tested_build == build_kind::arm64 ? TYPEA_QEMU_AARCH64
                                         : tested_build == build_kind::armhf ? TYPEA_QEMU_ARM
                                         : tested_build == build_kind::wasm  ? TYPEA_WASM_RUNNER
                                                                             : nullptr;
// The program whose output the tested one must match, byte for byte.
inline const char* const reference_program = tested_build == build_kind::native ? nullptr : TYPEA_NATIVE_EXE;

// The end-to-end tests' fixture: a test skips, saying why, when the program
// under test has not been built or cannot run here.
class program_test : public ::testing::Test {
protected:
    void SetUp() override {
        if (tested_program[0] == '\0') {
            GTEST_SKIP() << "this build was configured without that program";
        }
        if (access(tested_program, under_node ? R_OK : X_OK) != 0) {
            GTEST_SKIP() << tested_program << " has not been built";
        }
        if (under_qemu && (tested_runner[0] == '\0' || access(tested_runner, X_OK) != 0)) {
            GTEST_SKIP() << "qemu-user is not installed (qemu-user-static, by scripts/install-deps)";
        }
        if (under_node && std::system("node --version >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "Node.js is not installed (nodejs, by scripts/install-deps)";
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
