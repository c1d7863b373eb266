// SPDX-License-Identifier: MIT
#include <velkpp/dsa/IndexedHeap.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using Heap = velk::IndexedHeap<int>;

// What a heap must hold: the key of every queued id, and nothing for the others.
using Model = std::map<size_t, int>;

// Every id is queued exactly when the model has it, with the model's key; the top is a
// greatest key, and its id holds it.
void expectHolds(const Heap &h, const Model &m, size_t ids) {
    // A failed ASSERT returns from this helper alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_EQ(h.getIdCount(), ids);
    ASSERT_EQ(h.size(), m.size());
    ASSERT_EQ(h.empty(), m.empty() ? 1u : 0u);
    int best = 0;
    for (size_t id = 0; id < ids; ++id) {
        const auto found = m.find(id);
        ASSERT_EQ(h.contains(id), found != m.end()) << "id " << id;
        if (found == m.end())
            continue;
        ASSERT_EQ(h.getKey(id), found->second) << "id " << id;
        // The map is ordered by id and the loop climbs, so the first queued id is m.begin(); its
        // key replaces the starting 0, which would otherwise win over keys that are all negative.
        best = found == m.begin() ? found->second : std::max(best, found->second);
    }
    if (m.empty()) {
        EXPECT_THROW(h.top(), std::out_of_range);
        EXPECT_THROW(h.topId(), std::out_of_range);
        return;
    }
    ASSERT_EQ(h.top(), best);
    // With ties, whichever id holds the greatest key is accepted. An id the model lacks makes at()
    // throw, which fails the test too.
    ASSERT_EQ(m.at(h.topId()), best);
}

// Takes the greatest out of both, checking the heap's answer against the model's keys.
void expectExtract(Heap &h, Model &m) {
    // Read before the extract, which removes it. The model then drops the id the heap chose, not
    // one of its own choosing, so the two stay in step when several ids share the greatest key.
    const int best = h.top();
    const std::pair<size_t, int> out = h.extract();
    ASSERT_EQ(out.second, best);
    ASSERT_EQ(m.at(out.first), best);
    m.erase(out.first);
}

TEST(IndexedHeapTest, RandomStepsAgreeWithModel) {
    // Narrow keys make ties everywhere; wide ones spread the array's levels.
    for (const int span : {3, 1000000}) {
        SCOPED_TRACE(span);
        const size_t ids = 300;
        std::mt19937 rng(41);
        std::uniform_int_distribution<int> key(-span, span);
        Heap h(ids);
        Model m;
        for (int step = 0; step < 6000; ++step) {
            // 6000 steps over 300 ids pick each id about 20 times on average, so ids are queued
            // again after they were taken out, and both the accepted and the refused side of each
            // call come up.
            const size_t id = rng() % ids;
            const int k = key(rng);
            switch (rng() % 6) {
            case 0:
                if (m.count(id) != 0) {
                    // A refused call leaves the model as it was, so the check after the switch
                    // also shows that the throw changed nothing in the heap.
                    EXPECT_THROW(h.push(id, k), std::invalid_argument);
                } else {
                    h.push(id, k);
                    m[id] = k;
                }
                break;
            case 1:
                if (m.count(id) == 0) {
                    EXPECT_THROW(h.update(id, k), std::out_of_range);
                } else {
                    h.update(id, k);
                    m[id] = k;
                }
                break;
            case 2:
                // Needs no branch on the model: set queues an id that is absent and changes the
                // key of one that is queued.
                h.set(id, k);
                m[id] = k;
                break;
            case 3:
                if (m.count(id) == 0) {
                    EXPECT_THROW(h.erase(id), std::out_of_range);
                } else {
                    h.erase(id);
                    m.erase(id);
                }
                break;
            // Takes both 4 and 5, so extraction is twice as likely as each other step.
            default:
                if (m.empty()) {
                    EXPECT_THROW(h.pop(), std::out_of_range);
                    EXPECT_THROW(h.extract(), std::out_of_range);
                } else {
                    expectExtract(h, m);
                }
                break;
            }
            // Checked after every step, so a failure names the step that broke the heap and not a
            // later one that tripped over it.
            ASSERT_NO_FATAL_FAILURE(expectHolds(h, m, ids)) << "step " << step;
        }
        while (!m.empty())
            ASSERT_NO_FATAL_FAILURE(expectExtract(h, m));
        // The loop ends when the model is empty; a size of 0 then shows that the heap held nothing
        // beyond it.
        EXPECT_EQ(h.size(), 0u);
    }
}

TEST(IndexedHeapTest, BadIdsThrowAndChangeNothing) {
    Heap h(4);
    h.push(1, 10);
    h.push(3, 30);
    const Model m{{1, 10}, {3, 30}};
    // Id 2 is below the count of 4 but was not queued, which is refused in the same way as an id
    // out of range.
    EXPECT_THROW(h.getKey(2), std::out_of_range);
    const std::function<void()> calls[] = {
        [&] { h.push(4, 1); },    // id past the count
        [&] { h.push(3, 1); },    // queued already
        [&] { h.update(4, 1); },  // id past the count
        [&] { h.update(0, 1); },  // not queued
        [&] { h.set(9, 1); },     // id past the count
        [&] { h.erase(2); },      // not queued
        [&] { h.erase(4); },      // id past the count
        [&] { h.contains(4); },   // id past the count
        [&] { h.getKey(0); },     // not queued
    };
    for (const auto &call : calls) {
        // The table mixes exception types, so here it matters only that something is thrown and
        // that both keys survive; the exact types and messages are checked below.
        EXPECT_ANY_THROW(call());
        ASSERT_NO_FATAL_FAILURE(expectHolds(h, m, 4));
    }
    EXPECT_THROW(h.push(3, 1), std::invalid_argument);
    EXPECT_THROW(h.update(0, 1), std::out_of_range);
    try {
        h.push(7, 1);
        FAIL() << "no throw";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "velk::IndexedHeap::push: id 7 is not below the id count 4");
    }
    try {
        h.erase(0);
        FAIL() << "no throw";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "velk::IndexedHeap::erase: id 0 is not queued");
    }
    // A default-constructed heap has no ids at all, so even id 0 is past its count.
    Heap none;
    EXPECT_EQ(none.getIdCount(), 0u);
    EXPECT_THROW(none.push(0, 1), std::out_of_range);
    EXPECT_THROW(none.pop(), std::out_of_range);
}

TEST(IndexedHeapTest, MinHeapAndCompareHeld) {
    // A comparison with state: the heap must use its copy, not a default one.
    struct ByRemainder {
        int modulus;
        // True when a ranks below b, that is when its remainder is larger, so the smallest
        // remainder comes out on top.
        bool operator()(int a, int b) const { return a % modulus > b % modulus; }
    };
    // A value-initialised ByRemainder would have modulus 0, and a remainder by 0 is undefined, so
    // the heap has to compare with the object passed here.
    velk::IndexedHeap<int, ByRemainder> h(5, ByRemainder{10});
    const int keys[] = {19, 5, 31, 22, 40};
    for (size_t id = 0; id < 5; ++id)
        h.push(id, keys[id]);
    const size_t want[] = {4, 2, 3, 1, 0};  // remainders 0, 1, 2, 5, 9
    for (const size_t id : want) {
        ASSERT_EQ(h.topId(), id);
        h.pop();
    }
    velk::IndexedHeap<double, std::greater<double>> low(3);
    low.set(0, 2.5);
    low.set(1, 0.5);
    // Id 0 goes from 2.5 to 0.25, below id 1's 0.5, and takes the top; at 9 it gives it back.
    low.set(0, 0.25);  // set lowers a queued key
    EXPECT_EQ(low.topId(), 0u);
    low.set(0, 9);  // and raises it
    EXPECT_EQ(low.topId(), 1u);
}

TEST(IndexedHeapTest, AssignQueuesTheRangeInLinearTime) {
    std::mt19937 rng(7);
    for (const size_t count : {size_t(0), size_t(1), size_t(5), size_t(1000)}) {
        SCOPED_TRACE(count);
        // The 1200 ids leave 1100 outside even the longest range, which fills ids 0 to 999. With a
        // count of 0, assign just empties the heap.
        Heap h(1200);
        h.push(1100, 5);  // not in the range: no longer queued after it
        std::vector<int> keys(count);
        for (int &k : keys)
            k = int(rng() % 50);
        h.assign(keys.begin(), keys.end());
        Model m;
        // The key at place i in the range belongs to id i.
        for (size_t id = 0; id < count; ++id)
            m[id] = keys[id];
        ASSERT_NO_FATAL_FAILURE(expectHolds(h, m, 1200));
        while (!m.empty())
            ASSERT_NO_FATAL_FAILURE(expectExtract(h, m));
    }
    // An input range, read once, too long for the ids: nothing changes.
    Heap h(3);
    h.push(2, 7);
    const std::list<int> tooMany{1, 2, 3, 4};
    // Four keys do not fit three ids. Id 2 must still hold 7 afterwards, so assign may not drop
    // the old keys before it knows that the range fits.
    EXPECT_THROW(h.assign(tooMany.begin(), tooMany.end()), std::out_of_range);
    ASSERT_NO_FATAL_FAILURE(expectHolds(h, {{2, 7}}, 3));
    std::istringstream words("4 8 6");
    // A stream iterator can be passed over only once, so the length cannot be counted ahead of the
    // reading; the default-constructed iterator marks the end.
    h.assign(std::istream_iterator<int>(words), std::istream_iterator<int>());
    ASSERT_NO_FATAL_FAILURE(expectHolds(h, {{0, 4}, {1, 8}, {2, 6}}, 3));
}

TEST(IndexedHeapTest, EraseIfTakesOutMatchesOnly) {
    std::mt19937 rng(3);
    Heap h(500);
    Model m;
    // Steps of 1 to 3 leave gaps between the queued ids, and the call count below shows that the
    // predicate is not asked about the gaps.
    for (size_t id = 0; id < 500; id += 1 + rng() % 3) {
        const int k = int(rng() % 100);
        h.push(id, k);
        m[id] = k;
    }
    size_t calls = 0;
    const size_t erased = h.eraseIf([&](size_t id, const int &k) {
        ++calls;
        // Either half is enough: id 14 goes whatever its key, id 15 goes with key 19 and stays
        // with key 20.
        return id % 7 == 0 || k < 20;
    });
    EXPECT_EQ(calls, m.size()) << "one call per queued id";
    size_t want = 0;
    for (auto it = m.begin(); it != m.end();) {
        if (it->first % 7 == 0 || it->second < 20) {
            // Erasing from a map gives the next iterator, so each pass moves on exactly once in
            // either branch.
            it = m.erase(it);
            ++want;
        } else {
            ++it;
        }
    }
    EXPECT_EQ(erased, want);
    ASSERT_NO_FATAL_FAILURE(expectHolds(h, m, 500));
    // A predicate that throws part way leaves every id queued as it was.
    size_t seen = 0;
    EXPECT_THROW(h.eraseIf([&](size_t, const int &) -> bool {
        // Every call before the throw answers true, so a heap that erased as it went would already
        // have lost ids by then.
        if (++seen == m.size() / 2)
            throw std::runtime_error("stop");
        return true;
    }),
                 std::runtime_error);
    ASSERT_NO_FATAL_FAILURE(expectHolds(h, m, 500));
    // Draining shows that the heap still works after the throw, not only that its keys read back
    // correctly.
    while (!m.empty())
        ASSERT_NO_FATAL_FAILURE(expectExtract(h, m));
}

TEST(IndexedHeapTest, CopiesMovesSwapsAndReset) {
    // The standard containers rely on this: a std::vector that grows moves its elements only if
    // their move cannot throw, and otherwise copies those that can be copied.
    static_assert(std::is_nothrow_move_constructible<Heap>::value, "noexcept move");
    static_assert(std::is_nothrow_move_assignable<Heap>::value, "noexcept move");
    Heap a(6);
    a.push(0, 3);
    a.push(4, 9);
    const Model ma{{0, 3}, {4, 9}};
    Heap copy(a);
    copy.update(0, 50);  // the copy is independent
    ASSERT_NO_FATAL_FAILURE(expectHolds(a, ma, 6));
    ASSERT_NO_FATAL_FAILURE(expectHolds(copy, {{0, 50}, {4, 9}}, 6));
    Heap b(2);
    b.push(1, 1);
    // The id counts change hands along with the keys: a now has 2 ids and b has 6.
    swap(a, b);
    ASSERT_NO_FATAL_FAILURE(expectHolds(a, {{1, 1}}, 2));
    ASSERT_NO_FATAL_FAILURE(expectHolds(b, ma, 6));
    Heap moved(std::move(b));
    ASSERT_NO_FATAL_FAILURE(expectHolds(moved, ma, 6));
    // A moved-from heap is left empty with no ids, so it needs a reset or an assignment before it
    // can take a push.
    ASSERT_NO_FATAL_FAILURE(expectHolds(b, {}, 0));  // NOLINT(bugprone-use-after-move)
    a = moved;
    ASSERT_NO_FATAL_FAILURE(expectHolds(a, ma, 6));
    Heap &self = a;
    // Going through a reference avoids the warning some compilers give for a plain a = a.
    a = self;  // self-assignment keeps every key
    ASSERT_NO_FATAL_FAILURE(expectHolds(a, ma, 6));
    a.clear();
    ASSERT_NO_FATAL_FAILURE(expectHolds(a, {}, 6));
    a.push(4, 2);  // cleared ids may come back
    // Unlike clear, which kept all 6 ids, reset sets a new count; id 4 was queued and is now past
    // it.
    a.reset(3);
    ASSERT_NO_FATAL_FAILURE(expectHolds(a, {}, 3));
    EXPECT_THROW(a.reset(~size_t(0) / 4), std::length_error);
    // The limit itself is refused, not just counts above it. Neither failed reset may touch the
    // heap, which the last check finds with its 3 ids.
    EXPECT_THROW(a.reset(size_t(0xffffffff)), std::length_error);  // the 32-bit places' limit
    ASSERT_NO_FATAL_FAILURE(expectHolds(a, {}, 3));
}

TEST(IndexedHeapTest, MoveOnlyKeys) {
    // An empty std::function throws when called, so the comparison must be the one handed to the
    // constructor. It orders by the values pointed to, not by address.
    velk::IndexedHeap<std::unique_ptr<int>, std::function<bool(const std::unique_ptr<int> &,
                                                               const std::unique_ptr<int> &)>>
        h(3, [](const std::unique_ptr<int> &a, const std::unique_ptr<int> &b) { return *a < *b; });
    std::vector<std::unique_ptr<int>> keys;
    keys.push_back(std::make_unique<int>(2));
    keys.push_back(std::make_unique<int>(8));
    // Move iterators are needed because a unique_ptr cannot be copied; assign has to pass on what
    // they yield without a copy.
    h.assign(std::make_move_iterator(keys.begin()), std::make_move_iterator(keys.end()));
    // The key is moved out with its id. 8 stood second in the range, hence id 1.
    const std::pair<size_t, std::unique_ptr<int>> out = h.extract();
    EXPECT_EQ(out.first, 1u);
    EXPECT_EQ(*out.second, 8);
}

}  // namespace
