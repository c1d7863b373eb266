#include <velkpp/dsa/MergeableHeap.hpp>

#include <gtest/gtest.h>

#include <memory>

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
    copy->clear();
    EXPECT_EQ(copy->size(), 0u);
    copy->push(1.0);
    EXPECT_EQ(copy->top(), 1.0);
    copy.reset();
    assigned.clear();
    EXPECT_EQ(assigned.empty(), 1u);
}

}  // namespace
