// SPDX-License-Identifier: MIT
// The k-d tree's erase bookkeeping is bounded by the points held, not by the span of their
// indices: a loaded save that claims 2^32 inserts and holds three points makes no large
// allocation. A program of its own, since it counts every allocation through a replaced
// operator new.
#include <velkpp/dsa/KD_Tree.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

size_t largest = 0;  // the largest allocation since the last reset

}  // namespace

// ThreadSanitizer's runtime defines the allocation functions itself, so under it they are not
// replaced and the test that needs them is skipped.
#if defined(__SANITIZE_THREAD__)
#define VELKPP_TEST_NO_NEW_HOOK 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELKPP_TEST_NO_NEW_HOOK 1
#endif
#endif

#ifndef VELKPP_TEST_NO_NEW_HOOK
// GCC takes the free of what a replaced operator new allocated for a mismatch once both are
// inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void *operator new(size_t n) {
    largest = n > largest ? n : largest;
    if (void *p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
#endif

namespace {

using Tree = velk::KD_Tree<std::vector<double>, double, double>;

// A signed save of 2-D points (x, 0) with value x, one leaf in one tree, the indices and the
// count of inserts given.
std::string forgeSave(const std::vector<std::uint32_t> &indices, std::uint64_t inserted) {
    std::string b("\x89KDT\r\n\x1a\n", 8);
    auto put = [&](const auto &x) { b.append(reinterpret_cast<const char *>(&x), sizeof x); };
    put(std::uint32_t{1});
    put(std::uint32_t{0x01020304});
    b.append("\x08"
             "f"
             "\x08"
             "f"
             "\0\0\0\0",
             8);
    const std::uint64_t n = indices.size();
    const std::uint64_t counts[6] = {2, inserted, n, n, 1, 1};
    put(counts);
    for (std::uint64_t i = 0; i < n; ++i)  // a leaf's points, stored by dimension
        put(static_cast<double>(i));
    for (std::uint64_t i = 0; i < n; ++i)
        put(0.0);
    for (std::uint64_t i = 0; i < n; ++i)
        put(static_cast<double>(i));
    for (std::uint32_t i : indices)
        put(i);
    put(0.0);  // the leaf: low, high, right 0, first position 0, end n
    put(0.0);
    put(std::uint32_t{0});
    put(std::uint32_t{0});
    put(n);
    put(std::uint64_t{0});  // the tree: first position 0, root 0
    put(std::uint64_t{0});
    velk::detail::KdChecksum sum;
    sum.add(b.data(), b.size());
    put(sum.value());
    return b;
}

TEST(KD_TreeEraseMemoryTest, EraseAfterAForgedInsertCountTakesLittleMemory) {
#ifdef VELKPP_TEST_NO_NEW_HOOK
    GTEST_SKIP() << "the allocation functions cannot be replaced under this sanitizer";
#endif
    const std::uint32_t last = 0xFFFFFFFFu;
    const std::string bytes = forgeSave({0, 1, last}, std::uint64_t{1} << 32);
    EXPECT_EQ(bytes.size(), 212u);
    std::istringstream in(bytes);
    Tree kd = Tree::load(in);
    ASSERT_EQ(kd.size(), 3u);
    largest = 0;
    EXPECT_TRUE(kd.erase(0));
    EXPECT_LT(largest, size_t{1} << 12) << "the first erase took " << largest << " bytes at once";
    EXPECT_FALSE(kd.erase(0));
    EXPECT_FALSE(kd.erase(5));
    EXPECT_TRUE(kd.erase(last));
    EXPECT_EQ(kd.nearest({0.9, 0}, 3).size(), 1u);
    EXPECT_EQ(kd.nearest({0.9, 0}, 3)[0].index, 1u);
    EXPECT_TRUE(kd.erase(1));
    EXPECT_EQ(kd.size(), 0u);
}

// Where the indices are dense the table is one entry per index: the same answers either
// way, checked on a tree with a wide span after erases (sparse) and a narrow one (dense).
TEST(KD_TreeEraseMemoryTest, SparseAndDenseTablesAgree) {
    for (std::uint64_t inserted : {std::uint64_t{20}, std::uint64_t{1} << 20}) {
        std::vector<std::uint32_t> indices;  // 20 points: no leaf holds more than 24
        for (std::uint32_t i = 0; i < 20; ++i)
            indices.push_back(i * static_cast<std::uint32_t>(inserted / 20));
        std::istringstream in(forgeSave(indices, inserted));
        Tree kd = Tree::load(in);
        for (size_t i = 0; i < indices.size(); i += 3)
            EXPECT_TRUE(kd.erase(indices[i])) << inserted << " " << i;
        for (size_t i = 0; i < indices.size(); ++i)
            EXPECT_EQ(kd.erase(indices[i]), i % 3 != 0) << inserted << " " << i;
        EXPECT_EQ(kd.size(), 0u);
        kd.insert({1, 1}, 2);
        EXPECT_TRUE(kd.erase(inserted));
    }
}

}  // namespace
