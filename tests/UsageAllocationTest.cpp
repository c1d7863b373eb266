// SPDX-License-Identifier: MIT
// Usage when an allocation fails: the allocation functions are replaced here, in a program of
// its own, so that a test can make any one allocation fail.
#include "UsageFixtures.h"
#include "UsageVcs.h"

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

// Allocations left before one fails; negative: none fails.
int allocationsBeforeFailure = -1;

// ThreadSanitizer's runtime defines the allocation functions itself, so under it they are not
// replaced and the test that needs them is skipped.
#if defined(__SANITIZE_THREAD__)
#define VELKPP_TEST_NO_NEW_HOOK 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELKPP_TEST_NO_NEW_HOOK 1
#endif
#endif

namespace {

// A command's parse takes the settings passed down to it and switches nothing on: whichever
// allocation of a parse fails, a later parse with suggestions off words its message without
// one, in the command too.
TEST(UsageParseTest, AFailedAllocationLeavesNoSettingOn) {
#ifdef VELKPP_TEST_NO_NEW_HOOK
    GTEST_SKIP() << "the allocation functions cannot be replaced under this sanitizer";
#endif
    const velk::Usage vcs = makeVcs();
    Args mistyped({"vcs", "commit", "--mesage", "x"});
    bool threw = true;
    for (int n = 0; threw; ++n) {
        SCOPED_TRACE(n);
        velk::Usage u = vcs;
        u.setSuggestions(true);
        std::string error;
        allocationsBeforeFailure = n;
        try {
            threw = false;
            EXPECT_FALSE(u.setArguments(mistyped.argc(), mistyped.argv(), &error));
        } catch (const std::bad_alloc &) {
            threw = true;
        }
        allocationsBeforeFailure = -1;
        if (!threw) {
            EXPECT_EQ(error, "vcs commit: unrecognized option '--mesage'; did you mean "
                             "'--message'?");
        }
        u.setSuggestions(false);
        EXPECT_FALSE(u.setArguments(mistyped.argc(), mistyped.argv(), &error));
        EXPECT_EQ(error, "vcs commit: unrecognized option '--mesage'");
    }
}

}  // namespace

// The replaceable allocation functions, for allocationsBeforeFailure. GCC takes the free of
// what a replaced operator new allocated for a mismatch once both are inlined.
#ifndef VELKPP_TEST_NO_NEW_HOOK
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void *operator new(size_t n) {
    if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0)
        throw std::bad_alloc();
    if (void *p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
#endif
