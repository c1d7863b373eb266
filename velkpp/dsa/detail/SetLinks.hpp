// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/SetLinks.hpp - the links and the group count of ConcurrentDisjointSet:
// atomic words that many threads read and swap at once, or, with VELKPP_NO_THREADS, plain
// words for one thread (and no <atomic>).
#ifndef VELKPP_DSA_DETAIL_SETLINKS_HPP
#define VELKPP_DSA_DETAIL_SETLINKS_HPP

#include <cstddef>
#include <vector>

#ifndef VELKPP_NO_THREADS
#include <atomic>
#endif

namespace velk {
namespace detail {

/// n words, each read with acquire and replaced by compare-and-swap with release (acquire on
/// failure): a thread that reads a word another has swapped sees everything that thread
/// wrote before the swap. Without threads, plain loads and stores.
class SetLinks {
#ifdef VELKPP_NO_THREADS
    using Word = size_t;
    static void _init(Word &_word, size_t _value) noexcept { _word = _value; }
#else
    using Word = std::atomic<size_t>;
    // Before any other thread can see the words: the constructor's end publishes them.
    static void _init(Word &_word, size_t _value) noexcept {
        _word.store(_value, std::memory_order_relaxed);
    }
#endif
    std::vector<Word> words;

public:
    /// Word i holds i.
    explicit SetLinks(size_t _n) : words(_n) {
        for (size_t i = 0; i < _n; ++i)
            _init(words[i], i);
    }
    size_t size() const noexcept { return words.size(); }

    size_t load(size_t i) const noexcept {
#ifdef VELKPP_NO_THREADS
        return words[i];
#else
        return words[i].load(std::memory_order_acquire);
#endif
    }

    /// Replaces word i by _desired if it holds _expected; whether it did.
    bool swapIf(size_t i, size_t _expected, size_t _desired) noexcept {
#ifdef VELKPP_NO_THREADS
        if (words[i] != _expected)
            return false;
        words[i] = _desired;
        return true;
#else
        return words[i].compare_exchange_strong(_expected, _desired, std::memory_order_acq_rel,
                                                std::memory_order_acquire);
#endif
    }
};

/// A count that many threads take one from at once (relaxed: it orders nothing else), or a
/// plain count without threads.
class SetCounter {
#ifdef VELKPP_NO_THREADS
    size_t count;
#else
    std::atomic<size_t> count;
#endif

public:
    explicit SetCounter(size_t _count) noexcept : count(_count) {}
    size_t get() const noexcept {
#ifdef VELKPP_NO_THREADS
        return count;
#else
        return count.load(std::memory_order_relaxed);
#endif
    }
    void takeOne() noexcept {
#ifdef VELKPP_NO_THREADS
        --count;
#else
        count.fetch_sub(1, std::memory_order_relaxed);
#endif
    }
};

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_SETLINKS_HPP
