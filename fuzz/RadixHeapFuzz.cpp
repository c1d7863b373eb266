// SPDX-License-Identifier: MIT
// fuzz/RadixHeapFuzz.cpp - a fuzzed sequence of push, top, pop, extract, clear, copy and
// move over a radix heap with unsigned, float or double keys, against a std::multiset of
// (key, value): the smallest key, the pair top names and the size must agree after every
// step; keys below the last one taken out, NaN and negative keys must be refused with
// nothing changed. The heap's own invariant checks run after every mutation.
#define VELKPP_CHECK_INVARIANTS 1

#include "FuzzInput.h"

#include <velkpp/dsa/RadixHeap.hpp>

#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

template <typename Key>
class Session {
    velkfuzz::FuzzInput &in;
    velk::RadixHeap<Key, int> heap;
    std::multiset<std::pair<Key, int>> model;  // values are unique: a pair names one push
    Key bound = 0;                             // the last key taken out
    int pushes = 0;

    // A key: the bound or a little above (ties and short spreads) or any bit pattern.
    Key key() {
        const uint8_t how = in.byte();
        if (how < 160)
            return Key(bound + Key(how % 8));
        Key k;
        uint64_t raw = in.bits(sizeof(Key));
        std::memcpy(&k, &raw, sizeof k);  // little-endian hosts: the low bytes
        return k;
    }

    static bool refusable(Key k, Key bound) {
        if constexpr (std::is_floating_point<Key>::value)
            return std::isnan(k) || k < 0 || k < bound;
        else
            return k < bound;
    }

    void check() const {
        FUZZ_CHECK(heap.size() == model.size(), "size " + std::to_string(heap.size()));
        if (model.empty()) {
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { heap.top(); }), "empty top");
            return;
        }
        const std::pair<Key, int> top = heap.top();
        FUZZ_CHECK(top.first == model.begin()->first, "top is not a smallest key");
        FUZZ_CHECK(model.count(top) == 1, "top names no pair pushed");
    }

    void takeOut(bool extract) {
        if (model.empty()) {
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { heap.pop(); }), "empty pop");
            FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { heap.extract(); }), "extract");
            return;
        }
        const std::pair<Key, int> top = heap.top();
        std::pair<Key, int> out = top;
        if (extract)
            out = heap.extract();
        else
            heap.pop();
        FUZZ_CHECK(out == top, "extract took out another pair than top named");
        model.erase(model.find(out));
        bound = out.first;
    }

public:
    explicit Session(velkfuzz::FuzzInput &_in) : in(_in) {}

    void step(uint8_t op) {
        switch (op % 8) {
        case 0:
        case 1:
        case 2: {
            const Key k = key();
            if (refusable(k, bound)) {
                FUZZ_CHECK(velkfuzz::throws<std::invalid_argument>([&] { heap.push(k, -1); }),
                           "a refusable key was taken");
            } else {
                heap.push(k, pushes);
                model.emplace(k == 0 ? Key(0) : k, pushes++);
            }
            break;
        }
        case 3:
        case 4:
            takeOut(op % 2 == 0);
            break;
        case 5:
            if (op > 128) {
                heap.clear();
                model.clear();
                bound = 0;
            }
            break;
        case 6: {
            velk::RadixHeap<Key, int> copy(heap);
            velk::RadixHeap<Key, int> moved(std::move(copy));
            heap = std::move(moved);
            break;
        }
        default:
            takeOut(true);
            break;
        }
        check();
    }
};

template <typename Key>
void run(velkfuzz::FuzzInput &in) {
    Session<Key> session(in);
    for (size_t steps = 0; !in.empty() && steps < 4000; ++steps)
        session.step(in.byte());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    switch (in.byte() % 4) {
    case 0:
        run<uint8_t>(in);
        break;
    case 1:
        run<uint64_t>(in);
        break;
    case 2:
        run<float>(in);
        break;
    default:
        run<double>(in);
        break;
    }
    return 0;
}
