// SPDX-License-Identifier: MIT
// fuzz/KD_TreeLoadFuzz.cpp - KD_Tree::load on hostile bytes. Mode 0 loads the input as it
// is; the others build a small tree from the input (inserts, erases, folds), save it, and
// then damage the save as the input says: cut it short, flip bytes, write hostile counts
// or values into the header and the arrays. The first byte also chooses whether to sign
// the result with a fresh checksum, as a forger would: unsigned, a change stops at the
// checksum, and only signed ones reach the checks of the structure behind it. load must throw
// std::runtime_error, or give a tree that saves to exactly the bytes it read and whose pruned
// searches agree with its own exhaustive one; an unchanged save must come back as the tree that
// wrote it.
#include "FuzzInput.h"

#include <velkpp/dsa/KD_Tree.hpp>

#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Whether f throws std::length_error.
template <typename F>
bool throwsLengthError(F f) {
    try {
        f();
    } catch (const std::length_error &) {
        return true;
    }
    return false;
}

typedef std::vector<double> Keys;
typedef velk::KD_Tree<Keys, double, double> Tree;

// Sets the last 8 bytes to the checksum of the others.
void resign(std::string &bytes) {
    if (bytes.size() < 8)
        return;
    velk::detail::KdChecksum sum;
    sum.add(bytes.data(), bytes.size() - 8);
    const std::uint64_t h = sum.value();
    std::memcpy(&bytes[bytes.size() - 8], &h, 8);
}

std::string saved(const Tree &kd) {
    std::ostringstream out;
    kd.save(out);
    return out.str();
}

// The searches that prune (nearest, within a radius, countWithin, nearestWithin, a box
// over everything) against within(q, inf), which visits every point.
void checkSearches(const Tree &kd, velkfuzz::FuzzInput &in) {
    FUZZ_CHECK(kd.inBox(Keys(kd.getDimension(), -1e300), Keys(kd.getDimension(), 1e300)).size() <=
                   kd.size(),
               "a box over everything holds more than the tree");
    for (int q = 0; q < 4; ++q) {
        Keys point(kd.getDimension());
        for (double &x : point)
            x = static_cast<double>(in.between(-3, 3));
        const auto all = kd.within(point, std::numeric_limits<double>::infinity());
        FUZZ_CHECK(all.size() == kd.size(), "within(inf) misses points");
        if (all.empty())
            continue;
        const size_t k = 1 + in.below(all.size());
        const auto near = kd.nearest(point, k);
        const double radius2 = all[k - 1].dist2;
        size_t inside = k;
        while (inside < all.size() && all[inside].dist2 <= radius2)
            ++inside;
        FUZZ_CHECK(kd.countWithin(point, radius2) == inside, "countWithin");
        FUZZ_CHECK(kd.within(point, radius2).size() == inside, "within");
        const auto capped = kd.nearestWithin(point, k, radius2);
        for (size_t i = 0; i < k; ++i)
            FUZZ_CHECK(near[i].index == all[i].index && capped[i].index == all[i].index,
                       "nearest or nearestWithin at " + std::to_string(i));
    }
}

// Builds a tree from the input and returns its save.
std::string makeSave(velkfuzz::FuzzInput &in, Tree &kd) {
    kd.reset(1 + in.below(3));
    const size_t n = in.below(200);
    for (size_t i = 0; i < n; ++i) {
        Keys p(kd.getDimension());
        for (double &x : p)
            x = static_cast<double>(in.between(-3, 3));
        kd.insert(p, static_cast<double>(in.below(4)));
        if (in.below(40) == 0)
            (void)kd.query(p, 1);  // folds
    }
    for (size_t e = in.below(n + 1); e > 0 && n > 0; --e)
        (void)kd.erase(in.below(n));
    return saved(kd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    const uint8_t first = in.byte();
    const uint8_t mode = first % 4;
    const bool sign = (first & 4) != 0 || mode == 3;
    Tree original;
    std::string bytes;
    if (mode == 0) {
        bytes.assign(reinterpret_cast<const char *>(data) + 1, size > 0 ? size - 1 : 0);
    } else {
        bytes = makeSave(in, original);
        // The changes: a cut, byte flips, and 8-byte words written anywhere, often in the
        // header's counts.
        if (mode == 1 && !bytes.empty())
            bytes.resize(in.below(bytes.size()));
        for (size_t changes = in.below(4); changes > 0 && !bytes.empty(); --changes) {
            const size_t at = in.below(bytes.size());
            if (in.flag()) {
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << in.below(8)));
            } else {
                const uint64_t word =
                    in.flag() ? uint64_t{1} << in.below(64) : static_cast<uint64_t>(in.bits(8));
                const size_t to = in.flag() ? 24 + 8 * in.below(6) : at;
                if (to + 8 <= bytes.size())
                    std::memcpy(&bytes[to], &word, 8);
            }
        }
    }
    if (sign)
        resign(bytes);
    const bool unchanged = mode != 0 && bytes == saved(original);
    std::istringstream stream(bytes + "after");
    Tree kd;
    try {
        kd = Tree::load(stream);
    } catch (const std::runtime_error &e) {
        FUZZ_CHECK(!unchanged, std::string("an intact save was refused: ") + e.what());
        return 0;
    }
    const std::string again = saved(kd);
    FUZZ_CHECK(static_cast<size_t>(stream.tellg()) == again.size(),
               "load read more or less than one save");
    FUZZ_CHECK(again.size() <= bytes.size() && bytes.compare(0, again.size(), again) == 0,
               "an accepted stream is not the save of the tree it gave");
    if (unchanged)
        FUZZ_CHECK(kd.size() == original.size() && kd.getInsertCount() == original.getInsertCount(),
                   "an intact save came back as another tree");
    if (kd.getDimension() == 0 || kd.getDimension() > 64)
        return 0;  // a forged dimension: query points that long cost the harness too much
    checkSearches(kd, in);
    // The loaded tree goes on as any other: erases, inserts, a fold. (The first erase
    // notes where each point lies in 4 bytes per index from the oldest point's on: a
    // forged count of inserts makes that large, as a real one would.)
    if (kd.getInsertCount() - kd.size() < (size_t{1} << 20))
        for (size_t i = 0; i < kd.getInsertCount() && i < 50; ++i)
            (void)kd.erase(i);
    // A loaded tree that has given out every index refuses more, as any tree does.
    if (kd.getInsertCount() < (size_t{1} << 32))
        kd.insert(Keys(kd.getDimension(), 0.5), 1.0);
    else
        FUZZ_CHECK(throwsLengthError([&] { kd.insert(Keys(kd.getDimension(), 0.5), 1.0); }),
                   "an insert past every index was not refused");
    kd.build();
    checkSearches(kd, in);
    return 0;
}
