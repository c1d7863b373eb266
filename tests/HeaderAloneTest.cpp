// SPDX-License-Identifier: MIT
// A program that includes one declarations header alone (VELKPP_HEADER_ALONE, a path under
// velkpp/) and calls into its component: it links only when the header brings in its
// definitions. tests/CMakeLists.txt builds it once per .h, defining VELKPP_ALONE_<NAME> for
// the header's part below; a header with no part here fails its test.
#include VELKPP_HEADER_ALONE

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Two levels are needed because # turns its operand into text unexpanded: the outer macro expands
// VELKPP_HEADER_ALONE first, so the message in NoPartWritten shows the header's path and not the
// macro's name.
#define VELKPP_STRINGIFY(x) #x
#define VELKPP_STRING(x) VELKPP_STRINGIFY(x)

#ifdef VELKPP_ALONE_UTILITY
#define VELKPP_ALONE_WRITTEN
TEST(HeaderAloneTest, Utility) {
    std::string text = velk::stringPrintf("%d-%s", 4, "ab");
    // The append changes text in place, from "4-ab" to "4-abc". The replace calls leave it alone:
    // the second one still finds "ab" after the first gave back "4-xc".
    velk::stringAppendf(text, "%c", 'c');
    EXPECT_EQ(velk::stringReplace(text, "ab", "x"), "4-xc");
    EXPECT_EQ(velk::stringReplaceAll(text, {{"4", "5"}}), "5-abc");
}
#endif

#ifdef VELKPP_ALONE_USAGE
#define VELKPP_ALONE_WRITTEN
TEST(HeaderAloneTest, Usage) {
    velk::Usage usage("tool");
    ASSERT_TRUE(usage.addOption('v', "verbose"));
    // Writable arrays, since argv holds char * and a string literal does not convert to that.
    char tool[] = "tool", verbose[] = "-v";
    char *argv[] = {tool, verbose};
    std::string error;
    ASSERT_TRUE(usage.setArguments(2, argv, &error)) << error;
    EXPECT_TRUE(usage.hasOptionSetup('v'));
    EXPECT_NE(usage.getUsage().find("-v"), std::string::npos);
}
#endif

#ifdef VELKPP_ALONE_DISJOINTSET
#define VELKPP_ALONE_WRITTEN
TEST(HeaderAloneTest, DisjointSet) {
    velk::DisjointSet groups(3);
    groups.merge(0, 2);
    EXPECT_EQ(groups.root(0), groups.root(2));
    velk::MemberDisjointSet members(3);
    members.merge(1, 2);
    EXPECT_EQ(members.getSetSize(2), 2u);
}
#endif

#ifdef VELKPP_ALONE_ROLLBACKDISJOINTSET
#define VELKPP_ALONE_WRITTEN
TEST(HeaderAloneTest, RollbackDisjointSet) {
    velk::RollbackDisjointSet sets(3);
    sets.merge(0, 1);
    // Takes back the one merge, so the three elements are singletons again.
    sets.undo();
    EXPECT_EQ(sets.getSetsCount(), 3u);
}
#endif

#ifdef VELKPP_ALONE_WEIGHTEDDISJOINTSET
#define VELKPP_ALONE_WRITTEN
TEST(HeaderAloneTest, WeightedDisjointSet) {
    velk::WeightedDisjointSet<long> sets(3);
    // Records that 1 lies 5 above 0, which diff(0, 1) then reads back with the same sign.
    ASSERT_TRUE(sets.merge(0, 1, 5));
    EXPECT_EQ(sets.diff(0, 1), 5);
}
#endif

#ifdef VELKPP_ALONE_CONCURRENTDISJOINTSET
#define VELKPP_ALONE_WRITTEN
TEST(HeaderAloneTest, ConcurrentDisjointSet) {
    velk::ConcurrentDisjointSet sets(4);
    sets.merge(0, 1);
    // No pair names 0 and 2 together: {1, 3} links the earlier 0-1 to 2-3, which leaves one set of
    // four.
    sets.mergeAll({{2, 3}, {1, 3}}, 2);
    EXPECT_TRUE(sets.connected(0, 2));
    EXPECT_EQ(sets.getSetsCount(), 1u);
}
#endif

#ifdef VELKPP_ALONE_HEAPS
#define VELKPP_ALONE_WRITTEN
TEST(HeaderAloneTest, MergeableHeap) {
    velk::MergeableHeap<int> heap, other;
    heap.push(1);
    other.push(3);
    // The 3 was pushed into other, so the extract below gives it only if the merge brought it
    // over.
    heap.merge(&other);
    EXPECT_EQ(heap.extract(), 3);
}
#endif

#ifdef VELKPP_ALONE_MUTABLEHEAP
#define VELKPP_ALONE_WRITTEN
TEST(HeaderAloneTest, MutableHeap) {
    velk::MutableHeap<int> heap;
    const velk::MutableHeap<int>::Handle low = heap.push(1);
    heap.push(2);
    // The handle from the first push still names its element after the second one; the key goes
    // from 1 to 4, past the 2.
    heap.update(low, 4);
    EXPECT_EQ(heap.extract(), 4);
}
#endif

#ifdef VELKPP_ALONE_INDEXEDHEAP
#define VELKPP_ALONE_WRITTEN
TEST(HeaderAloneTest, IndexedHeap) {
    velk::IndexedHeap<int> heap(3);
    heap.push(0, 1);
    heap.push(2, 2);
    // Raises id 0 from 1 to 5, above id 2's key of 2, so the top changes without a push.
    heap.update(0, 5);
    EXPECT_EQ(heap.topId(), 0u);
    EXPECT_EQ(heap.extract().second, 5);
}
#endif

#ifdef VELKPP_ALONE_RADIXHEAP
#define VELKPP_ALONE_WRITTEN
TEST(HeaderAloneTest, RadixHeap) {
    velk::RadixHeap<unsigned, char> heap;
    heap.push(7, 'b');
    // A key below 7 is accepted here because nothing has been extracted yet; the lower bound is
    // the last key taken out.
    heap.push(3, 'a');
    EXPECT_EQ(heap.extract().second, 'a');
    EXPECT_EQ(heap.top().first, 7u);
}
#endif

#ifdef VELKPP_ALONE_STABLEHEAP
#define VELKPP_ALONE_WRITTEN
TEST(HeaderAloneTest, StableHeap) {
    velk::StableMutableHeap<int> mut;
    velk::StableMergeableHeap<int> mer;
    mut.update(mut.push(1), 4);
    mer.push(2);
    EXPECT_EQ(mut.extract(), 4);
    EXPECT_EQ(mer.extract(), 2);
}
#endif

#ifdef VELKPP_ALONE_KD_TREE
#define VELKPP_ALONE_WRITTEN
TEST(HeaderAloneTest, KD_Tree) {
    velk::KD_Tree<std::vector<double>, double, int> tree(2);
    tree.insert({0, 0}, 1);
    tree.insert({5, 5}, 2);
    // From (4, 4) the squared distance is 2 to (5, 5) and 32 to (0, 0), so the one nearest point
    // gives value 2.
    EXPECT_EQ(tree.query({4, 4}, 1), 2);
}
#endif

#ifndef VELKPP_ALONE_WRITTEN
// A new part must define VELKPP_ALONE_WRITTEN as those above do, or this test is compiled beside
// it and fails.
TEST(HeaderAloneTest, NoPartWritten) {
    FAIL() << VELKPP_STRING(VELKPP_HEADER_ALONE)
           << " has no part in tests/HeaderAloneTest.cpp: write one that calls into it";
}
#endif
