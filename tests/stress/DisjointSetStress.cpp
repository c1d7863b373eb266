// SPDX-License-Identifier: MIT
#include <velkpp/dsa/DisjointSet.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>

namespace {

constexpr size_t kCount = 10000000;

// Every element must name the same root; a sweep that walks deep paths recursively
// would overflow the stack here.
void expectOneGroup(const velk::DisjointSet &ds, size_t want) {
    size_t wrong = 0;
    for (size_t i = 0; i < ds.size(); ++i)
        wrong += ds.root(i) != want;
    EXPECT_EQ(wrong, 0u);
}

// A chain merge(i, i+1) in both argument orders: union by depth keeps the trees
// shallow whichever side the new element comes from.
TEST(DisjointSetStress, TenMillionMergedAsAChain) {
    velk::DisjointSet forward(kCount);
    size_t root = 0;
    for (size_t i = 0; i + 1 < kCount; ++i)
        root = forward.merge(i, i + 1);
    EXPECT_EQ(root, 1u);  // 1 won the first merge, then outweighs each singleton
    EXPECT_EQ(forward.root(0), root);
    EXPECT_EQ(forward.root(kCount - 1), root);
    EXPECT_EQ(forward.getSetsCount(), 1u);

    velk::DisjointSet backward(kCount);
    for (size_t i = kCount - 1; i > 0; --i)
        root = backward.merge(i, i - 1);
    EXPECT_EQ(root, kCount - 2);
    EXPECT_EQ(backward.root(0), root);
    expectOneGroup(backward, root);

    const velk::DisjointSet copy(forward);
    forward.reset(1);
    expectOneGroup(copy, 1);

    // A move hands the arrays over: the source is empty, the target answers alone.
    velk::DisjointSet moved(std::move(backward));
    EXPECT_EQ(backward.size(), 0u);  // NOLINT(bugprone-use-after-move)
    expectOneGroup(moved, root);
    forward = std::move(moved);
    EXPECT_EQ(moved.size(), 0u);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(forward.getSetsCount(), 1u);
}

// Pairwise merges of equal depth double the group each round: the deepest tree union by
// depth can make, about log2(n) levels, reached from every leaf without compression.
TEST(DisjointSetStress, TenMillionMergedByDoubling) {
    velk::DisjointSet ds(kCount);
    size_t root = 0;
    for (size_t step = 1; step < kCount; step *= 2)
        for (size_t i = 0; i + step < kCount; i += 2 * step)
            root = ds.merge(i, i + step);
    EXPECT_EQ(ds.getSetsCount(), 1u);
    expectOneGroup(ds, root);
}

}  // namespace
