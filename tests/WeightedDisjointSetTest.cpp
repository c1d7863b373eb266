// SPDX-License-Identifier: MIT
#include <velkpp/dsa/WeightedDisjointSet.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// Checks a union structure that also keeps differences between joined elements: merge(a, b, w)
// states that b's value is a's plus w, and diff(a, b) reads that back. Two tests use small worked
// cases, for chained facts and for refused calls. The last replays random operations against a
// plain model of secret values and group labels, with signed integers and with a wrapping type.
TEST(WeightedDisjointSetTest, DifferencesAddUpAndContradictionsAreCaught) {
    velk::WeightedDisjointSet<long> d(5);
    EXPECT_TRUE(d.merge(0, 1, 3));   // v1 = v0 + 3
    EXPECT_TRUE(d.merge(2, 1, -2));  // v1 = v2 - 2
    EXPECT_TRUE(d.merge(3, 4, 10));
    EXPECT_EQ(d.diff(0, 2), 5);
    EXPECT_EQ(d.diff(2, 0), -5);
    EXPECT_EQ(d.diff(4, 4), 0);
    EXPECT_TRUE(d.merge(0, 2, 5));   // agrees with what is known
    EXPECT_FALSE(d.merge(0, 2, 6));  // contradicts it, and changes nothing
    EXPECT_EQ(d.diff(0, 2), 5);
    EXPECT_EQ(d.getSetsCount(), 2u);
    EXPECT_FALSE(d.connected(0, 3));
    EXPECT_TRUE(d.merge(1, 3, 1));
    EXPECT_EQ(d.diff(0, 4), 14);  // 3 + 1 + 10
    EXPECT_EQ(d.getSetsCount(), 1u);
}

TEST(WeightedDisjointSetTest, RefusalsChangeNothing) {
    velk::WeightedDisjointSet<int> d(3);
    EXPECT_TRUE(d.merge(0, 1, 7));
    try {
        (void)d.diff(0, 2);
        FAIL() << "no throw";
    } catch (const std::logic_error &e) {
        // std::out_of_range is itself a std::logic_error, so the exact text tells this refusal
        // from a bad index.
        EXPECT_STREQ(e.what(), "velk::WeightedDisjointSet::diff: elements 0 and 2 are not joined");
    }
    EXPECT_THROW((void)d.merge(0, 3, 1), std::out_of_range);
    EXPECT_THROW((void)d.connected(3, 0), std::out_of_range);
    // The largest index: a bounds check that added one to it would wrap to 0 and pass.
    EXPECT_THROW((void)d.diff(0, size_t(-1)), std::out_of_range);
    EXPECT_EQ(d.getSetsCount(), 2u);
    EXPECT_EQ(d.diff(1, 0), -7);
    EXPECT_EQ(velk::WeightedDisjointSet<int>(0).size(), 0u);
}

// Arithmetic mod 2^32 through a wrapper: a modular weight type with only +, - and ==.
struct Mod32 {
    uint32_t v;
    Mod32 operator+(Mod32 o) const { return {v + o.v}; }
    // Unsigned wrap keeps differences exact: 2 - 5 gives 2^32 - 3, and adding 5 gives 2 again.
    Mod32 operator-(Mod32 o) const { return {v - o.v}; }
    bool operator==(Mod32 o) const { return v == o.v; }
};

// Hidden potentials: every element gets a secret value; facts drawn from them must all be
// accepted and every difference read back, while a fact off by one is refused exactly when
// the two are joined. Groups are tracked by relabelling.
template <typename Weight, typename Make>
void checkAgainstHiddenValues(Make make, Weight one) {
    std::mt19937_64 rng(2024);
    // With n = 1 every pair is an element with itself, so it counts as joined from the start.
    for (size_t n : {1u, 2u, 10u, 100u}) {
        SCOPED_TRACE(n);
        std::vector<Weight> value;
        for (size_t i = 0; i < n; ++i)
            value.push_back(make(rng()));
        std::vector<size_t> label(n);
        for (size_t i = 0; i < n; ++i)
            label[i] = i;
        velk::WeightedDisjointSet<Weight> d(n);
        size_t groups = n;
        for (int step = 0; step < 4000; ++step) {
            const size_t a = rng() % n, b = rng() % n;
            const bool joined = label[a] == label[b];
            ASSERT_EQ(d.connected(a, b), joined);
            switch (rng() % 3) {
            case 0: {
                // For a joined pair this repeats a known fact, which must be accepted and leave
                // the group count alone.
                ASSERT_TRUE(d.merge(a, b, value[b] - value[a])) << "step " << step;
                if (!joined) {
                    // Copied by value, because the loop overwrites label[a] itself.
                    const size_t lose = label[a];
                    for (size_t &l : label)
                        if (l == lose)
                            l = label[b];
                    --groups;
                }
                break;
            }
            case 1:
                // Skipped for separate groups: merge would accept the false fact there and spoil
                // later comparisons with value.
                if (joined) {
                    ASSERT_FALSE(d.merge(a, b, value[b] - value[a] + one)) << "step " << step;
                }
                break;
            default:
                if (joined) {
                    ASSERT_TRUE(d.diff(a, b) == value[b] - value[a]) << "step " << step;
                } else {
                    ASSERT_THROW((void)d.diff(a, b), std::logic_error);
                }
            }
            ASSERT_EQ(d.getSetsCount(), groups);
        }
    }
}

TEST(WeightedDisjointSetTest, MatchesHiddenValues) {
    checkAgainstHiddenValues<long long>(
        [](uint64_t r) { return static_cast<long long>(r % 2001) - 1000; }, 1);
    // The cast keeps the low 32 bits, so differences here do wrap.
    checkAgainstHiddenValues<Mod32>([](uint64_t r) { return Mod32{static_cast<uint32_t>(r)}; },
                                    Mod32{1});
}

}  // namespace
