// SPDX-License-Identifier: MIT
// The k-d tree's save and load: the same tree back, and every damaged or forged stream
// refused.
#include "KD_TreeFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace kdtest;

const std::vector<Point> someQueries = {{0, 0, 0}, {1, 1, 1}, {15, 7}, {-3, 20}, {29, 0}};

// Everything observable of two trees is the same: counts, dimension, every point with its
// index, distance and value from each query point, and a box.
void expectSameTree(const Tree &a, const Tree &b, const std::vector<Point> &queries) {
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.getInsertCount(), b.getInsertCount());
    ASSERT_EQ(a.getDimension(), b.getDimension());
    if (a.getDimension() == 0)
        return;
    for (Point q : queries) {
        q.resize(a.getDimension(), 0.5);
        const auto x = a.within(q, inf), y = b.within(q, inf);
        ASSERT_EQ(x.size(), y.size());
        for (size_t i = 0; i < x.size(); ++i) {
            ASSERT_EQ(x[i].index, y[i].index);
            ASSERT_EQ(x[i].dist2, y[i].dist2);
            ASSERT_EQ(x[i].value, y[i].value);
        }
        Point hi(q);
        for (double &c : hi)
            c += 1.5;
        ASSERT_EQ(a.inBox(q, hi), b.inBox(q, hi));
    }
}

// Trees in every state: without a dimension, empty, only pending points, one tree, several
// trees with pending points, erased points in the trees and among the pending ones, every
// point erased.
std::vector<Tree> treesOfEveryShape() {
    std::vector<Tree> out;
    out.emplace_back();
    out.emplace_back(3);
    out.push_back(cube());
    out.push_back(cube());
    out.back().build();
    std::mt19937_64 rng(31);
    for (int shape = 0; shape < 4; ++shape) {
        Tree kd(2);
        std::vector<double> first;
        for (int i = 0; i < 1000; ++i) {
            first.push_back(static_cast<double>(rng() % 30));
            kd.insert({first.back(), static_cast<double>(rng() % 30) * 0.5},
                      static_cast<double>(rng() % 9));
            if (i % 97 == 0)
                (void)kd.query({0, 0}, 1);  // folds into trees of several sizes
        }
        for (size_t i = 0; i < 1000; ++i) {
            const bool gone = (shape == 1 && i % 3 != 2) ||  // in the trees and pending
                              shape == 2 ||                  // all
                              (shape == 3 && (first[i] < 10 || i >= 873));  // whole leaves, a tree
            EXPECT_TRUE(!gone || kd.erase(i));
        }
        out.push_back(std::move(kd));
    }
    return out;
}

// A loaded tree is the saved one: the same answers, counts and later behaviour (inserts
// and erases go on alike), and its own save writes the same bytes. load reads one save
// and leaves what follows in the stream.
TEST(KD_TreeSaveTest, SaveAndLoadGiveTheSameTree) {
    std::vector<Tree> trees = treesOfEveryShape();
    for (size_t t = 0; t < trees.size(); ++t) {
        SCOPED_TRACE(t);
        Tree &kd = trees[t];
        const std::string bytes = saved(kd);
        std::istringstream in(bytes + bytes + "rest");
        Tree first = Tree::load(in), second = Tree::load(in);
        std::string rest;
        in >> rest;
        EXPECT_EQ(rest, "rest");
        expectSameTree(kd, first, someQueries);
        expectSameTree(kd, second, someQueries);
        EXPECT_EQ(saved(first), bytes);
        if (kd.getDimension() == 0)
            continue;
        for (int i = 0; i < 40; ++i) {  // and both go on alike
            const Point p(kd.getDimension(), static_cast<double>(i % 7));
            kd.insert(p, i);
            first.insert(p, i);
            const size_t victim = (static_cast<size_t>(i) * 37) % kd.getInsertCount();
            EXPECT_EQ(kd.erase(victim), first.erase(victim));
        }
        expectSameTree(kd, first, someQueries);
    }
    // Other types: integral coordinates, float values.
    velk::KD_Tree<std::vector<int>, int, float> ints(2);
    for (int i = 0; i < 300; ++i)
        ints.insert({i % 17, i / 17}, static_cast<float>(i % 5));
    ints.build();
    (void)ints.erase(7);
    std::istringstream in(saved(ints));
    const auto back = decltype(ints)::load(in);
    EXPECT_EQ(back.rangeQuery({3, 3}, 300), ints.rangeQuery({3, 3}, 300));
    EXPECT_EQ(back.inBox({0, 0}, {5, 5}), ints.inBox({0, 0}, {5, 5}));
}

// Writes a fresh checksum over bytes, as a forger would after changing them.
void resign(std::string &bytes) {
    velk::detail::KdChecksum sum;
    sum.add(bytes.data(), bytes.size() - 8);
    const std::uint64_t h = sum.value();
    std::memcpy(&bytes[bytes.size() - 8], &h, 8);
}

template <typename T>
std::string loadError(const std::string &bytes) {
    std::istringstream in(bytes);
    try {
        (void)T::load(in);
    } catch (const std::runtime_error &e) {
        return e.what();
    } catch (const std::exception &e) {
        return std::string("not a std::runtime_error: ") + e.what();
    }
    return "accepted";
}

// Every prefix of a save and every byte of it changed is refused with a
// std::runtime_error; so are other types and byte orders, hostile counts, and trees that
// carry a valid checksum over bounds, indices or shapes that no save writes.
TEST(KD_TreeSaveTest, LoadRefusesEveryDamagedStream) {
    const Tree kd = std::move(treesOfEveryShape()[5]);  // several trees, erased points
    const std::string bytes = saved(kd);
    for (size_t len = 0; len < bytes.size(); len += 1 + len / 64) {
        const std::string why = loadError<Tree>(bytes.substr(0, len));
        ASSERT_NE(why.find("velk::KD_Tree::load: truncated"), std::string::npos) << len << why;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string changed = bytes;
        changed[i] = static_cast<char>(changed[i] ^ (1 << (i % 8)));
        const std::string why = loadError<Tree>(changed);
        ASSERT_EQ(why.find("velk::KD_Tree::load: "), 0u) << i << why;
    }
    const size_t n = kd.size(), d = 2, keysAt = 72, valuesAt = keysAt + 8 * d * n,
                 indicesAt = valuesAt + 8 * n, nodesAt = indicesAt + 4 * n;
    auto put = [](std::string &b, size_t at, auto x) { std::memcpy(&b[at], &x, sizeof x); };
    struct Case {
        const char *name;
        std::function<void(std::string &)> change;
        bool resign;
        const char *want;
    };
    const Case cases[] = {
        {"magic", [](std::string &b) { b[1] = 'X'; }, false, "magic string differs"},
        {"version", [&](std::string &b) { put(b, 8, std::uint32_t{2}); }, false,
         "format version 2; this library reads version 1"},
        {"byte order", [&](std::string &b) { std::swap(b[12], b[15]), std::swap(b[13], b[14]); },
         false, "saved on a machine of the other byte order"},
        {"hostile count", [&](std::string &b) { put(b, 40, std::uint64_t{1} << 60); }, false,
         "counts that no save writes"},
        {"checksum", [&](std::string &b) { b[keysAt + 3] ^= 1; }, false, "checksum differs"},
        {"NaN", [&](std::string &b) { put(b, keysAt + 8, std::nan("")); }, true,
         "a coordinate is NaN"},
        {"index twice", [&](std::string &b) { b.replace(indicesAt + 4, 4, b, indicesAt, 4); }, true,
         "two points have the same index"},
        {"index past", [&](std::string &b) { put(b, indicesAt, std::uint32_t{5000}); }, true,
         "an index is not below"},
        {"bound", [&](std::string &b) { put(b, nodesAt, -1e9); }, true,
         "a split's bounds do not hold its points"},
        {"split dimension", [&](std::string &b) { put(b, nodesAt + 20, std::uint32_t{2}); }, true,
         "a search tree is malformed"},
        {"right child", [&](std::string &b) { put(b, nodesAt + 16, std::uint32_t{0}); }, true,
         "a leaf does not hold its positions"},
        {"split position", [&](std::string &b) { put(b, nodesAt + 24, std::uint64_t{1} << 40); },
         true, "a search tree is malformed"},
    };
    for (const Case &c : cases) {
        std::string changed = bytes;
        c.change(changed);
        if (c.resign)
            resign(changed);
        const std::string why = loadError<Tree>(changed);
        EXPECT_NE(why.find(c.want), std::string::npos) << c.name << ": " << why;
    }
    // Another coordinate or value type, of another size or kind.
    using FloatKeys = velk::KD_Tree<std::vector<float>, float, double>;
    using IntegralValues = velk::KD_Tree<Point, double, long long>;
    EXPECT_NE(loadError<FloatKeys>(bytes).find(
                  "saved with a Key of 8 bytes, kind 'f'; this tree's has 4 bytes, kind 'f'"),
              std::string::npos);
    EXPECT_NE(loadError<IntegralValues>(bytes).find(
                  "saved with a Value of 8 bytes, kind 'f'; this tree's has 8 bytes, kind 's'"),
              std::string::npos);
    // Counts that promise far more than the stream holds: refused when it ends, having
    // taken memory only for what arrived.
    std::string huge = bytes;
    put(huge, 32, std::uint64_t{1} << 32);  // inserted
    put(huge, 40, std::uint64_t{1} << 32);  // points
    EXPECT_NE(loadError<Tree>(huge).find("truncated"), std::string::npos);
}

// A leaf longer than any build makes holds equal points only, and the searches read one
// of them for all: a stream with a valid checksum whose long leaf holds another point is
// refused.
TEST(KD_TreeSaveTest, LoadRefusesALongLeafOfDifferentPoints) {
    Tree kd(2);
    for (int i = 0; i < 30; ++i)
        kd.insert({1.0, 2.0}, static_cast<double>(i));
    kd.build();
    std::string bytes = saved(kd);
    EXPECT_EQ(loadError<Tree>(bytes), "accepted");
    const size_t keysAt = 72;  // the leaf's coordinates by dimension: 30 along 0, then 30
    const double y = 5.0;
    std::memcpy(&bytes[keysAt + 8 * (30 + 7)], &y, 8);  // point 7's second coordinate
    resign(bytes);
    EXPECT_NE(loadError<Tree>(bytes).find("a leaf of more than 24 points holds points that "
                                          "differ"),
              std::string::npos)
        << loadError<Tree>(bytes);
}

// A node as a save holds it.
struct ForgedNode {
    double low, high;
    std::uint32_t right, cmp;
    std::uint64_t end;
};

// A stream in the save format, written field by field as a forger would and signed: three
// points of one coordinate, 0, 1 and 2, with those values and indices, in the nodes and
// blocks (first position, root) given.
std::string forge(const std::vector<ForgedNode> &nodes,
                  const std::vector<std::pair<std::uint64_t, std::uint64_t>> &blocks) {
    std::string b("\x89KDT\r\n\x1a\n", 8);
    auto put = [&](const auto &x) { b.append(reinterpret_cast<const char *>(&x), sizeof x); };
    put(std::uint32_t{1});           // version
    put(std::uint32_t{0x01020304});  // byte order
    b.append("\x08"
             "f"
             "\x08"
             "f"
             "\0\0\0\0",
             8);  // Key and Value: 8-byte floating
    const std::uint64_t counts[6] = {1, 3, 3, 3, nodes.size(), blocks.size()};
    put(counts);
    for (int part = 0; part < 2; ++part)  // coordinates, then values
        for (double x : {0.0, 1.0, 2.0})
            put(x);
    for (std::uint32_t i : {0u, 1u, 2u})
        put(i);
    for (const ForgedNode &n : nodes) {
        put(n.low);
        put(n.high);
        put(n.right);
        put(n.cmp);
        put(n.end);
    }
    for (const auto &[beg, root] : blocks) {
        put(beg);
        put(root);
    }
    put(std::uint64_t{0});  // the checksum's place
    resign(b);
    return b;
}

// The first position and root of every block are checked before any tree is walked: the
// walk of a block takes the next block's as its bounds, and a leaf that claims those
// unchecked bounds would have the checks read past the arrays, or loop almost for ever.
TEST(KD_TreeSaveTest, LoadChecksEveryBlockBeforeWalkingAny) {
    const std::uint32_t far = std::uint32_t{1} << 20;
    struct Case {
        const char *name;
        std::vector<ForgedNode> nodes;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> blocks;
        size_t bytes;
    };
    const Case cases[] = {
        {"block 1 starts at position 2^20 of 3 points",
         {{0, 0, 0, 0, far}, {0, 0, 0, far, 3}},
         {{0, 0}, {far, 1}},
         236},
        {"block 1 names root node 5 of a 1-node array", {{0, 1, 2, 0, 1}}, {{0, 0}, {2, 5}}, 204},
        {"block 2 starts before block 1",
         {{0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 3}},
         {{0, 0}, {1, 1}, {0, 2}},
         284},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = forge(c.nodes, c.blocks);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(loadError<Tree>(bytes),
                  "velk::KD_Tree::load: the search trees' ranges are out of order");
    }
    // The same shapes with bounds in order load.
    EXPECT_EQ(loadError<Tree>(forge({{0, 0, 0, 0, 2}, {0, 0, 0, 2, 3}}, {{0, 0}, {2, 1}})),
              "accepted");
}

}  // namespace
