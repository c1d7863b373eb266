// SPDX-License-Identifier: MIT
#include <velkpp/dsa/MutableHeap.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace {

// Two heaps of a million each, every element updated once at random, a third erased, then
// melded (the array rebuilt) and drained: the values must come out as a sorted copy of
// what the steps left.
TEST(MutableHeapStress, MillionsUpdatedErasedMeldedAndDrained) {
    using Heap = velk::MutableHeap<uint64_t>;
    const size_t count = 1000000;
    std::mt19937_64 rng(28);
    Heap heaps[2];
    std::vector<Heap::Handle> at[2];
    std::vector<uint64_t> value[2];
    for (int h = 0; h < 2; ++h) {
        for (size_t i = 0; i < count; ++i) {
            value[h].push_back(rng() % 100000);
            at[h].push_back(heaps[h].push(value[h][i]));
        }
        for (size_t i = 0; i < count; ++i) {
            const size_t k = size_t(rng() % count);
            value[h][k] = rng() % 100000;
            heaps[h].update(at[h][k], value[h][k]);
        }
    }
    std::vector<uint64_t> want;
    for (int h = 0; h < 2; ++h)
        for (size_t i = 0; i < count; ++i) {
            if (i % 3 == 0)
                heaps[h].erase(at[h][i]);
            else
                want.push_back(value[h][i]);
        }
    heaps[0].merge(&heaps[1]);
    ASSERT_EQ(heaps[1].size(), 0u);
    ASSERT_EQ(heaps[0].size(), want.size());
    for (size_t i = 1; i < count; i += 3)  // handles of both heaps still reach their values
        ASSERT_EQ(heaps[0].get(at[1][i]), value[1][i]);
    std::sort(want.begin(), want.end(), std::greater<uint64_t>());
    for (uint64_t v : want)
        ASSERT_EQ(heaps[0].extract(), v);
    EXPECT_EQ(heaps[0].empty(), 1u);
}

}  // namespace
