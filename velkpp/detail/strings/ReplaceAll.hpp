// SPDX-License-Identifier: MIT
// velkpp/detail/strings/ReplaceAll.hpp - the engine behind stringReplaceAll: every pair's next
// occurrence, the earliest replaced first, in one pass over the text.
#ifndef VELKPP_DETAIL_STRINGS_REPLACEALL_HPP
#define VELKPP_DETAIL_STRINGS_REPLACEALL_HPP

#include "Replace.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velk {
namespace detail {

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
    // A pair whose first string an earlier pair has too never wins, so it is never searched:
    // otherwise every replacement would search again for each of its copies.
    std::vector<size_t> order;
    for (size_t i = 0; i < pairs.size(); ++i)
        if (!pairs[i].first.empty())
            order.push_back(i);
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        const int c = pairs[a].first.compare(pairs[b].first);
        return c != 0 ? c < 0 : a < b;
    });
    for (size_t i = 0; i < order.size(); ++i)
        if (i == 0 || pairs[order[i]].first != pairs[order[i - 1]].first)
            _push(order[i], 0);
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

inline std::string replaceAll(const std::string &_text,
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

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_STRINGS_REPLACEALL_HPP
