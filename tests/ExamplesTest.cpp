// SPDX-License-Identifier: MIT
// The examples on the class pages of the API reference: each is the code between two
// `//! [name]` markers below (Doxygen's \snippet), so what the reference shows compiles
// and gives the results checked after it.
#include <velkpp/velkpp.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(ExamplesTest, Usage) {
    const char *args[] = {"conv", "-i", "in.txt", "--mode=full", "out.txt"};
    int argc = 5;
    char **argv = const_cast<char **>(args);
    //! [Usage]
    velk::Usage usage("conv");
    usage.addUsageBegin("Converts one file.");
    // Each registration reports a refusal (a character given twice, say): check it.
    bool described = usage.addOption('h', "print help") && usage.addOptionLong('h', "help") &&
                     usage.addOption('i', "input <type>", "FILE", "", true) &&
                     usage.addOption('m', "mode, one of <values>", "MODE", "fast", false) &&
                     usage.addOptionLong('m', "mode") &&
                     usage.addOptionValueAccept('m', "fast", "quick pass") &&
                     usage.addOptionValueAccept('m', "full", "every check");
    std::string error;
    bool parsed = described && usage.setArguments(argc, argv, &error);
    // usage.getUsage() is the help text; on a refusal, error holds one line such as
    // "conv: missing required option -- 'i'".
    std::string mode = usage.getOptionValue('m', 0);   // "full"; "fast" when -m is not given
    std::string input = usage.getOptionValue('i', 0);  // "in.txt"
    std::string output = usage.getProcArg(0);          // "out.txt", the first operand
    //! [Usage]
    EXPECT_TRUE(parsed) << error;
    EXPECT_EQ(mode, "full");
    EXPECT_EQ(input, "in.txt");
    EXPECT_EQ(output, "out.txt");
    EXPECT_EQ(usage.getSummary(), "conv [-h] -i FILE [-m MODE]");
}

TEST(ExamplesTest, DisjointSet) {
    //! [DisjointSet]
    velk::DisjointSet groups(10);                    // 0 .. 9, each its own group
    groups.merge(1, 2);                              // 2: at equal depths b's root stays
    groups.merge(1, 5);                              // 2: the deeper root stays
    bool joined = groups.root(5) == groups.root(1);  // true
    size_t count = groups.getSetsCount();            // 8
    //! [DisjointSet]
    EXPECT_TRUE(joined);
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(groups.root(5), 2u);
}

TEST(ExamplesTest, MemberDisjointSet) {
    //! [MemberDisjointSet]
    velk::MemberDisjointSet groups(6);
    groups.merge(0, 3);
    groups.merge(3, 5);
    size_t size = groups.getSetSize(5);                     // 3
    std::vector<size_t> members = groups.getSetMembers(0);  // 0, 3 and 5
    //! [MemberDisjointSet]
    EXPECT_EQ(size, 3u);
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (std::vector<size_t>{0, 3, 5}));
}

TEST(ExamplesTest, RollbackDisjointSet) {
    //! [RollbackDisjointSet]
    velk::RollbackDisjointSet links(6);
    links.merge(0, 1);
    size_t mark = links.getVersion();  // 1 merge call recorded
    links.merge(1, 2);
    links.merge(4, 5);
    links.undo();          // 4 and 5 apart again
    links.rollback(mark);  // and 2 a singleton: only 0-1 stays
    //! [RollbackDisjointSet]
    EXPECT_EQ(mark, 1u);
    EXPECT_EQ(links.root(0), links.root(1));
    EXPECT_NE(links.root(1), links.root(2));
    EXPECT_NE(links.root(4), links.root(5));
    EXPECT_EQ(links.getVersion(), 1u);
}

TEST(ExamplesTest, ConcurrentDisjointSet) {
    //! [ConcurrentDisjointSet]
    velk::ConcurrentDisjointSet groups(8);
    groups.mergeAll({{7, 3}, {3, 5}, {6, 2}}, 0);  // on every hardware thread
    size_t r = groups.root(5);                     // 3: every root is its group's smallest
    bool joined = groups.connected(7, 5);          // true
    size_t count = groups.getSetsCount();          // 5: exact once mergeAll has returned
    //! [ConcurrentDisjointSet]
    EXPECT_EQ(r, 3u);
    EXPECT_TRUE(joined);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(groups.root(6), 2u);
}

TEST(ExamplesTest, WeightedDisjointSet) {
    //! [WeightedDisjointSet]
    velk::WeightedDisjointSet<long> heights(3);
    bool first = heights.merge(0, 1, 1250);   // true: height(1) - height(0) == 1250
    bool second = heights.merge(1, 2, -340);  // true
    bool third = heights.merge(0, 2, 900);    // false: the others give 910; nothing changes
    long d = heights.diff(0, 2);              // 910
    //! [WeightedDisjointSet]
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_FALSE(third);
    EXPECT_EQ(d, 910);
}

TEST(ExamplesTest, MergeableHeap) {
    //! [MergeableHeap]
    velk::MergeableHeap<double> a, b;  // max-heaps
    a.push(5.2);
    a.push(5.1);
    b.push(6.7);
    a.merge(&b);  // relinks the nodes: a holds 3, b is empty
    std::vector<double> drained;
    for (; !a.empty(); a.pop())
        drained.push_back(a.top());  // 6.7, 5.2, 5.1

    velk::MergeableHeap<double, std::greater<double>> soonest;  // a min-heap
    soonest.push(3.5);
    soonest.push(1.25);  // soonest.top() is 1.25
    //! [MergeableHeap]
    EXPECT_EQ(drained, (std::vector<double>{6.7, 5.2, 5.1}));
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(soonest.top(), 1.25);
}

TEST(ExamplesTest, MutableHeap) {
    //! [MutableHeap]
    velk::MutableHeap<double, std::greater<double>> queue;  // a min-heap
    auto far = queue.push(9.0);
    auto near = queue.push(4.0);
    queue.push(6.0);
    queue.update(far, 1.0);          // lowered where it stands: now on top
    queue.erase(near);               // removed wherever it is
    double first = queue.extract();  // 1.0, moved out
    double next = queue.top();       // 6.0
    //! [MutableHeap]
    EXPECT_EQ(first, 1.0);
    EXPECT_EQ(next, 6.0);
    EXPECT_EQ(queue.size(), 1u);
}

TEST(ExamplesTest, IndexedHeap) {
    //! [IndexedHeap]
    velk::IndexedHeap<double, std::greater<double>> queue(4);  // ids 0 .. 3, nearest on top
    queue.push(2, 7.5);
    queue.set(3, 9.0);                                 // queued, as push
    queue.set(3, 1.0);                                 // lowered where it stands: now on top
    queue.erase(2);                                    // removed by id
    size_t first = queue.topId();                      // 3
    std::pair<size_t, double> next = queue.extract();  // {3, 1.0}
    bool waiting = queue.contains(2);                  // false
    //! [IndexedHeap]
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(next, std::make_pair(size_t(3), 1.0));
    EXPECT_FALSE(waiting);
    EXPECT_EQ(queue.size(), 0u);
}

TEST(ExamplesTest, RadixHeap) {
    //! [RadixHeap]
    velk::RadixHeap<unsigned, char> queue;  // smallest key first
    queue.push(5, 'b');
    queue.push(2, 'a');
    std::pair<unsigned, char> first = queue.extract();  // {2, 'a'}
    queue.push(3, 'c');  // not below 2, the last key taken out: accepted
    bool refused = false;
    try {
        queue.push(1, 'z');  // below 2: std::invalid_argument
    } catch (const std::invalid_argument &) {
        refused = true;
    }
    char next = queue.top().second;  // 'c'
    //! [RadixHeap]
    EXPECT_EQ(first, std::make_pair(2u, 'a'));
    EXPECT_TRUE(refused);
    EXPECT_EQ(next, 'c');
    EXPECT_EQ(queue.size(), 2u);
}

TEST(ExamplesTest, KD_Tree) {
    //! [KD_Tree]
    velk::KD_Tree<std::vector<double>, double, double> kd(2);  // points with 2 coordinates
    kd.insert({1, 0}, 5);
    kd.insert({-1, 0}, 3);
    kd.insert({0, 1}, 4);
    double v = kd.query({0, 0}, 1);                       // 3: all are as near, smallest value
    std::vector<double> best = kd.rangeQuery({0, 0}, 2);  // {3, 4}
    // index 1, dist2 1, value 3; then index 2, dist2 1, value 4
    std::vector<decltype(kd)::Neighbor> near = kd.nearest({0, 0}, 2);
    auto close = kd.within({1, 0}, 4.0);  // values 5, 4, 3 at dist2 0, 2, 4: 4 itself counts
    //! [KD_Tree]
    EXPECT_EQ(v, 3);
    EXPECT_EQ(best, (std::vector<double>{3, 4}));
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0].index, 1u);
    EXPECT_EQ(near[0].dist2, 1);
    EXPECT_EQ(near[0].value, 3);
    EXPECT_EQ(near[1].index, 2u);
    EXPECT_EQ(near[1].value, 4);
    ASSERT_EQ(close.size(), 3u);
    EXPECT_EQ(close[0].value, 5);
    EXPECT_EQ(close[0].dist2, 0);
    EXPECT_EQ(close[1].value, 4);
    EXPECT_EQ(close[1].dist2, 2);
    EXPECT_EQ(close[2].value, 3);
    EXPECT_EQ(close[2].dist2, 4);
}

}  // namespace
