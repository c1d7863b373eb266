// SPDX-License-Identifier: MIT
// velkpp/detail/strings/ReplaceAll.hpp - the engine behind stringReplaceAll: every pair's next
// occurrence, the earliest replaced first, in one pass over the text.
#ifndef VELKPP_DETAIL_STRINGS_REPLACEALL_HPP
#define VELKPP_DETAIL_STRINGS_REPLACEALL_HPP

#include "Replace.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velk {
namespace detail {

// The pairs worth searching for, by index: a pair whose first string an earlier pair has
// too never wins, and empty first strings are ignored.
inline std::vector<size_t>
firstOfEach(const std::vector<std::pair<std::string, std::string>> &_pairs) {
    std::vector<size_t> order;
    for (size_t i = 0; i < _pairs.size(); ++i)
        if (!_pairs[i].first.empty())
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&_pairs](size_t a, size_t b) {
        const int c = _pairs[a].first.compare(_pairs[b].first);
        return c != 0 ? c < 0 : a < b;
    });
    std::vector<size_t> kept;
    for (size_t i = 0; i < order.size(); ++i)
        if (i == 0 || _pairs[order[i]].first != _pairs[order[i - 1]].first)
            kept.push_back(order[i]);
    return kept;
}

// The next occurrence of each pair's first string, earliest on top. At one position the
// longest first string comes first, and among equal ones the pair given first. Each pair is
// searched with findFrom, so its search runs over the text once, resuming where the last
// replacement ended: that is faster than one scan testing every pair at every byte
// (BM_ReplaceAll at 10 and 100 pairs).
class ReplaceAllQueue {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    inline ReplaceAllQueue(const std::string &_text, const Pairs &_pairs);
    // The pair whose occurrence at or after _pos comes next by the rules, its position in
    // *_at; nullptr when no pair occurs there.
    inline const std::pair<std::string, std::string> *next(size_t _pos, size_t *_at);

private:
    struct Next {
        size_t at;    // where the pair's first string occurs
        size_t pair;  // its index in pairs
    };
    // Whether a comes after b: the heap's order, so that the top is the one to replace.
    inline bool _later(const Next &_a, const Next &_b) const;
    inline void _push(size_t _pair, size_t _from);

    const std::string &text;
    const Pairs &pairs;
    std::vector<Next> heap;
};

inline ReplaceAllQueue::ReplaceAllQueue(const std::string &_text, const Pairs &_pairs)
    : text(_text), pairs(_pairs) {
    // Each pair searched once: otherwise every replacement would search again for each copy.
    for (size_t i : firstOfEach(pairs))
        _push(i, 0);
}

inline auto ReplaceAllQueue::next(size_t _pos, size_t *_at)
    -> const std::pair<std::string, std::string> * {
    const auto later = [this](const Next &a, const Next &b) { return _later(a, b); };
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const Next top = heap.back();
        heap.pop_back();
        // The search for this pair resumes after the replacement made at _pos or before.
        _push(top.pair, top.at < _pos ? _pos : top.at + pairs[top.pair].first.size());
        if (top.at >= _pos) {
            *_at = top.at;
            return &pairs[top.pair];
        }
    }
    return nullptr;
}

inline bool ReplaceAllQueue::_later(const Next &_a, const Next &_b) const {
    if (_a.at != _b.at)
        return _a.at > _b.at;
    const size_t la = pairs[_a.pair].first.size(), lb = pairs[_b.pair].first.size();
    if (la != lb)
        return la < lb;
    return _a.pair > _b.pair;
}

inline void ReplaceAllQueue::_push(size_t _pair, size_t _from) {
    const size_t at = findFrom(text, _from, pairs[_pair].first);
    if (at == std::string::npos)
        return;
    heap.push_back({at, _pair});
    std::push_heap(heap.begin(), heap.end(),
                   [this](const Next &a, const Next &b) { return _later(a, b); });
}

// The other engine: one scan of the text that, at each position, tries the pairs whose first
// strings begin with the bytes there. The first strings are bucketed by a hash of their first
// `lead` bytes (the shortest one's length, at most 4), each bucket longest first, so the
// first that matches at a position is the one to replace. Its cost grows with the text, not
// with the number of pairs: faster than a search per pair when there are many
// (BM_ReplaceAllEnglish/30).
class ReplaceAllScan {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    inline explicit ReplaceAllScan(const Pairs &_pairs);
    inline std::string run(const std::string &_text) const;

private:
    // Whether some first string of two bytes or more starts with the two at _at, or one of
    // one byte with the byte there.
    inline bool _mayStart(const char *_at) const {
        const size_t two = static_cast<unsigned char>(_at[0]) |
                           static_cast<size_t>(static_cast<unsigned char>(_at[1])) << 8;
        return ((starts[two >> 6] >> (two & 63)) & 1) != 0;
    }
    // The first `lead` bytes at _at, little-endian.
    inline uint32_t _lead(const char *_at) const;
    inline size_t _bucket(uint32_t _lead) const;
    // The pair that matches at _at with the longest first string, or nullptr.
    inline const std::pair<std::string, std::string> *_match(const char *_at,
                                                             const char *_end) const;

    const Pairs &pairs;
    size_t lead = 4;
    unsigned shift = 0;
    std::vector<size_t> start;    // bucket b's pairs are order[start[b], start[b + 1])
    std::vector<size_t> order;    // pair indices by bucket, longest first string first
    std::vector<uint32_t> leads;  // the lead of each pair in order
    std::vector<uint64_t> starts = std::vector<uint64_t>(1024);  // bits of the first two bytes
};

inline ReplaceAllScan::ReplaceAllScan(const Pairs &_pairs) : pairs(_pairs) {
    std::vector<size_t> kept = firstOfEach(pairs);
    for (size_t i : kept)
        lead = (std::min)(lead, pairs[i].first.size());
    unsigned bits = 8;
    while (bits < 16 && (size_t{1} << bits) < 4 * kept.size())
        ++bits;
    shift = 32 - bits;
    std::vector<size_t> bucketOf(pairs.size());
    for (size_t i : kept)
        bucketOf[i] = _bucket(_lead(pairs[i].first.data()));
    std::sort(kept.begin(), kept.end(), [&](size_t a, size_t b) {
        if (bucketOf[a] != bucketOf[b])
            return bucketOf[a] < bucketOf[b];
        return pairs[a].first.size() > pairs[b].first.size();
    });
    start.assign((size_t{1} << bits) + 1, 0);
    for (size_t i : kept)
        ++start[bucketOf[i] + 1];
    for (size_t b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    order = kept;
    for (size_t i : order) {
        const std::string &first = pairs[i].first;
        leads.push_back(_lead(first.data()));
        const size_t b0 = static_cast<unsigned char>(first[0]);
        for (size_t b1 = 0; b1 < 256; ++b1)  // a one-byte first string starts before any byte
            if (first.size() == 1 || b1 == static_cast<unsigned char>(first[1]))
                starts[(b0 | b1 << 8) >> 6] |= uint64_t{1} << ((b0 | b1 << 8) & 63);
    }
}

inline std::string ReplaceAllScan::run(const std::string &_text) const {
    std::string out;
    out.reserve(_text.size());
    const char *const begin = _text.data(), *const end = begin + _text.size();
    const char *copied = begin;
    if (order.empty() || _text.size() < lead)
        return _text;
    for (const char *c = begin, *const last = end - lead; c <= last;) {
        // Most positions start no first string's two bytes: one bit tells
        // (BM_ReplaceAllEnglish/30).
        if (c + 1 < end && !_mayStart(c)) {
            ++c;
            continue;
        }
        const std::pair<std::string, std::string> *const p = _match(c, end);
        if (p == nullptr) {
            ++c;
            continue;
        }
        out.append(copied, static_cast<size_t>(c - copied)).append(p->second);
        c += p->first.size();
        copied = c;
    }
    return out.append(copied, static_cast<size_t>(end - copied));
}

inline uint32_t ReplaceAllScan::_lead(const char *_at) const {
    if (lead == 4) {  // one load
        uint32_t v = 0;
        std::memcpy(&v, _at, 4);
        return v;  // little-endian hosts; else another hash, used as consistently
    }
    uint32_t v = 0;
    for (size_t i = 0; i < lead; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(_at[i])) << (8 * i);
    return v;
}

inline size_t ReplaceAllScan::_bucket(uint32_t _lead) const {
    return static_cast<size_t>((_lead * 0x9E3779B1u) >> shift);
}

inline auto ReplaceAllScan::_match(const char *_at, const char *_end) const
    -> const std::pair<std::string, std::string> * {
    const uint32_t l = _lead(_at);
    const size_t b = _bucket(l);
    for (size_t k = start[b]; k != start[b + 1]; ++k) {
        const std::string &first = pairs[order[k]].first;
        if (leads[k] == l && first.size() <= static_cast<size_t>(_end - _at) &&
            sameBytes(_at + lead, first.data() + lead, first.size() - lead))
            return &pairs[order[k]];
    }
    return nullptr;
}

inline std::string
replaceAllQueued(const std::string &_text,
                 const std::vector<std::pair<std::string, std::string>> &_pairs) {
    ReplaceAllQueue queue(_text, _pairs);
    std::string out;
    out.reserve(_text.size());
    size_t pos = 0, at = 0;
    while (const std::pair<std::string, std::string> *p = queue.next(pos, &at)) {
        out.append(_text, pos, at - pos).append(p->second);
        pos = at + p->first.size();
    }
    return out.append(_text, pos, std::string::npos);
}

inline std::string replaceAll(const std::string &_text,
                              const std::vector<std::pair<std::string, std::string>> &_pairs) {
    // A search per pair is faster for a few pairs, one scan for many: BM_ReplaceAll/10 and /30.
    if (_pairs.size() > 16)
        return ReplaceAllScan(_pairs).run(_text);
    return replaceAllQueued(_text, _pairs);
}

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_STRINGS_REPLACEALL_HPP
