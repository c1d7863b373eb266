// SPDX-License-Identifier: MIT
// velkpp/detail/ParallelFor.hpp - work spread over threads for the batch queries. With
// VELKPP_NO_THREADS defined, everything runs on the caller's thread and no thread header
// is included.
#ifndef VELKPP_DETAIL_PARALLELFOR_HPP
#define VELKPP_DETAIL_PARALLELFOR_HPP

#include <algorithm>
#include <cstddef>

#ifndef VELKPP_NO_THREADS
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
#endif

namespace velk {
namespace detail {

/// Calls work(i) for every i below count, in chunks of chunk consecutive i handed out one
/// at a time, on up to threads threads (0: as many as the hardware runs at once), the
/// caller's among them; a thread that cannot be started leaves its share to the others.
/// The first exception stops the others after their current chunk and is rethrown once
/// every thread has ended. With VELKPP_NO_THREADS every i runs on the caller's thread, in
/// order, and the first exception propagates as it is.
/// Requires: work is safe to call for distinct i at once.
template <typename Work>
inline void parallelFor(size_t count, size_t chunk, unsigned threads, Work &&work) {
#ifdef VELKPP_NO_THREADS
    (void)chunk;
    (void)threads;
    for (size_t i = 0; i < count; ++i)
        work(i);
#else
    const size_t chunks = (count + chunk - 1) / chunk;
    if (threads == 0)
        threads = (std::max)(1u, std::thread::hardware_concurrency());
    std::atomic<size_t> next{0};
    std::mutex errorLock;
    std::exception_ptr error;
    auto run = [&]() noexcept {
        try {
            for (size_t c; (c = next.fetch_add(1)) < chunks;)
                for (size_t i = c * chunk; i < (std::min)(count, (c + 1) * chunk); ++i)
                    work(i);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(errorLock);
            if (!error)
                error = std::current_exception();
            next = chunks;  // the others stop after their current chunk
        }
    };
    std::vector<std::thread> pool;
    const size_t helpers = (std::min)(static_cast<size_t>(threads), chunks) - (chunks != 0);
    try {
        pool.reserve(helpers);
        for (size_t t = 0; t < helpers; ++t)
            pool.emplace_back(run);
    } catch (...) {
        // No thread to spare: the ones started and this one do the work.
    }
    run();
    for (std::thread &t : pool)
        t.join();
    if (error)
        std::rethrow_exception(error);
#endif
}

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_PARALLELFOR_HPP
