// SPDX-License-Identifier: MIT
// fuzz/DisjointSetFuzz.cpp - a fuzzed sequence of merge, root, reset, copies and
// out-of-range calls against a plain forest that applies the same rules: union by depth,
// the second argument's root kept at equal depths. Roots must be identical, not only the
// partition; a refused call must change nothing.
#include "FuzzInput.h"

#include <velkpp/dsa/DisjointSet.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// No path compression: it never changes a root or a depth, so the model leaves it out.
struct Model {
    std::vector<size_t> father, depth;

    void reset(size_t n) {
        father.resize(n);
        depth.assign(n, 1);
        for (size_t i = 0; i < n; ++i)
            father[i] = i;
    }
    size_t root(size_t a) const {
        while (father[a] != a)
            a = father[a];
        return a;
    }
    size_t merge(size_t a, size_t b) {
        a = root(a);
        b = root(b);
        if (a == b)
            return a;
        if (depth[a] > depth[b]) {
            father[b] = a;
            return a;
        }
        father[a] = b;
        if (depth[a] == depth[b])
            ++depth[b];
        return b;
    }
};

void checkAll(const velk::DisjointSet &ds, const Model &m) {
    FUZZ_CHECK(ds.size() == m.father.size(), "size " + std::to_string(ds.size()));
    for (size_t i = 0; i < m.father.size(); ++i)
        FUZZ_CHECK(ds.root(i) == m.root(i), "root(" + std::to_string(i) +
                                                ") = " + std::to_string(ds.root(i)) + ", want " +
                                                std::to_string(m.root(i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    const size_t n0 = in.below(65);
    velk::DisjointSet ds(n0);
    Model m;
    m.reset(n0);
    // An element, now and then one past the end (or far past it).
    auto element = [&]() -> size_t {
        const size_t n = m.father.size();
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
            const size_t n = m.father.size();
            if (a < n && b < n) {
                const size_t got = ds.merge(a, b), want = m.merge(a, b);
                FUZZ_CHECK(got == want, "merge(" + std::to_string(a) + ", " + std::to_string(b) +
                                            ") = " + std::to_string(got) + ", want " +
                                            std::to_string(want));
            } else {
                bool thrown = false;
                try {
                    ds.merge(a, b);
                } catch (const std::out_of_range &) {
                    thrown = true;
                }
                FUZZ_CHECK(thrown, "merge out of range did not throw");
                checkAll(ds, m);
            }
            break;
        }
        case 3: {
            const size_t a = element();
            if (a < m.father.size()) {
                FUZZ_CHECK(ds.root(a) == m.root(a), "root(" + std::to_string(a) + ")");
            } else {
                bool thrown = false;
                try {
                    ds.root(a);
                } catch (const std::out_of_range &) {
                    thrown = true;
                }
                FUZZ_CHECK(thrown, "root out of range did not throw");
            }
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
            velk::DisjointSet &self = ds;
            ds = self;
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
