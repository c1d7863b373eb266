// SPDX-License-Identifier: MIT
#include <velkpp/dsa/StableHeap.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// Ordered by key alone: id tells equal keys apart, so the tie order shows.
struct Item {
    int key;
    int id;
};
// Equal keys compare false both ways, so the order among them has to come from the heap itself.
// greater swaps the operands instead of negating the result: a negated comparison would be true
// for equal keys and no longer a strict ordering.
struct ByKey {
    bool greater = false;  // true: the smallest key on top
    bool operator()(const Item &a, const Item &b) const {
        return greater ? b.key < a.key : a.key < b.key;
    }
};

// The model: the elements in their stable order (push order, a merged heap's after this
// heap's). The next to leave is the first of the greatest.
struct Model {
    ByKey order;
    std::vector<Item> items;

    // Only a strictly greater item replaces best, so the earliest of equals wins: keys 1, 2, 2
    // give index 1. With no items the result is 0, which is no valid index, so callers check for
    // emptiness first.
    size_t next() const {
        size_t best = 0;
        for (size_t i = 1; i < items.size(); ++i)
            if (order(items[best], items[i]))
                best = i;
        return best;
    }
    int take() {
        const size_t at = next();
        const int id = items[at].id;
        // erase closes the gap and keeps the order of the rest; filling it with the last item
        // would change which tie leaves next.
        items.erase(items.begin() + std::ptrdiff_t(at));
        return id;
    }
    size_t find(int id) const {
        for (size_t i = 0;; ++i)
            if (items[i].id == id)
                return i;
    }
};

// Small keys, so that ties are many. A fixed generator: the same cases everywhere.
struct Dice {
    std::uint32_t state;
    int roll(int below) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each platform.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so eight are dropped before
        // the remainder. The result lies in 0 .. below-1, and below must be positive.
        return int((state >> 8) % std::uint32_t(below));
    }
};

using Mutable = velk::StableMutableHeap<Item, ByKey>;
using Mergeable = velk::StableMergeableHeap<Item, ByKey>;

struct Case {
    std::uint32_t seed;
    int keys;      // keys drawn from 0 .. keys-1
    bool greater;  // a min-heap
    size_t range;  // elements of the range construction
};
// The third case has a single key, so all its elements tie and the heap must act as a plain queue.
// The last has 50 keys and so fewer ties. A range of 0 builds the heap from an empty range.
const Case cases[] = {
    {1, 3, false, 0}, {2, 3, true, 0}, {3, 1, false, 40}, {4, 5, true, 17}, {5, 50, false, 9},
};

// Runs each random step on the heap and on the model, then drains both. A step that needs an
// element does nothing while the model is empty.
TEST(StableMutableHeap, MatchesTheModelThroughPushesUpdatesErasesAndMerges) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seed);
        Dice dice{c.seed};
        int next_id = 0;
        Model model{ByKey{c.greater}, {}};
        std::vector<Item> range;
        for (size_t i = 0; i < c.range; ++i)
            range.push_back(Item{dice.roll(c.keys), next_id++});
        std::vector<Mutable::Handle> handles;  // by id
        // One handle per element is expected, in range order, so that handles[i] belongs to id i.
        Mutable heap(range.begin(), range.end(), std::back_inserter(handles), ByKey{c.greater});
        model.items = range;
        for (int step = 0; step < 600; ++step) {
            const int what = dice.roll(10);
            if (what < 4) {
                const Item item{dice.roll(c.keys), next_id++};
                // Each new id gets its handle at once, which keeps ids and indexes of handles
                // equal. Handles of elements that have left stay in the vector, but are not used
                // again: ids are looked up from the model's current items.
                handles.push_back(heap.push(item));
                model.items.push_back(item);
            } else if (what < 6 && !model.items.empty()) {
                ASSERT_EQ(heap.top().id, model.items[model.next()].id);
                ASSERT_EQ(heap.extract().id, model.take());
            } else if (what == 6 && !model.items.empty()) {
                // The reference changes the key in place, so the item keeps its position in the
                // stable order. The heap must do the same: if id 3 is updated to the key of id 5
                // and was pushed earlier, it still leaves first.
                Item &item = model.items[size_t(dice.roll(int(model.items.size())))];
                item.key = dice.roll(c.keys);
                // Passes an lvalue or a temporary at random, to try both ways of handing over the
                // value.
                if (dice.roll(2) == 0)
                    heap.update(handles[size_t(item.id)], item);
                else
                    heap.update(handles[size_t(item.id)], Item(item));
            } else if (what == 7 && !model.items.empty()) {
                const size_t at = size_t(dice.roll(int(model.items.size())));
                // The id is read from the model here, so the model's own erase has to come second.
                heap.erase(handles[size_t(model.items[at].id)]);
                model.items.erase(model.items.begin() + std::ptrdiff_t(at));
            } else if (what == 8) {
                // A donor with a history of its own: pushes and pops before the merge.
                Mutable donor(ByKey{c.greater});
                Model donor_model{ByKey{c.greater}, {}};
                for (int i = dice.roll(12); i > 0; --i) {
                    const Item item{dice.roll(c.keys), next_id++};
                    // Donor elements take ids and handles from the same sequences as the heap's.
                    // After the merge their handles are used on heap, so they must survive the
                    // move.
                    handles.push_back(donor.push(item));
                    donor_model.items.push_back(item);
                    if (dice.roll(4) == 0) {
                        // An element was pushed just above, so the donor cannot be empty here.
                        ASSERT_EQ(donor.extract().id, donor_model.take());
                    }
                }
                heap.merge(&donor);
                EXPECT_TRUE(donor.empty());
                model.items.insert(model.items.end(), donor_model.items.begin(),
                                   donor_model.items.end());
            } else if (what == 9 && !model.items.empty()) {
                const int key = dice.roll(c.keys);
                const auto hit = [key](const Item &item) { return item.key == key; };
                const size_t before = model.items.size();
                model.items.erase(std::remove_if(model.items.begin(), model.items.end(), hit),
                                  model.items.end());
                // eraseIf must report how many elements it removed; the model gets the same number
                // from its sizes before and after.
                ASSERT_EQ(heap.eraseIf(hit), before - model.items.size());
            }
            ASSERT_EQ(heap.size(), model.items.size());
        }
        // After all updates and merges, each remaining handle must still lead to its own element.
        for (const Item &item : model.items)
            EXPECT_EQ(heap.get(handles[size_t(item.id)]).key, item.key);
        // Draining compares the whole remaining order, ties included, not just the tops seen on
        // the way.
        while (!model.items.empty())
            ASSERT_EQ(heap.extract().id, model.take());
        EXPECT_TRUE(heap.empty());
    }
}

// The same comparison without handles, so there are no updates or erasures: of six equally likely
// rolls three push, two extract and one merges.
TEST(StableMergeableHeap, MatchesTheModelThroughPushesAndMerges) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seed);
        Dice dice{c.seed};
        int next_id = 0;
        Model model{ByKey{c.greater}, {}};
        for (size_t i = 0; i < c.range; ++i)
            model.items.push_back(Item{dice.roll(c.keys), next_id++});
        // The model is filled first and the heap built from its items, so both start in the same
        // order.
        Mergeable heap(model.items.begin(), model.items.end(), ByKey{c.greater});
        for (int step = 0; step < 600; ++step) {
            const int what = dice.roll(6);
            if (what < 3) {
                const Item item{dice.roll(c.keys), next_id++};
                heap.push(item);
                model.items.push_back(item);
            } else if (what < 5 && !model.items.empty()) {
                ASSERT_EQ(heap.top().id, model.items[model.next()].id);
                ASSERT_EQ(heap.extract().id, model.take());
            } else if (what == 5) {
                // A range-built donor that pushes and pops before the merge, half the
                // time taken in by moveTo.
                Model donor_model{ByKey{c.greater}, {}};
                for (int i = dice.roll(8); i > 0; --i)
                    donor_model.items.push_back(Item{dice.roll(c.keys), next_id++});
                Mergeable donor(donor_model.items.begin(), donor_model.items.end(),
                                ByKey{c.greater});
                for (int i = dice.roll(8); i > 0; --i) {
                    const Item item{dice.roll(c.keys), next_id++};
                    donor.emplace(item);
                    donor_model.items.push_back(item);
                    if (dice.roll(3) == 0) {
                        ASSERT_EQ(donor.extract().id, donor_model.take());
                    }
                }
                // Both calls move the donor's elements into heap and must give the same order: the
                // heap's own first, then the donor's.
                if (dice.roll(2) == 0)
                    heap.merge(&donor);
                else
                    donor.moveTo(&heap);
                EXPECT_TRUE(donor.empty());
                model.items.insert(model.items.end(), donor_model.items.begin(),
                                   donor_model.items.end());
            }
            ASSERT_EQ(heap.size(), model.items.size());
        }
        while (!model.items.empty())
            ASSERT_EQ(heap.extract().id, model.take());
        EXPECT_TRUE(heap.empty());
    }
}

// An input range is read once, and keeps its order among equal elements.
TEST(StableHeaps, InputRangeKeepsRangeOrder) {
    // Only the tens count, so 31, 35 and 30 are equal and their units show the order in which they
    // leave.
    struct ByTens {
        bool operator()(int a, int b) const { return a / 10 < b / 10; }
    };
    // The thirties leave first as read, 31, 35, 30, and then 12 before 17.
    const std::vector<int> want = {31, 35, 30, 12, 17};
    // Reading through an istream_iterator uses up the stream, so each heap gets its own.
    std::istringstream text1("12 31 17 35 30"), text2("12 31 17 35 30");
    // Braces are needed: with parentheses this would declare a function.
    velk::StableMutableHeap<int, ByTens> mut{std::istream_iterator<int>(text1),
                                             std::istream_iterator<int>()};
    velk::StableMergeableHeap<int, ByTens> mer{std::istream_iterator<int>(text2),
                                               std::istream_iterator<int>()};
    std::vector<int> got_mut, got_mer;
    while (!mut.empty())
        got_mut.push_back(mut.extract());
    while (!mer.empty())
        got_mer.push_back(mer.extract());
    EXPECT_EQ(got_mut, want);
    EXPECT_EQ(got_mer, want);
}

// Copies keep the order; clear, swap and move-only elements work as in the default heaps.
TEST(StableHeaps, CopiesSwapsClearAndMoveOnlyElements) {
    using Ptr = std::unique_ptr<int>;
    struct ByValue {
        bool operator()(const Ptr &a, const Ptr &b) const { return *a < *b; }
    };
    velk::StableMutableHeap<Ptr, ByValue> mut;
    velk::StableMergeableHeap<Ptr, ByValue> mer;
    for (int i = 0; i < 4; ++i) {
        // unique_ptr's constructor from a raw pointer is explicit, so emplace has to construct the
        // element itself, while push below is given a finished Ptr.
        mut.emplace(new int(i % 2));
        mer.push(Ptr(new int(i % 2)));
    }
    // The pointer cannot be copied, so extract must move it out of the heap.
    EXPECT_EQ(*mut.extract(), 1);
    EXPECT_EQ(*mer.extract(), 1);

    velk::StableMutableHeap<Item, ByKey> a, b;
    a.push(Item{1, 0});
    b.push(Item{1, 1});
    b.push(Item{1, 2});
    // Copied before the swap and the merge, and read after them: neither may reach into the copy.
    velk::StableMutableHeap<Item, ByKey> copy(b);
    swap(a, b);
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(a.top().id, 1);
    a.merge(&b);  // b held id 0: it now comes after 1 and 2
    EXPECT_EQ(copy.extract().id, 1);
    EXPECT_EQ(copy.extract().id, 2);
    for (int id : {1, 2, 0})
        EXPECT_EQ(a.extract().id, id);
    a.push(Item{1, 5});
    // The cleared id 5 must not come back, and the new pushes again leave in push order, 7 before
    // 8.
    a.clear();
    a.push(Item{1, 7});
    a.push(Item{1, 8});
    EXPECT_EQ(a.top().id, 7);
    EXPECT_EQ(a.get(a.topHandle()).id, 7);
    // The merge above emptied b, so both calls must throw instead of touching a missing element.
    EXPECT_THROW(b.top(), std::out_of_range);
    EXPECT_THROW(b.pop(), std::out_of_range);
    velk::StableMergeableHeap<Item, ByKey> empty;
    EXPECT_THROW(empty.extract(), std::out_of_range);
}

}  // namespace
