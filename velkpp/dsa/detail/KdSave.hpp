// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/KdSave.hpp - the k-d tree's save format over its flat arrays: the
// header, the node records, what save writes and load reads, and the checks of a tree read
// back, which the tree's own invariant check runs too. The bytes pass through KdFile.hpp.
// Included by KD_Tree.hpp.
#ifndef VELKPP_DSA_DETAIL_KDSAVE_HPP
#define VELKPP_DSA_DETAIL_KDSAVE_HPP

#include "../../utility.hpp"
#include "KdArray.hpp"
#include "KdFile.hpp"
#include "KdStatic.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace velk {
namespace detail {

/// A search tree of a forest: positions beg up to the next block's beg (the last: up to
/// the count indexed), its nodes from root up to the next block's root.
struct KdBlock {
    size_t beg, root;
};

/// The format version that kdSave() writes and kdLoad() reads.
constexpr std::uint32_t kdFormatVersion = 1;
/// The first bytes of a save: a byte outside ASCII, a name, and the line ends that a text-mode
/// copy would change.
constexpr char kdFormatMagic[8] = {'\x89', 'K', 'D', 'T', '\r', '\n', '\x1a', '\n'};
/// Written as a native 4-byte word: reads back as 0x04030201 in the other byte order.
constexpr std::uint32_t kdByteOrderMark = 0x01020304u;
/// A node as saved: low, high, right (4 bytes), cmp (4 bytes), end (8 bytes).
template <typename Key>
constexpr size_t kdNodeBytes = 2 * sizeof(Key) + 16;

/// The header's counts, in the order written.
struct KdFormatCounts {
    std::uint64_t dimension, inserted, points, indexed, nodes, blocks;
};

/// The header's 8 bytes of sizes and kinds of Key and Value, the last 4 zero.
template <typename Key, typename Value>
inline const unsigned char *kdFormatKinds() {
    static constexpr unsigned char kinds[8] = {
        sizeof(Key), kdKind<Key>(), sizeof(Value), kdKind<Value>(), 0, 0, 0, 0};
    return kinds;
}

/// Writes node's record to `to`, with cmp and end as saved.
template <typename Key>
inline void kdEncodeNode(unsigned char *to, const KdNode<Key> &node, std::uint32_t cmp,
                         std::uint64_t end) {
    std::memcpy(to, &node.low, sizeof(Key));
    std::memcpy(to + sizeof(Key), &node.high, sizeof(Key));
    std::memcpy(to + 2 * sizeof(Key), &node.right, 4);
    std::memcpy(to + 2 * sizeof(Key) + 4, &cmp, 4);
    std::memcpy(to + 2 * sizeof(Key) + 8, &end, 8);
}

/// The node whose record is at from.
template <typename Key>
inline KdNode<Key> kdDecodeNode(const unsigned char *from) {
    KdNode<Key> node{};
    std::uint64_t end;
    std::memcpy(&node.low, from, sizeof(Key));
    std::memcpy(&node.high, from + sizeof(Key), sizeof(Key));
    std::memcpy(&node.right, from + 2 * sizeof(Key), 4);
    std::memcpy(&node.cmp, from + 2 * sizeof(Key) + 4, 4);
    std::memcpy(&end, from + 2 * sizeof(Key) + 8, 8);
    node.end = static_cast<size_t>(end);
    return node;
}

/// The first position of each node's subtree in a save, which leaves the holes out: the
/// erased points after each leaf's end.
template <typename Key>
inline std::vector<size_t> kdSavedPositions(const std::vector<KdNode<Key>> &nodes) {
    std::vector<size_t> savedBeg(nodes.size());
    size_t to = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].right == 0) {
            savedBeg[i] = to;
            to += nodes[i].end - nodes[i].cmp;
        }
    for (size_t i = nodes.size(); i-- > 0;)  // an inner node's subtree starts with its left's
        if (nodes[i].right != 0)
            savedBeg[i] = savedBeg[i + 1];
    return savedBeg;
}

/// Writes the forest over the flat arrays (as KdBuilder takes them; positions from indexed
/// on are the tail) to out, in the format of the README, in the byte order of the machine:
/// the points, values, indices and search trees as they are, the holes left out.
/// Throws: std::runtime_error when out refuses a write; std::bad_alloc.
template <typename Key, typename Value>
inline void kdSave(std::ostream &out, const KdStore<Key> &keys, const KdStore<Value> &values,
                   const KdStore<KdIndex> &indices, const std::vector<KdNode<Key>> &nodes,
                   const std::vector<KdBlock> &blocks, size_t dimension, size_t inserted,
                   size_t indexed) {
    const std::vector<size_t> savedBeg = kdSavedPositions(nodes);
    size_t savedIndexed = 0;  // the points in the trees, leaf by leaf
    for (const KdNode<Key> &node : nodes)
        savedIndexed += node.right == 0 ? node.end - node.cmp : 0;
    KdWriter w(out);
    w.put(kdFormatMagic, sizeof kdFormatMagic);
    w.put(kdFormatVersion);
    w.put(kdByteOrderMark);
    w.put(kdFormatKinds<Key, Value>(), 8);
    const std::uint64_t counts[6] = {
        dimension,    inserted,     savedIndexed + (indices.size() - indexed),
        savedIndexed, nodes.size(), blocks.size()};
    w.put(counts, sizeof counts);
    // Every run of positions without holes, in order: each leaf's points, then the tail.
    auto runs = [&](auto &&f) {
        for (const KdNode<Key> &node : nodes)
            if (node.right == 0)
                f(static_cast<size_t>(node.cmp), node.end);
        f(indexed, indices.size());
    };
    runs([&](size_t beg, size_t end) {
        w.put(keys.data() + beg * dimension, (end - beg) * dimension * sizeof(Key));
    });
    runs([&](size_t beg, size_t end) { w.put(values.data() + beg, (end - beg) * sizeof(Value)); });
    runs([&](size_t beg, size_t end) {
        w.put(indices.data() + beg, (end - beg) * sizeof(KdIndex));
    });
    for (size_t i = 0; i < nodes.size(); ++i) {
        const KdNode<Key> &node = nodes[i];
        const bool leaf = node.right == 0;
        unsigned char record[kdNodeBytes<Key>];
        kdEncodeNode(record, node, leaf ? static_cast<std::uint32_t>(savedBeg[i]) : node.cmp,
                     leaf ? savedBeg[i] + (node.end - node.cmp) : savedBeg[node.right]);
        w.put(record, sizeof record);
    }
    for (const KdBlock &block : blocks) {
        const std::uint64_t pair[2] = {savedBeg[block.root], block.root};
        w.put(pair, sizeof pair);
    }
    w.finish();
}

/// Reads and checks the header's fixed part: the magic string, the version, the byte
/// order and the kinds of Key and Value.
/// Throws: std::runtime_error naming the first that differs.
template <typename Key, typename Value>
inline void kdLoadPreamble(KdReader &r) {
    auto refuse = [](const std::string &what) { fail<std::runtime_error>("KD_Tree::load", what); };
    char magic[sizeof kdFormatMagic];
    r.get(magic, sizeof magic, "magic string");
    if (std::memcmp(magic, kdFormatMagic, sizeof magic) != 0)
        refuse("not a saved KD_Tree: the magic string differs");
    const std::uint32_t version = r.get<std::uint32_t>("header");
    if (version != kdFormatVersion)
        refuse(stringPrintf("format version %u; this library reads version %u", version,
                            kdFormatVersion));
    const std::uint32_t order = r.get<std::uint32_t>("header");
    if (order != kdByteOrderMark)
        refuse(order == 0x04030201u
                   ? "saved on a machine of the other byte order"
                   : stringPrintf("byte order mark %#x, not %#x", order, kdByteOrderMark));
    unsigned char kinds[8];
    r.get(kinds, sizeof kinds, "header");
    const unsigned char *want = kdFormatKinds<Key, Value>();
    for (size_t i = 0; i < 4; i += 2)
        if (kinds[i] != want[i] || kinds[i + 1] != want[i + 1])
            refuse(stringPrintf("saved with a %s of %u bytes, kind '%c'; this tree's has %u "
                                "bytes, kind '%c'",
                                i == 0 ? "Key" : "Value", kinds[i], kinds[i + 1], want[i],
                                want[i + 1]));
    if (std::memcmp(kinds + 4, want + 4, 4) != 0)
        refuse("the header's reserved bytes are not 0");
}

/// Whether a save could hold these counts: at most 2^32 points, as many as inserted at
/// most, the indexed among them, arrays that fit in memory's addresses, at most 64 trees,
/// trees exactly when there are nodes, and none without a dimension.
template <typename Key>
inline bool kdCountsPossible(const KdFormatCounts &c) {
    const std::uint64_t maxPoints = std::uint64_t{1} << 32;
    return c.inserted <= maxPoints && c.points <= c.inserted && c.indexed <= c.points &&
           (c.dimension != 0 || (c.inserted == 0 && c.blocks == 0)) &&
           (c.dimension == 0 ||
            c.points <= (std::numeric_limits<size_t>::max)() / sizeof(Key) / c.dimension) &&
           c.nodes <= maxPoints && c.blocks <= 64 && (c.blocks == 0) == (c.nodes == 0) &&
           (c.blocks != 0 || c.indexed == 0);
}

/// Reads and checks the header: everything up to the coordinates.
/// Throws: std::runtime_error naming what is wrong.
template <typename Key, typename Value>
inline KdFormatCounts kdLoadHeader(KdReader &r) {
    kdLoadPreamble<Key, Value>(r);
    KdFormatCounts c;
    r.get(&c, sizeof c, "header");
    if (!kdCountsPossible<Key>(c))
        fail<std::runtime_error>(
            "KD_Tree::load",
            stringPrintf("counts that no save writes: dimension %llu, %llu inserted, %llu "
                         "points, %llu in %llu trees of %llu nodes",
                         static_cast<unsigned long long>(c.dimension),
                         static_cast<unsigned long long>(c.inserted),
                         static_cast<unsigned long long>(c.points),
                         static_cast<unsigned long long>(c.indexed),
                         static_cast<unsigned long long>(c.blocks),
                         static_cast<unsigned long long>(c.nodes)));
    return c;
}

/// Reads one save from r into the flat arrays, in place of what they held, and returns its
/// counts; what was read is not checked beyond the header and the checksum (see
/// KdTreeCheck).
/// Throws: std::runtime_error when the stream is truncated, the header refused or the
/// checksum differs; std::bad_alloc.
template <typename Key, typename Value>
inline KdFormatCounts kdLoad(KdReader &r, KdStore<Key> &keys, KdStore<Value> &values,
                             KdStore<KdIndex> &indices, std::vector<KdNode<Key>> &nodes,
                             std::vector<KdBlock> &blocks) {
    const KdFormatCounts counts = kdLoadHeader<Key, Value>(r);
    const size_t points = static_cast<size_t>(counts.points);
    r.getArray(keys, points * static_cast<size_t>(counts.dimension), "coordinates");
    r.getArray(values, points, "values");
    r.getArray(indices, points, "indices");
    std::vector<unsigned char> records;
    r.getArray(records, static_cast<size_t>(counts.nodes) * kdNodeBytes<Key>, "search trees");
    nodes.resize(static_cast<size_t>(counts.nodes));
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i] = kdDecodeNode<Key>(records.data() + i * kdNodeBytes<Key>);
    std::vector<std::uint64_t> pairs;
    r.getArray(pairs, static_cast<size_t>(2 * counts.blocks), "search trees");
    blocks.clear();
    for (size_t b = 0; b < counts.blocks; ++b)
        blocks.push_back(
            KdBlock{static_cast<size_t>(pairs[2 * b]), static_cast<size_t>(pairs[2 * b + 1])});
    const std::uint64_t sum = r.checksum();
    if (r.get<std::uint64_t>("checksum") != sum)
        fail<std::runtime_error>("KD_Tree::load", "the checksum differs: the stream was changed");
    return counts;
}

/// The checks of a forest's flat arrays that the searches rely on: no NaN, every index
/// below the count inserted and none twice, trees in order and well formed, and every
/// point inside the cell that the splits above it leave. load() runs them on what it read;
/// the tree's invariant check runs them on itself, where a leaf may end before its
/// positions do (its erased points, the holes, follow it).
template <typename Key, typename Value>
class KdTreeCheck {
public:
    /// holes: whether a leaf may end before its positions do.
    KdTreeCheck(const KdStore<Key> &_keys, const KdStore<Value> &_values,
                const KdStore<KdIndex> &_indices, const std::vector<KdNode<Key>> &_nodes,
                const std::vector<KdBlock> &_blocks, size_t _dimension, size_t _inserted,
                size_t _indexed, bool _holes)
        : keys(_keys), values(_values), indices(_indices), nodes(_nodes), blocks(_blocks),
          dimension(_dimension), inserted(_inserted), indexed(_indexed), holesAllowed(_holes) {}

    /// The first fault, as load() names it, or null when there is none.
    const char *fault() {
        holes = 0;
        const char *why = _numbersFault();
        if (why == nullptr)
            why = _indicesFault();
        // Every block's bounds before any tree is walked: a block's walk takes the next
        // block's first position and root as its ends.
        for (size_t b = 0; why == nullptr && b < blocks.size(); ++b)
            why = _blockFault(b);
        for (size_t b = 0; why == nullptr && b < blocks.size(); ++b)
            why = _treeFault(b);
        return why;
    }
    /// The positions between the leaves' ends and the next ranges, once fault() found none.
    size_t holeCount() const { return holes; }

private:
    /// A node to visit, with the positions it must cover and what its parent's split
    /// narrows: the cell's entry at (a lowest coordinate below dimension, a highest from
    /// there) and the bound it narrows to.
    struct Visit {
        size_t node, beg, end, depth;
        size_t at;
        Key bound;
    };
    /// An entry of the cell as it was before a visit narrowed it.
    struct Narrowed {
        size_t at;
        Key old;
        bool bounded;
    };

    const KdStore<Key> &keys;
    const KdStore<Value> &values;
    const KdStore<KdIndex> &indices;
    const std::vector<KdNode<Key>> &nodes;
    const std::vector<KdBlock> &blocks;
    const size_t dimension, inserted, indexed;
    const bool holesAllowed;
    size_t holes = 0;
    std::vector<Key> cell;      // lowest coordinates, then highest
    std::vector<char> bounded;  // whether each entry of the cell bounds anything yet
    std::vector<Narrowed> log;  // log[t - 1]: what the visit at depth t changed

    const char *_numbersFault() const {
        for (const Key &x : keys)
            if (x != x)
                return "a coordinate is NaN";
        if constexpr (std::is_floating_point_v<Value>)
            for (const Value &v : values)
                if (v != v)
                    return "a value is NaN";
        return nullptr;
    }

    // Every index below the count given out, none twice: marked in a table of bits when
    // that is small beside the points, else found in a sorted copy.
    const char *_indicesFault() const {
        bool twice = false;
        if (inserted / 64 <= indices.size()) {
            std::vector<bool> seen(inserted);
            for (KdIndex i : indices) {
                if (i >= inserted)
                    return "an index is not below the count of inserts";
                twice = twice || seen[i];
                seen[i] = true;
            }
        } else {
            std::vector<KdIndex> sorted(indices.size());
            std::copy(indices.begin(), indices.end(), sorted.begin());
            std::sort(sorted.begin(), sorted.end());
            if (!sorted.empty() && sorted.back() >= inserted)
                return "an index is not below the count of inserts";
            twice = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        }
        return twice ? "two points have the same index" : nullptr;
    }

    // Block b's first position and root: the first block's at 0, then positions
    // non-decreasing (a tree whose points were all erased holds none in a save) and roots
    // increasing, below the count indexed and the node count.
    const char *_blockFault(size_t b) const {
        const bool inOrder =
            b == 0 ? blocks[b].beg == 0 && blocks[b].root == 0
                   : blocks[b - 1].beg <= blocks[b].beg && blocks[b - 1].root < blocks[b].root;
        if (!inOrder || blocks[b].root >= nodes.size() || blocks[b].beg > indexed)
            return "the search trees' ranges are out of order";
        return nullptr;
    }

    // Walks block b's nodes in preorder: each must be the next one of the array and split
    // its positions (a side may hold none: its points were erased before the save), a leaf
    // must hold exactly the positions it is given (or fewer, the holes after it, where
    // allowed), and its points must lie in its cell, the box that the gaps on its path
    // leave: the bounds that the searches rely on. The cell is one box, narrowed on the way
    // down and restored from a log of what each depth changed.
    const char *_treeFault(size_t b) {
        const size_t root = blocks[b].root;
        const size_t nodeEnd = b + 1 < blocks.size() ? blocks[b + 1].root : nodes.size();
        const size_t end = b + 1 < blocks.size() ? blocks[b + 1].beg : indexed;
        _openCell();
        std::vector<Visit> stack{{root, blocks[b].beg, end, 0, 0, Key()}};
        size_t next = root;
        while (!stack.empty()) {
            const Visit v = stack.back();
            stack.pop_back();
            if (v.node != next || next >= nodeEnd)
                return "a search tree is malformed";
            ++next;
            _narrow(v);
            const KdNode<Key> &node = nodes[v.node];
            const char *why =
                node.right == 0 ? _leafFault(node, v) : _innerFault(node, v, nodeEnd, stack);
            if (why != nullptr)
                return why;
        }
        return next != nodeEnd ? "a search tree is malformed" : nullptr;
    }

    // The cell of a root: unbounded; none to keep (and no room taken) without points. A Key
    // with limits starts at them, every entry bounded; another starts with none bounded.
    void _openCell() {
        const size_t half = keys.empty() ? 0 : dimension;
        typedef std::numeric_limits<Key> Limits;
        if constexpr (Limits::is_specialized) {
            cell.assign(half, Limits::has_infinity ? -Limits::infinity() : Limits::lowest());
            cell.resize(2 * half, Limits::has_infinity ? Limits::infinity() : (Limits::max)());
            bounded.assign(2 * half, 1);
        } else {
            cell.assign(2 * half, Key());
            bounded.assign(2 * half, 0);
        }
        log.clear();
    }

    // Restores the cell to v's parent's, then narrows it by the split above v.
    void _narrow(const Visit &v) {
        for (; log.size() >= v.depth && !log.empty(); log.pop_back()) {
            cell[log.back().at] = log.back().old;
            bounded[log.back().at] = log.back().bounded;
        }
        if (!cell.empty() && v.depth > 0) {
            Key &x = cell[v.at];
            log.push_back(Narrowed{v.at, x, bounded[v.at] != 0});
            if (!bounded[v.at] || (v.at < dimension ? x < v.bound : v.bound < x))
                x = v.bound;
            bounded[v.at] = 1;
        }
    }

    const char *_leafFault(const KdNode<Key> &node, const Visit &v) {
        if (node.cmp != v.beg || (holesAllowed ? node.end > v.end : node.end != v.end))
            return "a leaf does not hold its positions";
        holes += v.end - node.end;
        const size_t len = node.end - node.cmp;
        if (keys.empty() || len == 0)
            return nullptr;
        if (!_cellHolds(node.cmp, len))
            return "a split's bounds do not hold its points";
        // A longer leaf than any build makes holds equal points, and the searches read its
        // first point for all of them.
        if (len > kdLeafMax && !_allEqual(node.cmp, len)) {
            static const std::string differ =
                stringPrintf("a leaf of more than %zu points holds points that differ", kdLeafMax);
            return differ.c_str();
        }
        return nullptr;
    }

    // Whether the leaf of len points from position beg, stored by dimension, lies in the
    // cell.
    bool _cellHolds(size_t beg, size_t len) const {
        const size_t d = dimension;
        const Key *lo = cell.data(), *hi = lo + d;
        bool inside = true;
        const Key *x = keys.data() + beg * d;
        for (size_t c = 0; c < d; ++c) {
            if constexpr (std::numeric_limits<Key>::is_specialized) {  // every entry bounded
                for (size_t i = 0; i < len; ++i, ++x) {  // no branch: both sides always
                    inside &= !(*x < lo[c]);
                    inside &= !(hi[c] < *x);
                }
            } else {
                const bool low = bounded[c] != 0, high = bounded[d + c] != 0;
                for (size_t i = 0; i < len; ++i, ++x) {
                    inside &= !(low && *x < lo[c]);
                    inside &= !(high && hi[c] < *x);
                }
            }
        }
        return inside;
    }

    // Whether the leaf of len points from position beg, stored by dimension, holds equal
    // points only.
    bool _allEqual(size_t beg, size_t len) const {
        const size_t d = dimension;
        const Key *k = keys.data() + beg * d;
        bool differ = false;
        for (size_t c = 0; c < d; ++c)
            for (size_t i = 1; i < len; ++i)
                differ |= k[c * len + i] < k[c * len] || k[c * len] < k[c * len + i];
        return !differ;
    }

    // An inner node must split along a coordinate, within its positions, before its right
    // side and within the tree, above the deepest level, with a gap of numbers in order;
    // then its sides are to be visited, the left first.
    const char *_innerFault(const KdNode<Key> &node, const Visit &v, size_t nodeEnd,
                            std::vector<Visit> &stack) const {
        if (node.cmp >= dimension || node.right <= v.node + 1 || node.right >= nodeEnd ||
            !(v.beg <= node.end && node.end <= v.end) || v.depth + 1 >= kdDepthMax)
            return "a search tree is malformed";
        if (node.low != node.low || node.high != node.high || node.high < node.low)
            return "a split's bounds do not hold its points";
        stack.push_back(Visit{node.right, node.end, v.end, v.depth + 1, node.cmp, node.high});
        stack.push_back(
            Visit{v.node + 1, v.beg, node.end, v.depth + 1, dimension + node.cmp, node.low});
        return nullptr;
    }
};

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_KDSAVE_HPP
