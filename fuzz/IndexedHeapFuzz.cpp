// SPDX-License-Identifier: MIT
// fuzz/IndexedHeapFuzz.cpp - a fuzzed sequence of push, update, set, erase, pop, extract,
// assign, eraseIf, clear, reset, copy and move over a heap keyed by id, against a plain
// array of optional keys: every id's state, the size and the top must agree after every
// step, and bad ids and calls on an empty heap must throw and change nothing. The heap's
// own invariant checks run after every mutation.
#define VELKPP_CHECK_INVARIANTS 1

#include "FuzzInput.h"

#include <velkpp/dsa/IndexedHeap.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The model: for each id, whether it is queued and with which key.
struct Slot {
    bool queued;
    // Stale once queued is false, since erasing clears only the flag; every read of it here tests
    // queued first.
    int key;
};

// Applies each operation to the heap and to the model, then compares the two in full. The model is
// updated only for calls that should succeed, so a refused call that changed the heap shows up as
// a difference.
template <typename Compare>
class Session {
    typedef velk::IndexedHeap<int, Compare> Heap;

    velkfuzz::FuzzInput &in;
    const bool narrow;
    // Must stay declared after in and before model: members are initialised in declaration order,
    // the heap's id count is read from in, and the model is sized from the heap.
    Heap heap;
    std::vector<Slot> model;

    int value() {
        return narrow ? static_cast<int>(in.between(-3, 3))
                      : static_cast<int>(static_cast<int32_t>(in.bits(4)));
    }
    // An id, now and then one past the id count.
    size_t id() { return in.below(model.size() + 2); }
    // The range test comes first because id() can return model.size() or one more, which must
    // count as not queued rather than index the model.
    bool queued(size_t _id) const { return _id < model.size() && model[_id].queued; }

    void check() const {
        FUZZ_CHECK(heap.getIdCount() == model.size(), "id count");
        size_t count = 0;
        const Slot *best = nullptr;
        for (size_t i = 0; i < model.size(); ++i) {
            FUZZ_CHECK(heap.contains(i) == model[i].queued, "contains " + std::to_string(i));
            if (!model[i].queued)
                continue;
            ++count;
            FUZZ_CHECK(heap.getKey(i) == model[i].key, "key of " + std::to_string(i));
            // Replaces best only when its key orders strictly before the new one, so the lowest id
            // wins a tie. With std::less and keys 2, 5, 5, best is id 1.
            if (best == nullptr || Compare()(best->key, model[i].key))
                best = &model[i];
        }
        FUZZ_CHECK(heap.size() == count,
                   "size " + std::to_string(heap.size()) + ", want " + std::to_string(count));
        if (best == nullptr) {
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { heap.top(); }), "empty top");
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { heap.topId(); }), "empty topId");
            return;
        }
        FUZZ_CHECK(heap.top() == best->key, "top " + std::to_string(heap.top()));
        // Tied keys leave the order of ids open, so whichever queued id holds the best key is
        // accepted, not just the one best points to.
        FUZZ_CHECK(model[heap.topId()].queued && model[heap.topId()].key == best->key, "topId");
    }

    // A call that must throw E and change nothing.
    template <typename E, typename F>
    void refused(F f, const char *what) {
        FUZZ_CHECK(velkfuzz::throws<E>(f), std::string(what) + " did not throw");
        check();
    }

public:
    Session(velkfuzz::FuzzInput &_in, bool _narrow)
        : in(_in), narrow(_narrow), heap(in.below(40)), model(heap.getIdCount(), Slot{false, 0}) {}

    void step(uint8_t op) {
        // The id and key are drawn before the operation is chosen, so they use up input even in
        // steps that ignore them.
        const size_t i = id();
        const int k = value();
        switch (op % 12) {
        case 0:
        case 1:
            // Has to precede the queued test below, which indexes the model with i.
            if (i >= model.size())
                return refused<std::out_of_range>([&] { heap.push(i, k); }, "push past the ids");
            if (model[i].queued)
                return refused<std::invalid_argument>([&] { heap.push(i, k); }, "push twice");
            heap.push(i, k);
            model[i] = {true, k};
            break;
        case 2:
            // Covers both an id out of range and one in range but not queued; the same error is
            // expected for either.
            if (!queued(i))
                return refused<std::out_of_range>([&] { heap.update(i, k); }, "update");
            heap.update(i, k);
            model[i].key = k;
            break;
        case 3:
        case 4:
            if (i >= model.size())
                return refused<std::out_of_range>([&] { heap.set(i, k); }, "set past the ids");
            // Unlike push and update, this takes a queued or an unqueued id, so only the range can
            // make it fail.
            heap.set(i, k);
            model[i] = {true, k};
            break;
        case 5:
            if (!queued(i))
                return refused<std::out_of_range>([&] { heap.erase(i); }, "erase");
            heap.erase(i);
            model[i].queued = false;
            break;
        case 6:
        case 7: {
            if (heap.empty()) {
                refused<std::out_of_range>([&] { heap.pop(); }, "pop of an empty heap");
                return refused<std::out_of_range>([&] { heap.extract(); }, "extract");
            }
            // Among tied keys the model cannot predict the id, so it checks the pair returned and
            // then drops that id.
            const std::pair<size_t, int> out = heap.extract();
            FUZZ_CHECK(queued(out.first) && model[out.first].key == out.second, "extract");
            model[out.first].queued = false;
            break;
        }
        case 8: {
            std::vector<int> keys(in.below(model.size() + 2));
            for (int &key : keys)
                key = value();
            if (keys.size() > model.size())
                return refused<std::out_of_range>([&] { heap.assign(keys.begin(), keys.end()); },
                                                  "assign past the ids");
            heap.assign(keys.begin(), keys.end());
            // Key j goes to id j and the remaining ids leave the heap: with 5 ids and keys 4, -1,
            // 2, ids 0 to 2 are queued and 3 and 4 are not.
            for (size_t j = 0; j < model.size(); ++j)
                model[j] = {j < keys.size(), j < keys.size() ? keys[j] : 0};
            break;
        }
        case 9: {
            const int below = value();
            size_t want = 0;
            // The test is a plain less-than whichever Compare is in use: with below 1 and queued
            // keys -2, 0 and 3, two are erased.
            for (Slot &slot : model)
                if (slot.queued && slot.key < below) {
                    slot.queued = false;
                    ++want;
                }
            const size_t erased = heap.eraseIf([&](size_t, const int &key) { return key < below; });
            FUZZ_CHECK(erased == want, "eraseIf count");
            break;
        }
        case 10: {
            Heap copy(heap);  // the copy pops in order; the moves carry everything
            Heap moved(std::move(copy));
            heap = std::move(moved);
            break;
        }
        default:
            if (k > 0) {
                heap.clear();
                for (Slot &slot : model)
                    slot.queued = false;
            } else {
                // i becomes the new id count, from 0 up to one more than the present count, and no
                // id stays queued.
                heap.reset(i);
                model.assign(i, Slot{false, 0});
            }
            break;
        }
        // Refused calls return earlier, having already run this check inside refused().
        check();
    }
};

template <typename Compare>
void run(velkfuzz::FuzzInput &in, bool narrow) {
    Session<Compare> session(in, narrow);
    // The step cap bounds the run time of long inputs. A last step that runs out of bytes finishes
    // on zeros.
    for (size_t steps = 0; !in.empty() && steps < 4000; ++steps)
        session.step(in.byte());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    // Bit 1 picks the order and bit 0 the narrow keys: a mode of 3 runs std::greater, smallest key
    // on top, with keys from -3 to 3.
    if (mode & 2)
        run<std::greater<int>>(in, (mode & 1) != 0);
    else
        run<std::less<int>>(in, (mode & 1) != 0);
    return 0;
}
