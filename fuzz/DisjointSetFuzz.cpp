// SPDX-License-Identifier: MIT
// fuzz/DisjointSetFuzz.cpp - a fuzzed sequence of merge, root, reset, copies, moves and
// out-of-range calls against a relabelling model: every element carries its group's name,
// and a merge renames the losing group, chosen by depth with ties to the second argument.
// Roots must be identical, not only the partition, and so must the group count; a refused
// call must change nothing.
#include "DisjointSetModel.h"
#include "FuzzInput.h"

#include <velkpp/dsa/DisjointSet.hpp>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

void checkAll(const velk::DisjointSet &ds, const DisjointSetModel &m) {
    FUZZ_CHECK(ds.size() == m.label.size(), "size " + std::to_string(ds.size()));
    FUZZ_CHECK(ds.getSetsCount() == m.groups(), "getSetsCount() " +
                                                    std::to_string(ds.getSetsCount()) + ", want " +
                                                    std::to_string(m.groups()));
    for (size_t i = 0; i < m.label.size(); ++i)
        FUZZ_CHECK(ds.root(i) == m.label[i], "root(" + std::to_string(i) +
                                                 ") = " + std::to_string(ds.root(i)) + ", want " +
                                                 std::to_string(m.label[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    const size_t n0 = in.below(65);
    velk::DisjointSet ds(n0);
    DisjointSetModel m;
    m.reset(n0);
    // An element, now and then one past the end (or far past it).
    auto element = [&]() -> size_t {
        const size_t n = m.label.size();
        const uint8_t b = in.byte();
        if (b == 0xff)
            return static_cast<size_t>(-1);
        return b % (n + 2);
    };

    while (!in.empty()) {
        switch (in.byte() % 8) {
        case 0:
        case 1:
        case 2: {
            const size_t a = element(), b = element();
            const size_t n = m.label.size();
            if (a < n && b < n) {
                const size_t got = ds.merge(a, b), want = m.merge(a, b);
                FUZZ_CHECK(got == want, "merge(" + std::to_string(a) + ", " + std::to_string(b) +
                                            ") = " + std::to_string(got) + ", want " +
                                            std::to_string(want));
            } else {
                FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { ds.merge(a, b); }),
                           "merge out of range did not throw");
                checkAll(ds, m);
            }
            break;
        }
        case 3: {
            const size_t a = element();
            if (a < m.label.size())
                FUZZ_CHECK(ds.root(a) == m.label[a], "root(" + std::to_string(a) + ")");
            else
                FUZZ_CHECK(velkfuzz::throws<std::out_of_range>([&] { ds.root(a); }),
                           "root out of range did not throw");
            break;
        }
        case 4: {
            const size_t n = in.below(65);
            ds.reset(n);
            m.reset(n);
            break;
        }
        case 5: {
            // A copy goes on alone: the same answers as the source would give.
            velk::DisjointSet copy(ds);
            ds = velk::DisjointSet();
            FUZZ_CHECK(ds.size() == 0, "assigned an empty structure");
            ds = copy;
            copy.reset(3);
            break;
        }
        case 6: {
            // Moved away and back: the source is left empty, the partition arrives whole.
            velk::DisjointSet moved(std::move(ds));
            FUZZ_CHECK(ds.size() == 0 && ds.getSetsCount() == 0, "moved-from is not empty");
            if (in.flag()) {
                velk::DisjointSet &self = moved;
                moved = self;
            }
            ds = std::move(moved);
            break;
        }
        case 7:
            checkAll(ds, m);
            break;
        }
    }
    checkAll(ds, m);
    return 0;
}
