// SPDX-License-Identifier: MIT
// bench/KdCloud.h - the point cloud that the k-d tree programs share: flat 3-D
// coordinates (point i at 3i .. 3i+2) read by nanoflann in place, and uniform random
// clouds in the unit cube.
#ifndef VELKPP_BENCH_KDCLOUD_H
#define VELKPP_BENCH_KDCLOUD_H

#include <nanoflann.hpp>

#include <cstddef>
#include <random>
#include <vector>

namespace kdbench {

constexpr size_t Dim = 3;

struct Cloud {
    std::vector<double> xyz;
    size_t kdtree_get_point_count() const { return xyz.size() / Dim; }
    double kdtree_get_pt(size_t i, size_t c) const { return xyz[i * Dim + c]; }
    template <class Box>
    bool kdtree_get_bbox(Box &) const {
        return false;
    }
};

using Flann = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Cloud>,
                                                  Cloud, Dim, size_t>;

inline Cloud randomCloud(size_t n, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Cloud cloud;
    cloud.xyz.resize(n * Dim);
    for (double &x : cloud.xyz)
        x = u(rng);
    return cloud;
}

}  // namespace kdbench

#endif  // VELKPP_BENCH_KDCLOUD_H
