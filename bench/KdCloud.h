// SPDX-License-Identifier: MIT
// bench/KdCloud.h - the point clouds that the k-d tree programs share: flat coordinates
// (point i at D*i .. D*i+D-1) read by nanoflann in place, in the shapes the benchmarks
// cover, with query points drawn from the same shape.
#ifndef VELKPP_BENCH_KDCLOUD_H
#define VELKPP_BENCH_KDCLOUD_H

#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <random>
#include <vector>

namespace kdbench {

template <size_t D>
struct Cloud {
    std::vector<double> xyz;
    size_t kdtree_get_point_count() const { return xyz.size() / D; }
    double kdtree_get_pt(size_t i, size_t c) const { return xyz[i * D + c]; }
    template <class Box>
    bool kdtree_get_bbox(Box &) const {
        return false;
    }
    const double *point(size_t i) const { return xyz.data() + i * D; }
};

template <size_t D>
using Metric = nanoflann::L2_Simple_Adaptor<double, Cloud<D>>;
template <size_t D>
using Flann = nanoflann::KDTreeSingleIndexAdaptor<Metric<D>, Cloud<D>, D, size_t>;
template <size_t D>
using FlannDynamic = nanoflann::KDTreeSingleIndexDynamicAdaptor<Metric<D>, Cloud<D>, D, size_t>;

/// Uniform in the unit cube; Gaussian blobs (100 centres uniform in the cube, sigma 0.01);
/// the integer grid of side ceil(sqrt n), filled row by row, with queries on the half grid
/// (many equal distances); uniform, sorted along the first coordinate.
enum class Shape { Uniform, Blobs, Grid, Sorted };

/// count points of shape s over a cloud of n points (Grid needs D = 2): seed 0 gives the
/// cloud itself (count = n), other seeds query points of the same shape.
template <size_t D>
Cloud<D> makeCloud(Shape s, size_t n, unsigned seed, size_t count) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Cloud<D> cloud;
    cloud.xyz.resize(count * D);
    if (s == Shape::Uniform || s == Shape::Sorted) {
        for (double &x : cloud.xyz)
            x = u(rng);
    } else if (s == Shape::Blobs) {
        std::mt19937_64 centreRng(12345);  // the same blobs for data and queries
        std::vector<double> centres(100 * D);
        for (double &x : centres)
            x = u(centreRng);
        std::normal_distribution<double> g(0.0, 0.01);
        for (size_t i = 0; i < count; ++i) {
            const size_t b = rng() % 100;
            for (size_t c = 0; c < D; ++c)
                cloud.xyz[i * D + c] = centres[b * D + c] + g(rng);
        }
    } else {
        const size_t side = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
        for (size_t i = 0; i < count; ++i)
            for (size_t c = 0; c < D; ++c) {
                const size_t cell = c == 0 ? i % side : i / side % side;
                cloud.xyz[i * D + c] = seed == 0 ? static_cast<double>(cell)
                                                 : 0.5 * static_cast<double>(rng() % (2 * side));
            }
    }
    if (s == Shape::Sorted && seed == 0) {
        std::vector<size_t> order(count);
        std::iota(order.begin(), order.end(), size_t(0));
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return cloud.xyz[a * D] < cloud.xyz[b * D]; });
        std::vector<double> sorted(count * D);
        for (size_t i = 0; i < count; ++i)
            std::copy_n(cloud.xyz.begin() + static_cast<long>(order[i] * D), D,
                        sorted.begin() + static_cast<long>(i * D));
        cloud.xyz.swap(sorted);
    }
    return cloud;
}

/// Uniform random points in the unit cube.
template <size_t D>
Cloud<D> randomCloud(size_t n, unsigned seed) {
    return makeCloud<D>(Shape::Uniform, n, seed, n);
}

}  // namespace kdbench

#endif  // VELKPP_BENCH_KDCLOUD_H
