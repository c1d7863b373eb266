// SPDX-License-Identifier: MIT
#include <velkpp/dsa/RollbackDisjointSet.hpp>

#include "RollbackDisjointSetModel.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Drives velk::RollbackDisjointSet through hand-picked merges, refused calls and long random runs,
// the last against RollbackModel. This helper compares the two in full: version, number of sets,
// and the root and set size of each element. The model starts with one snapshot and adds one per
// merge, so the version is one less than their number. An undo drops the last snapshot and a
// rollback cuts the list, so both sides must be changed in step before they are compared.
void expectSame(const velk::RollbackDisjointSet &d, const RollbackModel &m) {
    ASSERT_EQ(d.getVersion(), m.snapshots.size() - 1);
    ASSERT_EQ(d.getSetsCount(), m.groups());
    for (size_t i = 0; i < d.size(); ++i) {
        ASSERT_EQ(d.root(i), m.now().label[i]) << i;
        ASSERT_EQ(d.getSetSize(i), m.now().size[m.now().label[i]]) << i;
    }
}

TEST(RollbackDisjointSetTest, SizesDecideAndEveryCallIsRecorded) {
    velk::RollbackDisjointSet d(6);
    EXPECT_EQ(d.merge(0, 1), 1u);  // equal sizes: b's root stays
    EXPECT_EQ(d.merge(1, 2), 1u);  // the larger group's root stays, whichever side
    EXPECT_EQ(d.merge(0, 0), 1u);  // joined already, and recorded all the same
    EXPECT_EQ(d.getVersion(), 3u);
    EXPECT_EQ(d.getSetSize(2), 3u);
    d.undo();  // the call that joined nothing
    EXPECT_EQ(d.getSetSize(2), 3u);
    // This takes back merge(1, 2): 2 is alone again while 0 and 1 stay joined, so 6 elements make
    // 5 sets.
    d.undo();
    EXPECT_EQ(d.root(2), 2u);
    EXPECT_EQ(d.getSetSize(0), 2u);
    EXPECT_EQ(d.getSetsCount(), 5u);
    d.rollback(0);
    EXPECT_EQ(d.getVersion(), 0u);
    EXPECT_EQ(d.root(0), 0u);
    EXPECT_EQ(d.getSetsCount(), 6u);
}

TEST(RollbackDisjointSetTest, RefusalsChangeNothing) {
    velk::RollbackDisjointSet d(3);
    d.merge(0, 1);
    try {
        d.undo();
        // The first undo used up the only merge, so this one has nothing to take back and must
        // throw.
        d.undo();
        FAIL() << "no throw";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "velk::RollbackDisjointSet::undo: no merge is recorded");
    }
    // One merge makes the current version 1, and 2 the lowest version that rollback must refuse.
    d.merge(0, 1);
    try {
        d.rollback(2);
        FAIL() << "no throw";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(),
                     "velk::RollbackDisjointSet::rollback: version 2 is above the current 1");
    }
    EXPECT_THROW(d.merge(0, 3), std::out_of_range);
    EXPECT_THROW(d.merge(size_t(-1), 0), std::out_of_range);
    EXPECT_THROW((void)d.root(3), std::out_of_range);
    EXPECT_THROW((void)d.getSetSize(3), std::out_of_range);
    EXPECT_EQ(d.getVersion(), 1u);  // refused calls are not recorded
    EXPECT_EQ(d.root(0), 1u);
    velk::RollbackDisjointSet none(0);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_THROW(none.undo(), std::logic_error);
    none.rollback(0);
}

// Random merges, undos and rollbacks to random versions, against snapshots.
TEST(RollbackDisjointSetTest, MatchesSnapshotModel) {
    std::mt19937_64 rng(99);
    for (size_t n : {1u, 2u, 9u, 64u}) {
        SCOPED_TRACE(n);
        velk::RollbackDisjointSet d(n);
        RollbackModel m(n);
        for (int step = 0; step < 3000; ++step) {
            const size_t op = rng() % 10;
            if (op < 6) {
                const size_t a = rng() % n, b = rng() % n;
                ASSERT_EQ(d.merge(a, b), m.merge(a, b)) << "step " << step;
            } else if (op < 8 && d.getVersion() > 0) {
                d.undo();
                m.snapshots.pop_back();
            } else if (op == 8) {
                // v runs from 0 to the current version, so a rollback that changes nothing is
                // drawn too.
                const size_t v = rng() % (d.getVersion() + 1);
                d.rollback(v);
                // Snapshot v is the state after v merges, so v + 1 of them stay.
                m.snapshots.resize(v + 1);
            } else {
                // An op of 6 or 7 also lands here when there is no merge to undo.
                expectSame(d, m);
            }
        }
        expectSame(d, m);
    }
}

}  // namespace
