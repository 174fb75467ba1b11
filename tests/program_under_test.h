// Which built program the end-to-end tests run: the native one; with
// TYPEA_BUILD=windows the 32-bit Windows one under Wine; with
// TYPEA_BUILD=arm64 or armhf the ARM Linux one under qemu-user; with
// TYPEA_BUILD=wasm the WebAssembly one under Node (the build passes the
// paths). Which tests run for which build, tests/CMakeLists.txt says (a test
// that cannot apply to a build is left out of it there).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "skip_rule.h"

#ifndef TYPEA_WINDOWS_EXE
#define TYPEA_WINDOWS_EXE ""
#endif

enum class build_kind { native, windows, arm64, armhf, wasm };

// Each build the end-to-end tests can run: its TYPEA_BUILD name, its
// program, and what runs that program when it does not run by itself.
struct build_to_test {
    build_kind kind;
    std::string_view name;
    const char* program;
    const char* runner;
};

inline constexpr build_to_test builds_to_test[] = {
    {build_kind::native, "native", TYPEA_NATIVE_EXE, nullptr},
    {build_kind::windows, "windows", TYPEA_WINDOWS_EXE, TYPEA_WINE_RUNNER},
    {build_kind::arm64, "arm64", TYPEA_ARM64_EXE, TYPEA_QEMU_AARCH64},
    {build_kind::armhf, "armhf", TYPEA_ARMHF_EXE, TYPEA_QEMU_ARM},
    {build_kind::wasm, "wasm", TYPEA_WASM_EXE, TYPEA_WASM_RUNNER},
};

// The build TYPEA_BUILD names; the native one when it names none of them.
inline const build_to_test& build_tested = []() -> const build_to_test& {
    const char* build = std::getenv("TYPEA_BUILD");
    const std::string_view name = build != nullptr ? build : "";
    for (const build_to_test& each : builds_to_test) {
        if (each.name == name) {
            return each;
        }
    }
    return builds_to_test[0];
}();

inline const build_kind tested_build = build_tested.kind;
inline const bool under_wine = tested_build == build_kind::windows;
inline const bool under_qemu = tested_build == build_kind::arm64 || tested_build == build_kind::armhf;
inline const bool under_node = tested_build == build_kind::wasm;

inline const char* const tested_program = build_tested.program;
// What runs it, when it does not run by itself.
inline const char* const tested_runner = build_tested.runner;
// The program whose output the tested one must match, byte for byte.
inline const char* const reference_program = tested_build == build_kind::native ? nullptr : TYPEA_NATIVE_EXE;

// The end-to-end tests' fixture: a test skips, saying why (and fails on CI:
// skip_rule.h), when the program under test has not been built or cannot
// run here.
class program_test : public ::testing::Test {
protected:
    void SetUp() override {
        if (tested_program[0] == '\0') {
            TYPEA_SKIP("this build was configured without that program");
        }
        if (access(tested_program, under_node ? R_OK : X_OK) != 0) {
            TYPEA_SKIP(tested_program << " has not been built");
        }
        if (under_qemu && (tested_runner[0] == '\0' || access(tested_runner, X_OK) != 0)) {
            TYPEA_SKIP("qemu-user is not installed (qemu-user-static, by scripts/install-deps)");
        }
        if (under_node && std::system("node --version >/dev/null 2>&1") != 0) {
            TYPEA_SKIP("Node.js is not installed (nodejs, by scripts/install-deps)");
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
                    TYPEA_SKIP("the 32-bit Windows program cannot run here: " << why);
                }
            }
        }
    }
};
