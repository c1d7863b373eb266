// SPDX-License-Identifier: MIT
// velkpp/dsa/KD_Tree.hpp - definitions of velkpp/dsa/KD_Tree.h, in its order: the forest of
// trees, the checks at the door and the public forms. One tree is in detail/KdStatic.hpp,
// the distances in detail/KdDistances.hpp, the candidate sets in detail/KdCandidates.hpp,
// the save format in detail/KdSave.hpp, the batch's threads in ../detail/ParallelFor.hpp.
#ifndef VELKPP_DSA_KD_TREE_HPP
#define VELKPP_DSA_KD_TREE_HPP

#include "KD_Tree.h"

#include "../detail/Error.hpp"
#include "../detail/Invariant.hpp"
#include "../detail/ParallelFor.hpp"
#include "../utility.hpp"
#include "detail/KdCandidates.hpp"
#include "detail/KdFile.hpp"
#include "detail/KdSave.hpp"
#include "detail/KdStatic.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace velk {

// Dimension 0 marks a tree that cannot take points or be searched yet: _checkTree() refuses both
// until reset() sets a dimension. The counters need explicit zeros; the arrays and the where-table
// start empty by themselves.
template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::KD_Tree()
    : indexed(0), dimension(0), inserted(0), holes(0), located(false) {}

template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::KD_Tree(size_t _dimension)
    : indexed(0), dimension(_dimension), inserted(0), holes(0), located(false) {
    if (_dimension == 0)
        detail::fail<std::invalid_argument>("KD_Tree::KD_Tree", "dimension 0");
}

// The arrays are moved and the counters copied, so for a moment _other still counts points that it
// no longer has. clear() brings its arrays and counters back into step, and since clear() leaves
// the dimension alone, _other can take inserts of the same dimension at once.
template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::KD_Tree(KD_Tree &&_other) noexcept
    : keys(std::move(_other.keys)), values(std::move(_other.values)),
      indices(std::move(_other.indices)), nodes(std::move(_other.nodes)),
      blocks(std::move(_other.blocks)), indexed(_other.indexed), dimension(_other.dimension),
      inserted(_other.inserted), holes(_other.holes), where(std::move(_other.where)),
      located(_other.located) {
    _other.clear();
    if (detail::checkInvariants)
        _verify();
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::operator=(KD_Tree &&_other) noexcept -> KD_Tree & {
    // Without this test a self-move would end in clear() on this very object and lose every point.
    if (this != &_other) {
        keys = std::move(_other.keys);
        values = std::move(_other.values);
        indices = std::move(_other.indices);
        nodes = std::move(_other.nodes);
        blocks = std::move(_other.blocks);
        indexed = _other.indexed;
        dimension = _other.dimension;
        inserted = _other.inserted;
        holes = _other.holes;
        where = std::move(_other.where);
        located = _other.located;
        _other.clear();
    }
    if (detail::checkInvariants)
        _verify();
    return *this;
}

template <typename Keys, typename Key, typename Value>
inline KD_Tree<Keys, Key, Value>::~KD_Tree() {}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::insert(const Keys &key, Value value) {
    _checkTree("KD_Tree::insert", false);
    _checkPoint("KD_Tree::insert", key, "key");
    // Ties in distance are decided by < on the values, and a NaN is neither smaller nor larger
    // than anything, so one NaN would leave the answers without a fixed order. Only floating types
    // can hold one, hence the compile-time test.
    if constexpr (std::is_floating_point_v<Value>)
        if (value != value)
            detail::fail<std::invalid_argument>("KD_Tree::insert", "value is NaN");
    // Both sizes are kept for the rollback below. old counts coordinates and n counts positions; n
    // is also the position the new point gets, at the end of the tail.
    const size_t old = keys.size(), n = indices.size();
    // inserted is the index about to be given out, so the largest Index is still accepted and the
    // point after it is refused. Erased points count here, because their indices are not given out
    // again.
    if (inserted > (std::numeric_limits<Index>::max)())
        detail::fail<std::length_error>("KD_Tree::insert",
                                        stringPrintf("no room beyond %zu points", inserted));
    // values.push_back() is the last step that can throw, so the handler has only the table entry,
    // the coordinates and the index to take back. If a coordinate fails half way, cutting keys to
    // old also drops the coordinates of this point that were already stored.
    try {
        if (located)
            where.append(inserted, static_cast<Index>(n));
        for (size_t c = 0; c < dimension; ++c)
            keys.push_back(key[c]);
        // Position and insertion index differ once points have been erased. After 5 inserts and an
        // erase of index 2 from the tail, n is 4 while inserted is 5: the next point lies at
        // position 4 and carries index 5.
        indices.push_back(static_cast<Index>(inserted));
        values.push_back(std::move(value));
    } catch (...) {
        keys.resize(old);
        indices.resize(n);
        if (located)
            where.truncate(inserted);
        throw;
    }
    ++inserted;
    if (detail::checkInvariants)
        _verifyPlace(inserted - 1);
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::build() {
    // Holes are a reason to rebuild as well: a single tree with erased points in it is made anew
    // over the remaining ones. A tree that holds nothing passes all three tests, so build() on it
    // does nothing, even at dimension 0.
    if (indexed != indices.size() || blocks.size() > 1 || holes != 0)
        _fold(0);
    if (detail::checkInvariants)
        _verify();
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::query(const Keys &point, int k) const -> Value {
    // k is checked while it is still an int. Cast first, a k of -1 would become a huge size_t and
    // pass as a request for all points.
    _openCount("KD_Tree::query", point, k);
    return _answer([&] {
        return _withNearest(point, static_cast<size_t>(k), [](const Answer *answers, size_t count) {
            // count is at least 1 here, since _openCount() asked for k >= 1 and a point in the
            // tree. When k exceeds the number of points, count is that number, so the last answer
            // is the farthest point. The lambda returns a copy, not a reference into the tree.
            return *answers[count - 1].value;
        });
    });
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::rangeQuery(const Keys &point, int k) const -> Values {
    _openCount("KD_Tree::rangeQuery", point, k);
    return _answer([&] {
        // The answers live in storage local to _withNearest() and end with it, so the values have
        // to be copied out inside this callback.
        return _withNearest(point, static_cast<size_t>(k), [](const Answer *answers, size_t count) {
            Values out;
            out.reserve(count);
            for (size_t i = 0; i < count; ++i)
                out.push_back(*answers[i].value);
            return out;
        });
    });
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::nearest(const Keys &point, size_t k) const
    -> std::vector<Neighbor> {
    _openCount("KD_Tree::nearest", point, k);
    // Built where the answers are read and returned as it is, not filled through the form
    // into a vector: one copy less at small k (BM_KdUniform3K1_velkpp_nearest).
    return _answer([&] {
        return _withNearest(point, k, [this](const Answer *answers, size_t count) {
            return _neighbors(answers, count);
        });
    });
}

template <typename Keys, typename Key, typename Value>
template <typename K, typename>
inline auto KD_Tree<Keys, Key, Value>::nearest(std::initializer_list<Key> point, size_t k) const
    -> std::vector<Neighbor> {
    return nearest(Keys(point), k);
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::nearest(const Keys &point, size_t k,
                                               std::vector<Neighbor> &out) const {
    // The arguments are checked outside _answerInto(), which empties out on any exception. That
    // order is what leaves out as it was when k or the point is refused.
    _openCount("KD_Tree::nearest", point, k);
    _answerInto(out, [&] {
        _withNearest(point, k,
                     [&](const Answer *answers, size_t count) { _neighbors(answers, count, out); });
    });
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::within(const Keys &point, double radius2) const
    -> std::vector<Neighbor> {
    std::vector<Neighbor> out;
    within(point, radius2, out);
    return out;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::within(const Keys &point, double radius2,
                                              std::vector<Neighbor> &out) const {
    // A tree without points is no error here, so needsPoints is false; the radius and the point
    // are checked on it all the same.
    _open("KD_Tree::within", point, false, [&] { _checkRadius("KD_Tree::within", radius2); });
    _answerInto(out, [&] {
        // Emptied before the test for points, so that the early return does not hand back the
        // answers of an earlier call.
        out.clear();
        if (size() == 0)
            return;
        // The set is given the start of the value array, so it must be made after the fold, which
        // can reorder the values. _answerInto() sees to that by folding before it calls this
        // lambda.
        detail::KdRadiusSet<Neighbor> best(radius2, values.data());
        _find(point, best);
        best.answer(out);
    });
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::nearest(const std::vector<Keys> &points, size_t k,
                                               unsigned threads) const
    -> std::vector<std::vector<Neighbor>> {
    // An empty batch asks nothing of the tree: it gives an empty result even when the tree has no
    // point or k is 0.
    if (!points.empty()) {
        _checkTree("KD_Tree::nearest", true);
        _checkCount("KD_Tree::nearest", k);
    }
    // The whole batch is checked before the fold and before any thread starts, so a bad last point
    // costs no search and changes nothing.
    for (size_t i = 0; i < points.size(); ++i)
        if (!_pointFits(points[i]))
            detail::fail<std::invalid_argument>(
                "KD_Tree::nearest", stringPrintf("point %zu of the batch: %s", i,
                                                 _pointProblem(points[i], "point").c_str()));
    // The fold writes mutable members, so it has to be over before the threads start. They call
    // _withNearest(), which does not fold by itself, and therefore only read the tree.
    _foldIfDue();
    std::vector<std::vector<Neighbor>> out(points.size());
    // Chunks of queries handed out one at a time keep the threads evenly busy
    // (BM_KdBatch_velkpp_T8).
    detail::parallelFor(points.size(), 64, threads, [&](size_t i) {
        // out has its full length before the threads start and call i writes only element i, so
        // the threads share no element and need no lock.
        out[i] = _withNearest(points[i], k, [this](const Answer *answers, size_t count) {
            return _neighbors(answers, count);
        });
    });
    return out;
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::nearestWithin(const Keys &point, size_t k,
                                                     double radius2) const
    -> std::vector<Neighbor> {
    std::vector<Neighbor> out;
    nearestWithin(point, k, radius2, out);
    return out;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::nearestWithin(const Keys &point, size_t k, double radius2,
                                                     std::vector<Neighbor> &out) const {
    // The arguments are looked at in a fixed order: the dimension, then k, then the radius, then
    // the point. With both k = 0 and a negative radius the caller hears about k.
    _open("KD_Tree::nearestWithin", point, false, [&] {
        _checkCount("KD_Tree::nearestWithin", k);
        _checkRadius("KD_Tree::nearestWithin", radius2);
    });
    _answerInto(out, [&] {
        out.clear();
        if (size() == 0)
            return;
        _withNearest(
            point, k, [&](const Answer *answers, size_t count) { _neighbors(answers, count, out); },
            radius2);
    });
}

template <typename Keys, typename Key, typename Value>
inline size_t KD_Tree<Keys, Key, Value>::countWithin(const Keys &point, double radius2) const {
    _open("KD_Tree::countWithin", point, false,
          [&] { _checkRadius("KD_Tree::countWithin", radius2); });
    return _answer([&] {
        // This set keeps a count and no answers, so the number of points inside the radius takes
        // no memory. On a tree without points the search is skipped and the count is returned as
        // it was initialised.
        detail::KdCountSet<Value> best{radius2};
        if (size() != 0)
            _find(point, best);
        return best.count;
    });
}

template <typename Keys, typename Key, typename Value>
inline std::vector<size_t> KD_Tree<Keys, Key, Value>::inBox(const Keys &low,
                                                            const Keys &high) const {
    std::vector<size_t> out;
    inBox(low, high, out);
    return out;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::inBox(const Keys &low, const Keys &high,
                                             std::vector<size_t> &out) const {
    // The door of the other searches, with two corners in place of a point.
    _checkTree("KD_Tree::inBox", false);
    _checkPoint("KD_Tree::inBox", low, "low corner");
    _checkPoint("KD_Tree::inBox", high, "high corner");
    // Both corners have passed their checks by now. An inverted box is not refused there; _inBox()
    // finds it and appends nothing.
    _answerInto(out, [&] {
        out.clear();
        if (size() == 0)
            return;
        _dispatch([&](auto d) { _inBox<decltype(d)::value>(low, high, out); });
        // The search appends indices in the order of the positions, which a rebuild shuffles.
        // Sorting gives the promised ascending order; no index occurs twice, because a point lies
        // at one position.
        std::sort(out.begin(), out.end());
    });
}

template <typename Keys, typename Key, typename Value>
inline bool KD_Tree<Keys, Key, Value>::erase(size_t index) {
    // Only an index that was never given out is an error. One that was given out and erased since
    // passes this test, and _positionOf() then reports it as not there.
    if (index >= inserted)
        detail::fail<std::out_of_range>(
            "KD_Tree::erase",
            stringPrintf("index %zu, but only %zu points were inserted", index, inserted));
    if (!located)
        _locate();
    const size_t pos = _positionOf(index);
    if (pos == NoPosition)
        return false;
    _eraseAt(pos);
    const bool rebuilt = _shrinkAfterErase();
    if (detail::checkInvariants) {
        if (rebuilt) {
            _verify();
        } else {
            _verifyPlace(index);
            // Position pos now holds the point that was traded in from the end of the leaf or
            // tail, so its entry in the table is checked too. If the erased point was the last of
            // the tail, pos lies past the end and there is nothing to look at.
            if (pos < indices.size())
                _verifyPlace(indices[pos]);
        }
    }
    return true;
}

template <typename Keys, typename Key, typename Value>
inline size_t KD_Tree<Keys, Key, Value>::getInsertCount() const {
    return inserted;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::save(std::ostream &out) const {
    // Besides being trivially copyable, the values must be of a kind that a rebuild moves. Then
    // the value array runs by position like the other arrays; otherwise it would run by insertion
    // index.
    static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value> &&
                      detail::kdValuesMove<Value>,
                  "KD_Tree::save and KD_Tree::load need trivially copyable Key and Value types");
    detail::kdSave<Key, Value>(out, keys, values, indices, nodes, blocks, dimension, inserted,
                               indexed);
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::load(std::istream &in) -> KD_Tree {
    static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value> &&
                      detail::kdValuesMove<Value>,
                  "KD_Tree::save and KD_Tree::load need trivially copyable Key and Value types");
    detail::KdReader r(in);
    // Everything is read into a local tree, which is destroyed if reading or checking fails, so
    // the caller receives a checked tree or an exception. Its holes and located keep their initial
    // 0 and false: a save contains no erased points, and the first erase after loading makes the
    // where-table.
    KD_Tree tree;
    const detail::KdFormatCounts counts = detail::kdLoad<Key, Value>(
        r, tree.keys, tree.values, tree.indices, tree.nodes, tree.blocks);
    tree.dimension = static_cast<size_t>(counts.dimension);
    tree.inserted = static_cast<size_t>(counts.inserted);
    tree.indexed = static_cast<size_t>(counts.indexed);
    // The searches follow the node links and position ranges without checking them, so the loaded
    // arrays must be examined before the tree is handed out. The last argument, false, means that
    // no holes are allowed here, unlike in _brokenInvariant().
    if (const char *why = detail::KdTreeCheck<Key, Value>(tree.keys, tree.values, tree.indices,
                                                          tree.nodes, tree.blocks, tree.dimension,
                                                          tree.inserted, tree.indexed, false)
                              .fault())
        detail::fail<std::runtime_error>("KD_Tree::load", why);
    if (detail::checkInvariants)
        tree._verify();
    return tree;
}

template <typename Keys, typename Key, typename Value>
inline size_t KD_Tree<Keys, Key, Value>::size() const {
    // indices has an entry per position, including those in the trees whose point was erased. With
    // 100 points in the trees and 3 of them erased there are 100 positions and 3 holes, so size()
    // is 97 while getInsertCount() stays 100.
    return indices.size() - holes;
}

template <typename Keys, typename Key, typename Value>
inline size_t KD_Tree<Keys, Key, Value>::getDimension() const {
    return dimension;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::reserve(size_t n) {
    // The 1ull makes the sum unsigned long long. In 32 bits the largest Index plus 1 would wrap to
    // 0 instead of giving 4294967296.
    constexpr unsigned long long most = (std::numeric_limits<Index>::max)() + 1ull;
    if (static_cast<unsigned long long>(n) > most)
        detail::fail<std::length_error>(
            "KD_Tree::reserve",
            stringPrintf("no room for %zu points; a tree holds at most %llu", n, most));
    // Dividing the limit keeps n * dimension below from overflowing and reserving too little. A
    // default tree has dimension 0, which must not be divided by; it reserves no coordinates, but
    // does get room for values and indices.
    if (dimension != 0 && n > keys.max_size() / dimension)
        detail::fail<std::length_error>(
            "KD_Tree::reserve",
            stringPrintf("no room for %zu points of dimension %zu", n, dimension));
    // Only the arrays that grow with each point get room here. The nodes get theirs when a fold
    // builds a tree, and the where-table grows with the inserts, so those two can still allocate
    // later.
    keys.reserve(n * dimension);
    values.reserve(n);
    indices.reserve(n);
    if (detail::checkInvariants)
        _verify();
}

// Sets all arrays and counters without relying on their agreeing beforehand; the move operations
// need that, since they call it on a tree whose arrays are already gone. Indices start again at 0,
// so an index kept from before a clear() may later name a different point.
template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::clear() noexcept {
    keys.clear();
    values.clear();
    indices.clear();
    nodes.clear();
    blocks.clear();
    indexed = 0;
    inserted = 0;
    holes = 0;
    where.release(0);
    located = false;
    if (detail::checkInvariants)
        _verify();
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::reset(size_t _dimension) {
    // Checked before clear(), so that a refused dimension costs no points.
    if (_dimension == 0)
        detail::fail<std::invalid_argument>("KD_Tree::reset", "dimension 0");
    clear();
    dimension = _dimension;
    if (detail::checkInvariants)
        _verify();
}

// check is passed in as a callable so that a search's own arguments are tested between the tree
// and the point. Every search form calls this, or the same checks directly, before it folds, which
// is why a refused call leaves the tree unchanged.
template <typename Keys, typename Key, typename Value>
template <typename Check>
inline void KD_Tree<Keys, Key, Value>::_open(const char *member, const Keys &point,
                                             bool needsPoints, Check &&check) const {
    _checkTree(member, needsPoints);
    check();
    _checkPoint(member, point, "point");
}

template <typename Keys, typename Key, typename Value>
template <typename Count>
inline void KD_Tree<Keys, Key, Value>::_openCount(const char *member, const Keys &point,
                                                  Count k) const {
    _open(member, point, true, [&] { _checkCount(member, k); });
}

// Inlined by force: insert() calls it once a point, and as a call it showed in
// BM_KdUniform3Build_velkpp.
template <typename Keys, typename Key, typename Value>
VELKPP_DETAIL_INLINE void KD_Tree<Keys, Key, Value>::_checkTree(const char *member,
                                                                bool needsPoints) const {
    if (dimension == 0)
        detail::fail<std::logic_error>(member, "the tree has dimension 0; reset() gives it one");
    if (needsPoints && size() == 0)
        detail::fail<std::out_of_range>(member, "the tree holds no point");
}

template <typename Keys, typename Key, typename Value>
template <typename Count>
inline void KD_Tree<Keys, Key, Value>::_checkCount(const char *member, Count k) {
    // Count is int for query() and rangeQuery() and size_t elsewhere. For an int this also catches
    // negative numbers, and the message shows them as given, such as "k is -3"; for a size_t only
    // 0 can fail.
    if (k < 1)
        detail::fail<std::invalid_argument>(
            member, stringPrintf("k is %lld, not at least 1", static_cast<long long>(k)));
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_checkRadius(const char *member, double radius2) {
    // Written as a negated >= because every comparison with NaN is false: radius2 < 0.0 would let
    // a NaN through. Zero passes and finds exact matches, and +inf passes and sets no limit.
    if (!(radius2 >= 0.0))
        detail::fail<std::invalid_argument>(
            member, stringPrintf("radius2 is %g, not a number at least 0", radius2));
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_checkPoint(const char *member, const Keys &point,
                                                   const char *what) const {
    if (!_pointFits(point))
        detail::fail<std::invalid_argument>(member, _pointProblem(point, what));
}

template <typename Keys, typename Key, typename Value>
inline bool KD_Tree<Keys, Key, Value>::_pointFits(const Keys &point) const {
    // A longer point is accepted and its surplus coordinates are never read. At dimension 2 the
    // point {1, 2, NaN} fits.
    if (point.size() < dimension)
        return false;
    // A value unequal to itself is a NaN; for an integral Key the test is never true.
    for (size_t c = 0; c < dimension; ++c)
        if (point[c] != point[c])
            return false;
    return true;
}

// May only be called after _pointFits() returned false for the same point. The search for the NaN
// below has no upper bound of its own: it ends because a point that is long enough and still does
// not fit has a NaN below the dimension.
template <typename Keys, typename Key, typename Value>
inline std::string KD_Tree<Keys, Key, Value>::_pointProblem(const Keys &point,
                                                            const char *what) const {
    if (point.size() < dimension)
        return stringPrintf("%s of %zu coordinates, dimension %zu", what,
                            static_cast<size_t>(point.size()), dimension);
    size_t c = 0;
    while (!(point[c] != point[c]))  // a coordinate below the dimension is NaN
        ++c;
    return stringPrintf("coordinate %zu of the %s is NaN", c, what);
}

template <typename Keys, typename Key, typename Value>
template <typename F>
inline auto KD_Tree<Keys, Key, Value>::_answer(F &&answer) const {
    // The fold comes first because it reorders positions and replaces nodes; answer() must see the
    // arrays in their final state for this query.
    _foldIfDue();
    return answer();
}

template <typename Keys, typename Key, typename Value>
template <typename Out, typename F>
inline void KD_Tree<Keys, Key, Value>::_answerInto(Out &out, F &&answer) const {
    // The fold is inside the try block too, so running out of memory there empties out just as a
    // failure during the search does. The caller never finds answers from an earlier query, or
    // half of the new ones, after an error.
    try {
        _foldIfDue();
        answer();
    } catch (...) {
        out.clear();
        throw;
    }
}

// Picks the cheapest set of candidates for the number of answers possible, searches with it and
// calls f on the result, best first. The answers live in a local set, so f has to copy what it
// wants to keep; it returns before they go.
template <typename Keys, typename Key, typename Value>
template <typename F>
inline auto KD_Tree<Keys, Key, Value>::_withNearest(const Keys &point, size_t k, F &&f,
                                                    double radius2) const {
    // With no radius every point is offered until the set is full.
    [[maybe_unused]] const bool full = radius2 == std::numeric_limits<double>::infinity();
    // No more than size() answers can exist, so a huge k does not make the lists below huge: k =
    // 1000 on a tree of 5 points gives m = 5. With a radius m is only an upper limit, and f is
    // told how many were found.
    const size_t m = (std::min)(k, size());
    if (m <= 1) {  // 1 where a query without a radius can reach: never an empty tree
        detail::KdNearestSet<Value> best(radius2);
        _find(point, best);
        assert((!full || best.best.value != nullptr) && "every point is offered");
        // The value pointer stays null until a point is taken, so it tells whether there is an
        // answer at all. With a radius that no point lies in, f is called with a count of 0.
        return f(static_cast<const Answer *>(&best.best), size_t{best.best.value != nullptr});
    }
    // Up to this size the candidates lie on the stack, so a small query allocates nothing for
    // them.
    if (m <= detail::kdSortedMax) {
        Answer list[detail::kdSortedMax];
        detail::KdSortedSet<Value> best(list, m, radius2);
        _find(point, best);
        assert((!full || best.count == m) && "every point is offered until the set is full");
        return f(static_cast<const Answer *>(list), best.count);
    }
    if (m <= detail::kdInsertMax) {
        // The list has its full length from the start, so its size says nothing about the result.
        // With a radius fewer than m entries may be filled, and best.count gives the number that f
        // may read.
        AnswerList list(m);
        detail::KdSortedSet<Value> best(list.data(), m, radius2);
        _find(point, best);
        return f(static_cast<const Answer *>(list.data()), best.count);
    }
    // This list starts empty and grows with the candidates, so here its size is the count.
    AnswerList list;
    detail::KdHeapSet<Value> best(list, m, radius2);
    _find(point, best);
    assert((!full || list.size() == m) && "every point is offered until the set is full");
    // The set leaves a heap with the worst answer at the front. sort_heap() turns it into
    // ascending order, which is the best-first order that f expects.
    std::sort_heap(list.begin(), list.end());
    return f(static_cast<const Answer *>(list.data()), list.size());
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::_neighbors(const Answer *answers, size_t count) const
    -> std::vector<Neighbor> {
    std::vector<Neighbor> out;
    _neighbors(answers, count, out);
    return out;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_neighbors(const Answer *answers, size_t count,
                                                  std::vector<Neighbor> &out) const {
    // The return type of the last lambda is spelled out because without it the lambda would return
    // a Value by copy for every answer before that is written to out.
    detail::kdWriteNeighbors(
        out, count, [&](size_t i) { return answers[i].index; },
        [&](size_t i) { return answers[i].dist2; },
        [&](size_t i) -> const Value & { return *answers[i].value; });
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_foldIfDue() const {
    // With 31 points pending the query scans them; the 32nd makes the next query fold.
    if (indices.size() - indexed < TailMax)
        return;
    // The logarithmic method: the tail joins the blocks at the back that are at most
    // twice as large as what is merged so far. Block sizes then more than double
    // towards the front, so there are O(log n) blocks and a point is rebuilt O(log n)
    // times, each time into a block at least 1.5 times as large.
    size_t first = blocks.size(), merged = indices.size() - indexed;
    // Sizes are compared in positions, holes included. With blocks of 200 and 40 and a tail of 32,
    // the 40 is at most 64 and joins, making 72; the 200 exceeds 144 and stays. first is then 1
    // and the sizes become 200 and 72. If no block joins, first equals blocks.size() and the tail
    // becomes a tree of its own.
    while (first > 0 && _blockEnd(first - 1) - blocks[first - 1].beg <= 2 * merged) {
        --first;
        merged += _blockEnd(first) - blocks[first].beg;
    }
    _fold(first);
    if (detail::checkInvariants)
        _verify();
}

template <typename Keys, typename Key, typename Value>
inline size_t KD_Tree<Keys, Key, Value>::_blockEnd(size_t block) const {
    // The blocks lie side by side, so one ends where the next begins; the last ends where the tail
    // starts.
    return block + 1 < blocks.size() ? blocks[block + 1].beg : indexed;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_fold(size_t first) const {
    // Positions from beg and nodes from nodeBeg belong to the part being rebuilt; whatever lies
    // before them is left untouched. When first equals blocks.size() there is no tree to take
    // apart and beg is the start of the tail.
    const size_t beg = first < blocks.size() ? blocks[first].beg : indexed;
    const size_t nodeBeg = first < blocks.size() ? blocks[first].root : nodes.size();
    // Coordinates lie by dimension in a leaf but point by point in the tail. These leaves are
    // about to join the tail, so their layout is undone first, while the nodes still tell where
    // each leaf is; _squeeze() then moves whole points.
    _dispatch([&](auto d) {
        detail::KdBuilder<Key, Value, decltype(d)::value>(keys, values, indices, nodes, dimension)
            .layLeaves(nodeBeg, false);
    });
    // From here on the points from beg are the tail, scanned directly: a state that
    // answers correctly if memory runs out below, and the next query tries again.
    _squeeze(first);
    // Only now may the blocks and nodes go, since _squeeze() reads them to find the leaves and
    // their holes.
    blocks.resize(first);
    nodes.resize(nodeBeg);
    indexed = beg;
    // All points of this part were erased, or there were none. Returning here keeps a block
    // without points out of the list.
    if (beg == indices.size())
        return;
    try {
        // Room for the new block is taken before the work starts, so the push_back() after the
        // build has no need to allocate and cannot fail with the tree already built.
        blocks.reserve(first + 1);
        _dispatch([&](auto d) {
            constexpr size_t D = decltype(d)::value;
            // The splits give fewer than 4n / leaf size nodes for n points. Reserving that
            // costs no memory beyond the pages used, and spares the copy and the doubled
            // peak of a growing array (kd_memory); growth stays geometric across folds.
            const size_t want = nodeBeg + 4 * (indices.size() - beg) / detail::kdLeafSize<D> + 1;
            if (nodes.capacity() < want)
                nodes.reserve((std::max)(want, 2 * nodes.capacity()));
            detail::KdBuilder<Key, Value, D> builder(keys, values, indices, nodes, dimension);
            builder.build(beg, indices.size());
            // The new leaves get their by-dimension layout last, when the nodes that give their
            // ranges exist.
            builder.layLeaves(nodeBeg, true);
        });
    } catch (...) {
        // Only the nodes of the unfinished tree need removing: blocks and indexed already describe
        // these points as the tail.
        nodes.resize(nodeBeg);
        throw;
    }
    // The block and indexed change together, which turns the tail into a tree. The build moved the
    // points about, so their places are noted afterwards.
    blocks.push_back(Block{beg, nodeBeg});
    indexed = indices.size();
    _relocate(beg, indexed);
}

// Tries the dimensions 1 to FixedMax. f receives an integral_constant, whose type carries D, so
// the callers can use it as a template argument.
template <typename Keys, typename Key, typename Value>
template <typename F>
inline void KD_Tree<Keys, Key, Value>::_dispatch(F &&f) const {
    _dispatchAmong(f, std::make_index_sequence<FixedMax>());
}

// The || stops at the first match, so f runs exactly once; the comma with true is there because
// f's own result is not used. Dimension 3 calls f with 3; dimension 12 matches none of 1 to 8 and
// calls f with 0, as does dimension 0.
template <typename Keys, typename Key, typename Value>
template <typename F, size_t... D>
inline void KD_Tree<Keys, Key, Value>::_dispatchAmong(F &&f, std::index_sequence<D...>) const {
    // f(D + 1) for the D + 1 equal to the dimension, else f(0).
    if (!((dimension == D + 1 && (f(std::integral_constant<size_t, D + 1>()), true)) || ...))
        f(std::integral_constant<size_t, 0>());
}

template <typename Keys, typename Key, typename Value>
template <typename Best>
inline void KD_Tree<Keys, Key, Value>::_find(const Keys &point, Best &best) const {
    _dispatch([&](auto d) { _search<decltype(d)::value>(point, best); });
}

template <typename Keys, typename Key, typename Value>
template <size_t D, typename Best>
inline void KD_Tree<Keys, Key, Value>::_search(const Keys &point, Best &best) const {
    const detail::KdSearcher<Key, Value, D> trees(keys, values, indices, nodes, dimension);
    static_assert(detail::kdDepthMax <= detail::kdPendingMax,
                  "a fixed-limit search holds every level");
    // One candidate set passes through all the trees and then the tail, so the result is the best
    // of all points and not the best of each tree. As the order of answers is fixed by distance,
    // value and index, the order of the visits affects only speed.
    auto searchAll = [&](const Key *q, double *dist2_v) {
        for (const Block &block : blocks) {  // the largest first: its answers prune the rest
            if constexpr (D != 0 && detail::kdFixedLimit<Best>)
                trees.searchFixed(block.root, q, best);
            else
                trees.search(block.root, q, dist2_v, best);
        }
        trees.scan(indexed, indices.size(), q, best);
    };
    // Here the dimension is known only at run time, so each query allocates its two work arrays
    // and may run out of memory doing so. With a fixed D they lie on the stack.
    if constexpr (D == 0) {
        std::vector<Key> q(dimension);
        std::vector<double> dist2_v(dimension, 0.0);
        for (size_t c = 0; c < dimension; ++c)
            q[c] = point[c];
        searchAll(q.data(), dist2_v.data());
    } else {
        // The point holds at least D coordinates; bounding the copy by its size as well
        // keeps an optimiser that sees a shorter point in a caller from finding a read
        // past it on a path that is never taken.
        Key q[D] = {};
        double dist2_v[D] = {};
        const size_t have = (std::min)(D, static_cast<size_t>(point.size()));
        for (size_t c = 0; c < have; ++c)
            q[c] = point[c];
        searchAll(q, dist2_v);
    }
}

template <typename Keys, typename Key, typename Value>
template <size_t D>
inline void KD_Tree<Keys, Key, Value>::_inBox(const Keys &low, const Keys &high,
                                              std::vector<size_t> &out) const {
    // Both corners share one allocation, the low one first. For a box from {0, 1} to {5, 6} it
    // holds 0, 1, 5, 6, and hi is lo + 2.
    std::vector<Key> corners(2 * dimension);
    for (size_t c = 0; c < dimension; ++c) {
        // Returns before any search, so nothing is appended. Equal bounds are not empty: a box
        // with low equal to high finds the points lying exactly there.
        if (high[c] < low[c])
            return;  // an empty box
        corners[c] = low[c];
        corners[dimension + c] = high[c];
    }
    const Key *lo = corners.data(), *hi = lo + dimension;
    const detail::KdSearcher<Key, Value, D> trees(keys, values, indices, nodes, dimension);
    for (const Block &block : blocks)
        trees.box(block.root, lo, hi, out);
    trees.boxScan(indexed, indices.size(), lo, hi, out);
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_locate() {
    // From the oldest remaining point's index on: none before it needs a place.
    size_t oldest = inserted;
    // A node whose right is 0 is a leaf; its cmp is then its first position and its end is one
    // past its last remaining point. Going by leaves instead of by positions skips any erased
    // points that lie behind a leaf's end.
    for (const Node &node : nodes)
        if (node.right == 0)
            for (size_t p = node.cmp; p < node.end; ++p)
                oldest = (std::min)(oldest, static_cast<size_t>(indices[p]));
    for (size_t p = indexed; p < indices.size(); ++p)
        oldest = (std::min)(oldest, static_cast<size_t>(indices[p]));
    detail::KdPlaces<Index> table;
    // The table is sized from these three numbers. With 1000 indices given out, the oldest
    // remaining one 900 and 40 points left, the 100 indices from 900 on are more than twice 40, so
    // by the rule given at where the table has an entry per point instead of per index.
    table.reset(oldest, inserted, size());
    auto note = [&](size_t beg, size_t end) {
        for (size_t p = beg; p < end; ++p)
            table.note(indices[p], static_cast<Index>(p));
    };
    for (const Node &node : nodes)
        if (node.right == 0)
            note(node.cmp, node.end);
    note(indexed, indices.size());
    table.seal();
    where.swap(table);
    located = true;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_relocate(size_t beg, size_t end) const {
    // Until the first erase there is no table to keep, so a tree that never erases skips this
    // loop.
    if (located)
        for (size_t p = beg; p < end; ++p)
            where.set(indices[p], static_cast<Index>(p));
}

template <typename Keys, typename Key, typename Value>
inline size_t KD_Tree<Keys, Key, Value>::_leafOf(size_t pos) const {
    // Needs a pos below indexed. The blocks lie in ascending order and the first begins at 0, so
    // the walk from the back always stops.
    size_t block = blocks.size() - 1;
    while (blocks[block].beg > pos)
        --block;
    size_t i = blocks[block].root;
    // In an inner node end is where the left child's positions stop; that child is the next node,
    // i + 1. An erase lowers only a leaf's end, never an inner one, so the way down also leads to
    // the right leaf for a position that is a hole.
    while (nodes[i].right != 0)
        i = pos < nodes[i].end ? i + 1 : nodes[i].right;
    return i;
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_squeeze(size_t first) const {
    // The tail has no holes, so there is nothing to drop when no tree is taken apart.
    if (holes == 0 || first == blocks.size())
        return;
    const size_t beg = blocks[first].beg;
    // to is the next position to fill and never overtakes the position read, because the leaves
    // come in ascending order of position. Take leaves at 0-3 and 4-7 with a hole at 3, and a tail
    // at 8-9: 4-7 move to 3-6, the tail to 7-8, and to ends at 9.
    size_t to = beg;
    auto keep = [&](size_t from, size_t end) {
        for (size_t p = from; p < end; ++p, ++to)
            if (p != to)
                detail::kdSwapPoints(keys.data(), values.data(), indices.data(), dimension, to, p);
    };
    for (size_t i = blocks[first].root; i < nodes.size(); ++i)
        if (nodes[i].right == 0)
            keep(nodes[i].cmp, nodes[i].end);
    // At this point to stands where the kept tree points end, so the distance to indexed is the
    // number of holes just skipped: 8 - 7 = 1 in the example above. Once the tail is moved too, to
    // no longer tells that.
    holes -= indexed - to;
    keep(indexed, indices.size());
    // The points were swapped and not overwritten, so the erased ones have gathered at the end,
    // where the cut removes them.
    keys.resize(to * dimension);
    if constexpr (detail::kdValuesMove<Value>)  // else values stay by index
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(to), values.end());
    indices.resize(to);
    _relocate(beg, to);
}

template <typename Keys, typename Key, typename Value>
inline bool KD_Tree<Keys, Key, Value>::_shrinkAfterErase() {
    // Swapping with empty temporaries gives the memory back, which clear() on a vector would not.
    // inserted and located stay as they are, so the next insert takes the next index and is
    // appended to the where-table.
    if (size() == 0) {
        // Every array released; the indices given out stay given out.
        decltype(keys)().swap(keys);
        if constexpr (detail::kdValuesMove<Value>)  // else the next index finds its place
            decltype(values)().swap(values);
        decltype(indices)().swap(indices);
        Nodes().swap(nodes);
        std::vector<Block>().swap(blocks);
        where.release(inserted);
        indexed = holes = 0;
        return true;
    }
    // Holes may equal the remaining points but not exceed them. Of 100 points in one tree, the
    // 50th erase leaves 50 holes and 50 points and changes nothing more; the 51st leaves 51 and 49
    // and rebuilds. A rebuild thus follows more erases than it has points to handle.
    if (holes <= size())
        return false;
    try {
        _fold(0);
        keys.shrink_to_fit();
        if constexpr (detail::kdValuesMove<Value>)
            values.shrink_to_fit();
        indices.shrink_to_fit();
        nodes.shrink_to_fit();
        // _fold() has already noted the new places in the old table. Making the table anew only
        // lets it begin at a later index or change its form, so if this step runs out of memory
        // the old table still serves.
        _locate();  // from the oldest remaining point's index on, or by point
    } catch (...) {
        // Out of memory: the holes that the fold reached are gone all the same, and
        // every answer stays right.
    }
    // True even when memory ran out on the way: the arrays may have changed by then, so the caller
    // has to check the whole tree and not just two places.
    return true;
}

// The extra test matters only for the one position whose number equals Gone. The point counts as
// present if that position carries its index and, inside a tree, lies before its leaf's end;
// behind the end it is a hole.
template <typename Keys, typename Key, typename Value>
inline size_t KD_Tree<Keys, Key, Value>::_positionOf(size_t index) const {
    const size_t pos = where.get(index);
    // With 2^32 positions the last one is numbered as Gone: then it is looked at.
    if (pos == Gone && !(indices.size() > Gone && indices[pos] == index &&
                         (pos >= indexed || pos < nodes[_leafOf(pos)].end)))
        return NoPosition;
    return pos;
}

// The table entry must be set to Gone before anything is swapped, since afterwards indices[pos]
// names the point that was moved in.
template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_eraseAt(size_t pos) {
    where.set(indices[pos], Gone);
    // The point trades places with the last point of its leaf, or of the tail, which the
    // leaf or the tail then no longer holds.
    const bool pending = pos >= indexed;
    size_t last;
    if (pending) {
        last = indices.size() - 1;
        detail::kdSwapPoints(keys.data(), values.data(), indices.data(), dimension, pos, last);
    } else {
        // A leaf's points are stored by dimension, its erased ones point by point after it.
        Node &leaf = nodes[_leafOf(pos)];
        // Lowering end hides the position from every search, but the position itself stays until a
        // fold drops it; holes counts it so that size() is right. In a leaf over 10-13, erasing
        // position 11 gives last = 13: the point from 13 moves to 11 and the erased one to 13.
        last = --leaf.end;
        ++holes;
        // In a leaf the coordinates of one point are spread out by dimension, so they cannot be
        // swapped as one piece like those in the tail. The count passed is the number of points
        // before the erase, which is why it is last + 1 - leaf.cmp although end is already
        // lowered.
        detail::kdTakeFromLeaf(keys.data() + leaf.cmp * dimension, dimension, last + 1 - leaf.cmp,
                               pos - leaf.cmp);
        using std::swap;
        if constexpr (detail::kdValuesMove<Value>)
            swap(values[pos], values[last]);
        swap(indices[pos], indices[last]);
    }
    // When the erased point was itself the last one, nothing moved in, and indices[pos] is still
    // its own index: noting a place would overwrite the Gone set above and bring the point back.
    if (pos != last)
        where.set(indices[pos], static_cast<Index>(pos));
    // A point in the tail is removed from the arrays for good and leaves no hole. Values that stay
    // by index are not popped, because the last value there belongs to the last index given out
    // and not to the last position.
    if (pending) {
        keys.resize(last * dimension);
        if constexpr (detail::kdValuesMove<Value>)
            values.pop_back();
        indices.pop_back();
    }
}

template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_verify() const {
    const char *broken = nullptr;
    try {
        broken = _brokenInvariant();
    } catch (...) {
        return;  // a Key's comparison threw: the check ends, not the call that made it
    }
    if (broken != nullptr)
        detail::invariantFailed(
            "KD_Tree", broken,
            stringPrintf(
                "dimension %zu, %zu inserted, %zu positions, %zu of them in %zu trees "
                "of %zu nodes, %zu holes; %s",
                dimension, inserted, indices.size(), indexed, blocks.size(), nodes.size(), holes,
                located ? stringPrintf("%zu places noted from index %zu%s", where.noted(),
                                       where.getBase(), where.isSparse() ? ", by point" : "")
                              .c_str()
                        : "no places noted"));
}

template <typename Keys, typename Key, typename Value>
inline auto KD_Tree<Keys, Key, Value>::_brokenInvariant() const -> const char * {
    // The arrays and the blocks' sizes: a point's coordinates and value per position (values
    // that stay by index: one per index given out), the tail after the trees, which tile
    // the positions before it, and the holes that the leaves leave counted.
    if (keys.size() != indices.size() * dimension ||
        values.size() != (detail::kdValuesMove<Value> ? indices.size() : inserted))
        return "the arrays do not hold one point per position";
    if (indexed > indices.size() || blocks.empty() != nodes.empty() ||
        (blocks.empty() && indexed != 0))
        return "the trees do not end where the tail begins";
    // The trees are checked before the loops below use the nodes' ranges to read indices, so a
    // damaged range is reported here first. The final true allows leaves to end before their
    // positions do.
    detail::KdTreeCheck<Key, Value> trees(keys, values, indices, nodes, blocks, dimension, inserted,
                                          indexed, true);
    if (const char *fault = trees.fault())
        return fault;
    if (trees.holeCount() != holes)
        return "the count of holes is not the positions that the leaves leave";
    if (!located)
        return where.empty() ? nullptr : "places are noted before the first erase";
    // The where-table: every point found at its place, and no other place noted.
    if (!where.covers(inserted))
        return "the where-table does not span the indices from its base";
    // live counts the points that were found at their noted place. If the table notes just as many
    // places, it cannot also hold one for a point that is gone.
    size_t live = 0;
    auto placed = [&](size_t beg, size_t end) {
        for (size_t p = beg; p < end; ++p, ++live)
            if (where.get(indices[p]) != static_cast<Index>(p))
                return false;
        return true;
    };
    for (const Node &node : nodes)
        if (node.right == 0 && !placed(node.cmp, node.end))
            return "a point is not where the where-table places it";
    if (!placed(indexed, indices.size()))
        return "a point is not where the where-table places it";
    const size_t noted = where.noted();
    // With 2^32 positions the last one is numbered as Gone (see _positionOf).
    if (noted != live && !(indices.size() > Gone && noted + 1 == live))
        return "the where-table places a point that is not there";
    return nullptr;
}

// The tests run in order and stop at the first failure, so the table's position is compared with
// the size of indices before it is used to read there. An erased index, whose entry is Gone,
// passes; erase() relies on that when it checks the index it has just removed.
template <typename Keys, typename Key, typename Value>
inline void KD_Tree<Keys, Key, Value>::_verifyPlace(size_t index) const {
    const char *broken = nullptr;
    if (keys.size() != indices.size() * dimension ||
        values.size() != (detail::kdValuesMove<Value> ? indices.size() : inserted) ||
        indexed > indices.size() || indices.size() - holes > inserted)
        broken = "the arrays do not hold one point per position";
    else if (located && !where.isSparse() && !where.covers(inserted))
        broken = "the where-table does not span the indices from its base";
    else if (located && where.get(index) != Gone &&
             (where.get(index) >= indices.size() || indices[where.get(index)] != index))
        broken = "a point is not where the where-table places it";
    if (broken != nullptr)
        detail::invariantFailed("KD_Tree", broken,
                                stringPrintf("index %zu; %zu inserted, %zu positions", index,
                                             inserted, indices.size()));
}

}  // namespace velk

#endif  // VELKPP_DSA_KD_TREE_HPP
