// SPDX-License-Identifier: MIT
// Usage's allocations: the allocation functions are replaced here, in a program of its own,
// so that a test can make any one allocation fail, or count the bytes a call asks for.
#include "UsageFixtures.h"
#include "UsageVcs.h"

#include <velkpp/Usage.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

// Allocations left before one fails; negative: none fails.
int allocationsBeforeFailure = -1;
// Bytes asked for by every allocation so far.
size_t allocatedBytes = 0;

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
TEST(UsageAllocationTest, AFailedAllocationLeavesNoSettingOn) {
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

// The bytes allocated while f runs.
template <typename F>
size_t bytesAllocatedBy(F f) {
    const size_t before = allocatedBytes;
    f();
    return allocatedBytes - before;
}

// The page of commands nested depth deep grows with the square of the depth, as each
// subsection names its path; what building it allocates grows with the page, not faster.
TEST(UsageAllocationTest, ManPageCostsInProportionToThePage) {
#ifdef VELKPP_TEST_NO_NEW_HOOK
    GTEST_SKIP() << "the allocation functions cannot be replaced under this sanitizer";
#endif
    auto perByte = [](size_t depth) {
        velk::Usage inner("c" + std::to_string(depth));
        for (size_t k = depth; k-- > 0;) {
            velk::Usage outer("c" + std::to_string(k));
            EXPECT_TRUE(outer.addCommand(inner));
            inner = outer;
        }
        std::string page;
        const size_t bytes = bytesAllocatedBy([&] { page = inner.getManPage("1", "2027-01-04"); });
        return static_cast<double>(bytes) / static_cast<double>(page.size());
    };
    const double shallow = perByte(100), deep = perByte(300);
    EXPECT_LT(deep, 1.5 * shallow) << shallow << " bytes per byte of the page at depth 100";
}

// A suggestion for a long mistyped name needs memory in proportion to the name: twice the
// length, about twice the bytes (the distances' whole table would take four times).
TEST(UsageAllocationTest, SuggestionCostsInProportionToTheName) {
#ifdef VELKPP_TEST_NO_NEW_HOOK
    GTEST_SKIP() << "the allocation functions cannot be replaced under this sanitizer";
#endif
    auto cost = [](size_t length) {
        velk::Usage u("p");
        EXPECT_TRUE(u.addOptionLongOnly(std::string(length, 'x'), "x"));
        u.setSuggestions(true);
        Args argv({"p", "--" + std::string(length - 1, 'x') + "y"});
        std::string error;
        const size_t bytes = bytesAllocatedBy(
            [&] { EXPECT_FALSE(u.setArguments(argv.argc(), argv.argv(), &error)); });
        EXPECT_EQ(error.substr(error.size() - length - 5), "'--" + std::string(length, 'x') + "'?");
        return bytes;
    };
    EXPECT_LT(cost(4000), 3 * cost(2000));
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
    allocatedBytes += n;
    if (void *p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
#endif
