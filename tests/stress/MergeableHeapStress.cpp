// SPDX-License-Identifier: MIT
#include <velkpp/dsa/MergeableHeap.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Ascending pushes build a left chain as long as the heap: copying, clearing and
// destroying it must not recurse once per level.
TEST(MergeableHeapStress, TenMillionAscendingCopiedAndReleased) {
    const size_t count = 10000000;
    auto heap = std::make_unique<velk::MergeableHeap<double>>();
    for (size_t i = 1; i <= count; ++i)
        heap->push(double(i));
    ASSERT_EQ(heap->size(), count);

    auto copy = std::make_unique<velk::MergeableHeap<double>>(*heap);
    ASSERT_EQ(copy->size(), count);
    heap.reset();  // the copy owns its own nodes
    for (size_t want = count; want > count - 3; --want) {
        ASSERT_EQ(copy->top(), double(want));
        copy->pop();
    }
    velk::MergeableHeap<double> assigned;
    assigned = *copy;
    EXPECT_EQ(assigned.size(), count - 3);
    // Moves hand the whole chain over: the source ends empty, nothing is copied.
    velk::MergeableHeap<double> moved(std::move(assigned));
    EXPECT_EQ(assigned.size(), 0u);
    assigned = std::move(moved);
    assigned.moveTo(&moved);
    EXPECT_EQ(assigned.size(), 0u);
    ASSERT_EQ(moved.size(), count - 3);
    EXPECT_EQ(moved.top(), double(count - 3));
    moved.moveTo(&assigned);
    copy->clear();
    EXPECT_EQ(copy->size(), 0u);
    copy->push(1.0);
    EXPECT_EQ(copy->top(), 1.0);
    copy.reset();
    assigned.clear();
    EXPECT_EQ(assigned.empty(), 1u);
}

}  // namespace
