// SPDX-License-Identifier: MIT
// velkpp/dsa/detail/KdDistances.hpp - every squared distance of the k-d tree: the term of
// one coordinate, the sum over a point, the bound of a cell, and the scan of a leaf stored
// by dimension, none fused. The one rule that decides an answer's bits lives here.
// Included by KdStatic.hpp.
#ifndef VELKPP_DSA_DETAIL_KDDISTANCES_HPP
#define VELKPP_DSA_DETAIL_KDDISTANCES_HPP

#include "../../utility.hpp"

#include <cstddef>
#include <limits>
#include <type_traits>

#if defined(__GNUC__) && (defined(__AVX__) || defined(__SSE2__))
#include <immintrin.h>
#endif

/// Forces a small function into its callers, where the compiler's own limits would leave a
/// call inside a hot loop.
#if defined(__GNUC__)
#define VELKPP_DETAIL_INLINE __attribute__((always_inline)) inline
#else
#define VELKPP_DETAIL_INLINE inline
#endif

namespace velk {
namespace detail {

/// x itself, held where the compiler cannot fuse it into the add that follows: a
/// multiply-add rounds once, while a squared distance rounds each square first. GCC
/// fuses across statements unless told not to (-ffp-contract=off).
inline double unfused(double x) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
    __asm__("" : "+x"(x));
#elif defined(__GNUC__) && defined(__aarch64__)
    __asm__("" : "+w"(x));
#elif defined(__GNUC__)
    __asm__("" : "+m"(x));
#endif
    return x;
}

/// squ(a - b) as double: in Key's arithmetic for a floating Key, in double for an integral
/// one, so that no difference overflows; never fused into the add that follows.
template <typename Key>
inline double kdTerm(const Key &a, const Key &b) {
    if constexpr (std::is_integral_v<Key>)
        return unfused(squ(static_cast<double>(a) - static_cast<double>(b)));
    else
        return unfused(static_cast<double>(squ(a - b)));
}

/// The squared distance to point of the point whose coordinate c is at key[c * stride],
/// over d coordinates (d >= 1): the terms summed in ascending c.
template <typename Key>
VELKPP_DETAIL_INLINE double kdDistance(const Key *key, size_t stride, const Key *point, size_t d) {
    double dist2 = kdTerm(key[0], point[0]);  // the same sum as from 0.0, one add less
    for (size_t c = 1; c < d; ++c)
        dist2 += kdTerm(key[c * stride], point[c]);
    return dist2;
}

/// The lower bound of a cell's squared distance from the terms of its d coordinates,
/// summed in the same order as a distance, so that it never exceeds the distance of a
/// point in the cell.
VELKPP_DETAIL_INLINE double kdBound(const double *terms, size_t d) {
    double dist2 = 0.0;
    for (size_t c = 0; c < d; ++c)
        dist2 += terms[c];
    return dist2;
}

/// The squared distance of point i of a group of len points stored by dimension
/// (coordinate c of point i at k[c * len + i]) to p, over d coordinates: the sum in
/// ascending c of the unfused squares of k - p.
VELKPP_DETAIL_INLINE double leafDistance(const double *k, size_t len, size_t d, size_t i,
                                         const double *p) {
    const double x = k[i] - p[0];
    double s = unfused(x * x);
    for (size_t c = 1; c < d; ++c) {
        const double y = k[c * len + i] - p[c];
        s += unfused(y * y);
    }
    return s;
}

#if defined(__GNUC__) && defined(__AVX__)
// Four squared distances of points at to at + 3, one per lane, and the lanes whose
// distance is not above limit or is NaN (with Ordered, the lanes at most limit: no NaN).
template <bool Ordered = false>
VELKPP_DETAIL_INLINE unsigned leafDistances4(const double *k, size_t len, size_t d, size_t at,
                                             const double *p, double limit, double *out) {
    __m256d x = _mm256_sub_pd(_mm256_loadu_pd(k + at), _mm256_set1_pd(p[0]));
    __m256d s = _mm256_mul_pd(x, x);
    __asm__("" : "+x"(s));
    for (size_t c = 1; c < d; ++c) {
        x = _mm256_sub_pd(_mm256_loadu_pd(k + c * len + at), _mm256_set1_pd(p[c]));
        __m256d t = _mm256_mul_pd(x, x);
        __asm__("" : "+x"(t));
        s = _mm256_add_pd(s, t);
    }
    _mm256_storeu_pd(out, s);
    return static_cast<unsigned>(_mm256_movemask_pd(
        _mm256_cmp_pd(s, _mm256_set1_pd(limit), Ordered ? _CMP_LE_OQ : _CMP_NGT_UQ)));
}
#elif defined(__GNUC__) && defined(__SSE2__)
template <bool Ordered = false>
VELKPP_DETAIL_INLINE unsigned leafDistances4(const double *k, size_t len, size_t d, size_t at,
                                             const double *p, double limit, double *out) {
    const __m128d p0 = _mm_set1_pd(p[0]);
    __m128d x = _mm_sub_pd(_mm_loadu_pd(k + at), p0), y = _mm_sub_pd(_mm_loadu_pd(k + at + 2), p0);
    __m128d s = _mm_mul_pd(x, x), r = _mm_mul_pd(y, y);
    __asm__("" : "+x"(s), "+x"(r));
    for (size_t c = 1; c < d; ++c) {
        const __m128d pc = _mm_set1_pd(p[c]);
        x = _mm_sub_pd(_mm_loadu_pd(k + c * len + at), pc);
        y = _mm_sub_pd(_mm_loadu_pd(k + c * len + at + 2), pc);
        __m128d t = _mm_mul_pd(x, x), u = _mm_mul_pd(y, y);
        __asm__("" : "+x"(t), "+x"(u));
        s = _mm_add_pd(s, t);
        r = _mm_add_pd(r, u);
    }
    _mm_storeu_pd(out, s);
    _mm_storeu_pd(out + 2, r);
    const __m128d lim = _mm_set1_pd(limit);
    if constexpr (Ordered)
        return static_cast<unsigned>(_mm_movemask_pd(_mm_cmple_pd(s, lim)) |
                                     _mm_movemask_pd(_mm_cmple_pd(r, lim)) << 2);
    return static_cast<unsigned>(_mm_movemask_pd(_mm_cmpngt_pd(s, lim)) |
                                 _mm_movemask_pd(_mm_cmpngt_pd(r, lim)) << 2);
}
#endif

/// Calls offer(i, dist2) for every point i of a group of len points stored by dimension
/// (see leafDistance) whose squared distance to p is at most limit or is NaN; limit is
/// read again after every four points, so offers may lower it.
/// Where the target has vector registers the distances are computed four at a time and
/// the candidates picked from a bit mask: most points of a leaf are no candidate, and one
/// test per four spares three mispredicted branches (BM_KdUniform3K1). The plain form is
/// the loop over i with leafDistance.
template <typename Offer>
VELKPP_DETAIL_INLINE void scanByDimension(const double *k, size_t len, size_t d, const double *p,
                                          const double &limit, Offer &&offer) {
#if defined(__GNUC__) && (defined(__AVX__) || defined(__SSE2__))
    if (len >= 4) {
        double dist2[4];
        for (size_t i = 0; i < len; i += 4) {
            // The last four may overlap the ones before: their lanes are masked off.
            const size_t at = i + 4 <= len ? i : len - 4;
            unsigned mask = leafDistances4(k, len, d, at, p, limit, dist2);
            mask &= 0xFu << (i - at);
            for (; mask != 0; mask &= mask - 1) {
                const unsigned lane = static_cast<unsigned>(__builtin_ctz(mask));
                offer(at + lane, dist2[lane]);
            }
        }
        return;
    }
#endif
    for (size_t i = 0; i < len; ++i) {
        const double dist2 = leafDistance(k, len, d, i, p);
        if (!(dist2 > limit))
            offer(i, dist2);
    }
}

/// The number of points of a group of len points stored by dimension (see leafDistance)
/// whose squared distance to p is at most limit; a NaN distance counts only when limit is
/// infinite. Four at a time where scanByDimension is: the count of a mask, no branch per
/// point (BM_KdUniform3CountR100_velkpp).
VELKPP_DETAIL_INLINE size_t countByDimension(const double *k, size_t len, size_t d, const double *p,
                                             double limit) {
    if (!(limit < std::numeric_limits<double>::infinity()))
        return len;  // every distance is at most inf, or NaN
    size_t within = 0;
#if defined(__GNUC__) && (defined(__AVX__) || defined(__SSE2__))
    if (len >= 4) {
        double dist2[4];
        for (size_t i = 0; i < len; i += 4) {
            const size_t at = i + 4 <= len ? i : len - 4;  // as in scanByDimension
            const unsigned mask = leafDistances4<true>(k, len, d, at, p, limit, dist2);
            within += static_cast<size_t>(__builtin_popcount(mask & (0xFu << (i - at))));
        }
        return within;
    }
#endif
    for (size_t i = 0; i < len; ++i)
        within += static_cast<size_t>(leafDistance(k, len, d, i, p) <= limit);
    return within;
}

}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DSA_DETAIL_KDDISTANCES_HPP
