// The GoogleTest suites' rule for a test that cannot run here: skipped,
// saying why; on CI (the environment variable CI set, as .ci/run sets it),
// where no suite may skip, failed, saying what is missing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

inline bool on_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && ci[0] != '\0';
}

// Ends the test (from its body or its fixture's SetUp): `why` is streamed
// into the message, so it may be `a << b`.
#define TYPEA_SKIP(why)                                                                            \
    do {                                                                                           \
        if (on_ci()) {                                                                             \
            GTEST_FAIL() << "CI is set, where no test may skip, and this one cannot run: " << why; \
        } else {                                                                                   \
            GTEST_SKIP() << why;                                                                   \
        }                                                                                          \
    } while (false)
