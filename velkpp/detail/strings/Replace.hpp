// SPDX-License-Identifier: MIT
// velkpp/detail/strings/Replace.hpp - the engine behind stringReplace: the search, one
// left-to-right pass, and the sweep that gives the restart rule's result without restarting.
#ifndef VELKPP_DETAIL_STRINGS_REPLACE_HPP
#define VELKPP_DETAIL_STRINGS_REPLACE_HPP

#include "../Error.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#endif

namespace velk {
namespace detail {

// How long the text may grow under the restart rule: max(16 MiB, 16 times what one pass
// of replacements could reach), saturating instead of wrapping. Only replacements longer
// than what they replace count; the text cannot cycle while it grows.
class ReplaceGrowth {
public:
    inline ReplaceGrowth(size_t _n, size_t _from, size_t _to);
    // One more replacement; throws std::length_error once the text passes the limit.
    inline void replaced();

private:
    size_t length;
    size_t limit;
    size_t step;  // bytes each replacement adds
};

inline ReplaceGrowth::ReplaceGrowth(size_t _n, size_t _from, size_t _to)
    : length(_n), limit((std::numeric_limits<size_t>::max)()), step(_to > _from ? _to - _from : 0) {
    const size_t occurrences = _n / _from + 1;
    if (_to != 0 && occurrences > (limit - _n) / _to)
        return;
    const size_t onePass = _n + occurrences * _to;
    if (onePass <= limit / 16)
        limit = (std::max)(size_t{1} << 24, 16 * onePass);
}

inline void ReplaceGrowth::replaced() {
    if (step == 0)
        return;
    length += step;
    if (length > limit)
        fail<std::length_error>("stringReplace", "the text grows past " + std::to_string(limit) +
                                                     " bytes; these replacements may never end");
}

// The caller's bound on the number of replacements.
class ReplaceBudget {
public:
    inline explicit ReplaceBudget(size_t _bound) : bound(_bound), left(_bound) {}
    // n more replacements; throws std::length_error when they pass the bound.
    inline void spend(size_t _n = 1) {
        if (_n > left)
            fail<std::length_error>("stringReplace",
                                    "more than " + std::to_string(bound) + " replacements");
        left -= _n;
    }

private:
    size_t bound;
    size_t left;
};

// Whether the n bytes at a and b are equal. For a few bytes a loop finishes before a call of
// memcmp would have started: BM_DenseShort3.
inline bool sameBytes(const char *a, const char *b, size_t n) {
    if (n > 16)
        return std::memcmp(a, b, n) == 0;
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The first of the candidate positions [c, end) where the len bytes of f start, or end.
// Reads up to c[len - 1] for every candidate c.
inline const char *findPlain(const char *c, const char *end, const char *f, size_t len) {
    const char first = f[0], last = f[len - 1];
    for (; c != end; ++c)
        if (*c == first && c[len - 1] == last && sameBytes(c + 1, f + 1, len - 1))
            return c;
    return end;
}

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
// The candidates among the 16 at c whose first and last bytes match, one bit each.
inline unsigned matchMask(const char *c, size_t len, __m128i first, __m128i last) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + len - 1));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
}

// The same, 32 candidates at a time: a candidate needs its first and its last byte to match
// before the rest is compared, so a near miss costs no branch of its own, where
// std::string::find calls memchr and memcmp for each (BM_SearchNearMiss16), and random text
// costs no mispredicted branch per byte (BM_SearchAbsent). The next occurrence is often
// near, and then a few candidates one by one cost less than a block (BM_SearchLongTo64).
// Where from's first byte is rare, std::string::find's memchr skips ahead somewhat faster
// (BM_SearchLongFromMarker); switching to it there cost more than it saved, measured.
inline const char *findBytes(const char *c, const char *end, const char *f, size_t len) {
    const char *const head = c + (std::min)(static_cast<size_t>(end - c), size_t{4});
    const char *const at = findPlain(c, head, f, len);
    if (at != head)
        return at;
    c = head;
    const __m128i first = _mm_set1_epi8(f[0]), last = _mm_set1_epi8(f[len - 1]);
    for (; end - c >= 32; c += 32) {
        unsigned mask = matchMask(c, len, first, last) | matchMask(c + 16, len, first, last) << 16;
        for (; mask != 0; mask &= mask - 1) {
            const char *const m = c + __builtin_ctz(mask);
            if (sameBytes(m + 1, f + 1, len - 1))
                return m;
        }
    }
    return findPlain(c, end, f, len);
}
#else
inline const char *findBytes(const char *c, const char *end, const char *f, size_t len) {
    return findPlain(c, end, f, len);
}
#endif

// The first occurrence of from in s at or after pos, or npos.
inline size_t findFrom(const std::string &s, size_t pos, const std::string &from) {
    const size_t len = from.size();
    if (s.size() < len || pos > s.size() - len)
        return std::string::npos;
    const char *const base = s.data();
    const char *const start = base + pos, *const end = base + (s.size() - len) + 1;
    const char *at = end;
    if (len == 1) {
        // memchr is the search itself (BM_SearchDenseShort1), but a byte that occurs often is
        // found among the next few before a call of it would have started: BM_DenseShort1.
        const char *const head = start + (std::min)(static_cast<size_t>(end - start), size_t{8});
        const char *c = start;
        while (c != head && *c != from[0])
            ++c;
        if (c != head) {
            at = c;
        } else if (const void *const found =
                       std::memchr(head, from[0], static_cast<size_t>(end - head))) {
            at = static_cast<const char *>(found);
        }
    } else {
        at = findBytes(start, end, from.data(), len);
    }
    return at == end ? std::string::npos : static_cast<size_t>(at - base);
}

// One pass over str itself, for a `to` no longer than `from`: the write position never
// passes the read position, so nothing unread is overwritten.
inline void replaceInPlace(std::string &str, const std::string &from, const std::string &to,
                           ReplaceBudget &budget) {
    size_t w = 0, p = 0;
    for (size_t q; (q = findFrom(str, p, from)) != std::string::npos; p = q + from.size()) {
        budget.spend();
        std::memmove(&str[w], str.data() + p, q - p);
        w += q - p;
        std::memcpy(&str[w], to.data(), to.size());
        w += to.size();
    }
    std::memmove(&str[w], str.data() + p, str.size() - p);
    str.resize(w + (str.size() - p));
}

// Every occurrence in one left-to-right pass, each search resuming after the inserted text.
inline std::string replaceOnePass(std::string str, const std::string &from, const std::string &to,
                                  ReplaceBudget &budget) {
    if (to.size() <= from.size()) {
        replaceInPlace(str, from, to, budget);
        return str;
    }
    // Counting first and allocating once is cheaper than growing: the search costs less
    // than copying the text again at each doubling: BM_LongTo64.
    size_t count = 0;
    for (size_t q = 0; (q = findFrom(str, q, from)) != std::string::npos; q += from.size())
        ++count;
    budget.spend(count);
    std::string out;
    out.reserve(str.size() + count * (to.size() - from.size()));
    size_t p = 0;
    for (size_t q; (q = findFrom(str, p, from)) != std::string::npos; p = q + from.size())
        out.append(str.data() + p, q - p).append(to);
    out.append(str.data() + p, str.size() - p);
    return out;
}

// Same result as searching again from the start after every replacement, in one sweep.
// `out` is the settled prefix and holds no occurrence of `from`; what is left to read is
// the unread part of each pending copy of `to` (innermost last), then str from p. The
// leftmost occurrence of the whole text is therefore the first one to end as the unread
// bytes are appended to `out`. Each replacement pushes a copy of `to`; it is appended
// whole, and since `to` holds no occurrence, only the len - 1 positions before it can
// start one that ends in it. When no copy is left, the last len - 1 positions of `out`
// are tried against the start of str, and then str itself is searched from p. For a whole
// copy of `to`, the positions worth trying are known before the sweep starts.
// Requires: from is not empty and to does not contain it.
class ReplaceSweep {
public:
    inline ReplaceSweep(std::string &_str, const std::string &_from, const std::string &_to,
                        ReplaceBudget &_budget);
    // Whether no replacement can form an occurrence with the bytes around it; one pass
    // then gives the same text.
    inline bool onePassAgrees() const;
    inline std::string run();

private:
    inline void _appendTo();
    inline size_t _firstAtCopy(size_t _start) const;
    inline size_t _firstIn(size_t _lo, size_t _hi, bool _intoText) const;
    inline bool _occursAt(size_t _s, bool _intoText) const;
    inline void _replaceAt(size_t _s);
    inline bool _searchText();
    inline void _replaced();
    inline void _append(const char *_bytes, size_t _n);

    std::string &str;
    const std::string &from, &to;
    ReplaceGrowth growth;
    ReplaceBudget &budget;
    std::string grown;
    // The settled prefix is out[0, w). A `to` no longer than `from` never lets the prefix and
    // the pending copies of `to` outgrow what has been read of str, so str holds it, and no
    // second buffer is filled and copied: BM_EmptyToSparse.
    std::string &out;
    size_t w = 0;
    std::vector<size_t> pending;  // read position in each pending copy of `to`
    size_t p = 0;                 // read position in str
    std::vector<size_t> before;   // k: from may start k bytes before a copy of `to`
    std::vector<size_t> inside;   // j: from may start at j of `to` and run past its end
};

inline ReplaceSweep::ReplaceSweep(std::string &_str, const std::string &_from,
                                  const std::string &_to, ReplaceBudget &_budget)
    : str(_str), from(_from), to(_to), growth(_str.size(), _from.size(), _to.size()),
      budget(_budget), out(_to.size() <= _from.size() ? _str : grown) {
    const size_t len = from.size(), n = to.size();
    for (size_t k = len - 1; k > 0; --k)  // leftmost first
        if (sameBytes(to.data(), from.data() + k, (std::min)(n, len - k)))
            before.push_back(k);
    for (size_t j = n > len - 1 ? n - (len - 1) : 0; j < n; ++j)
        if (sameBytes(to.data() + j, from.data(), n - j))
            inside.push_back(j);
}

inline bool ReplaceSweep::onePassAgrees() const { return before.empty() && inside.empty(); }

inline std::string ReplaceSweep::run() {
    if (&out == &grown)
        grown.resize(str.size());
    for (;;) {
        if (!pending.empty())
            _appendTo();
        else if (!_searchText())
            break;
    }
    out.resize(w);
    return std::move(out);
}

// Appends the rest of the innermost pending copy of `to` and replaces the first
// occurrence that ends in it, or, when it was the last copy, that starts before str.
inline void ReplaceSweep::_appendTo() {
    const size_t start = w, at = pending.back();
    _append(to.data() + at, to.size() - at);
    pending.pop_back();
    const bool last = pending.empty();
    const size_t keep = from.size() - 1;
    size_t s = std::string::npos;
    if (at == 0) {
        s = _firstAtCopy(start);
    } else {  // none starts inside `to`; the last len - 1 of out may run on into str
        s = _firstIn(start - (std::min)(start, keep), start, last);
        if (s == std::string::npos && last)
            s = _firstIn((std::max)(start, w - (std::min)(w, keep)), w, true);
    }
    if (s != std::string::npos)
        _replaceAt(s);
}

// The first occurrence around a whole copy of `to` appended at _start, or npos.
inline size_t ReplaceSweep::_firstAtCopy(size_t _start) const {
    const bool last = pending.empty();
    // `before` runs from the largest k down; those above _start would begin before out
    // does, and near the start of out (a deleting `from` in a run of its own bytes) they
    // are most of the list: BM_LongFromA64Empty.
    const auto fits =
        std::lower_bound(before.begin(), before.end(), _start, std::greater<size_t>());
    for (auto k = fits; k != before.end(); ++k)
        if (_occursAt(_start - *k, last))
            return _start - *k;
    if (last)
        for (size_t j : inside)
            if (_occursAt(_start + j, true))
                return _start + j;
    return std::string::npos;
}

// The first position in [_lo, _hi) of out where from starts, or npos.
inline size_t ReplaceSweep::_firstIn(size_t _lo, size_t _hi, bool _intoText) const {
    for (size_t s = _lo; s < _hi; ++s)
        if (out[s] == from[0] && _occursAt(s, _intoText))
            return s;
    return std::string::npos;
}

// Whether from starts at _s of out; past the end of out it may run on into str from p.
inline bool ReplaceSweep::_occursAt(size_t _s, bool _intoText) const {
    const size_t len = from.size(), inOut = w - _s;
    if (inOut >= len)
        return sameBytes(out.data() + _s, from.data(), len);
    return _intoText && str.size() - p >= len - inOut &&
           sameBytes(out.data() + _s, from.data(), inOut) &&
           sameBytes(str.data() + p, from.data() + inOut, len - inOut);
}

// Replaces the occurrence at _s of out; the bytes of `to` after it are read again.
inline void ReplaceSweep::_replaceAt(size_t _s) {
    const size_t end = _s + from.size();
    if (end > w)
        p += end - w;
    else if (end < w)
        pending.push_back(to.size() - (w - end));
    w = _s;
    _replaced();
}

// No occurrence starts in out: the next one is the first in str from p. False when there
// is none and the rest of str has been appended.
inline bool ReplaceSweep::_searchText() {
    const size_t q = findFrom(str, p, from);
    if (q == std::string::npos) {
        _append(str.data() + p, str.size() - p);
        return false;
    }
    _append(str.data() + p, q - p);
    p = q + from.size();
    _replaced();
    return true;
}

// Reading goes on with a copy of `to`, even an empty one: the occurrences that then
// start in the last bytes of out are tried by _appendTo.
inline void ReplaceSweep::_replaced() {
    budget.spend();
    growth.replaced();
    pending.push_back(0);
}

// Appends to out[0, w), which grows by doubling: resizing the string for every append
// costs more than a short replacement itself, and so does a call of memcpy for a few
// bytes: BM_SwapCascade.
inline void ReplaceSweep::_append(const char *_bytes, size_t _n) {
    if (out.size() - w < _n)
        out.resize((std::max)(2 * out.size(), w + _n));
    char *const o = &out[0] + w;
    if (_n > 16)
        std::memmove(o, _bytes, _n);  // in str itself, o is at or before _bytes
    else
        for (size_t i = 0; i < _n; ++i)
            o[i] = _bytes[i];
    w += _n;
}

// stringReplace with a bound on the number of replacements.
inline std::string replace(std::string str, const std::string &from, const std::string &to,
                           size_t maxReplacements) {
    if (from.empty())
        return str;
    ReplaceBudget budget(maxReplacements);
    if (to.find(from) != std::string::npos)  // restarting would never end
        return replaceOnePass(std::move(str), from, to, budget);
    ReplaceSweep sweep(str, from, to, budget);
    if (sweep.onePassAgrees())
        return replaceOnePass(std::move(str), from, to, budget);
    return sweep.run();
}

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_STRINGS_REPLACE_HPP
