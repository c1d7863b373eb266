// SPDX-License-Identifier: MIT
// Peak resident memory of a k-d tree over 1e6 uniform random 3-D points, for velkpp (with
// and without reserve) and for nanoflann (leaf size 10), each measured in a child process of
// its own, beyond the caller's points and beyond the structure's own copy of points and
// values; prints a markdown table (bench/kd_scipy.py memory adds scipy's row).
#include <velkpp/dsa/KD_Tree.hpp>

#include "KdCloud.h"

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t N = 1000000;

constexpr size_t Dim = 3;
typedef kdbench::Cloud<Dim> Cloud;
typedef kdbench::Flann<Dim> Flann;
typedef velk::KD_Tree<std::vector<double>, double, double> Tree;

Cloud randomCloud(size_t n, unsigned seed) { return kdbench::randomCloud<Dim>(n, seed); }

volatile double sink;

void pointsOnly() { sink = randomCloud(N, 1).xyz[0]; }

template <bool Reserve>
void velkppTree() {
    const Cloud cloud = randomCloud(N, 1);
    Tree kd(Dim);
    if (Reserve)
        kd.reserve(N);
    std::vector<double> v(Dim);
    for (size_t i = 0; i < N; ++i) {
        for (size_t c = 0; c < Dim; ++c)
            v[c] = cloud.xyz[i * Dim + c];
        kd.insert(v, static_cast<double>(i));
    }
    kd.build();
    sink = kd.query({0.5, 0.5, 0.5}, 1);
}

void nanoflannTree() {
    const Cloud cloud = randomCloud(N, 1);
    Flann flann(static_cast<int>(Dim), cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    const double q[Dim] = {0.5, 0.5, 0.5};
    size_t idx;
    double d2;
    flann.knnSearch(q, 1, &idx, &d2);
    sink = d2;
}

// The plain layout: one node per point with its own key array, value and two links,
// plus the build's d + 1 index orders (the build's ordered sets come on top of this).
void plainLayout() {
    const Cloud cloud = randomCloud(N, 1);
    struct Node {
        std::vector<double> key;
        double value;
        ssize_t lChild, rChild;
    };
    std::vector<Node> nodes;
    for (size_t i = 0; i < N; ++i)
        nodes.push_back(
            Node{std::vector<double>(cloud.xyz.begin() + static_cast<long>(i * Dim),
                                     cloud.xyz.begin() + static_cast<long>(i * Dim + Dim)),
                 static_cast<double>(i), -1, -1});
    std::vector<std::vector<size_t>> orders(Dim + 1, std::vector<size_t>(N, 1));
    sink = static_cast<double>(orders[Dim][N - 1]) + nodes[N - 1].value;
}

// Peak RSS of a child running f, in bytes.
double peak(void (*f)()) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        f();
        std::_Exit(0);
    }
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "kd_memory: measurement failed\n");
        std::exit(1);
    }
    return static_cast<double>(use.ru_maxrss) * 1024.0;
}

}  // namespace

int main() {
    const double base = peak(pointsOnly);
    struct Row {
        const char *name;
        void (*f)();
        double copy;  // bytes per point of the structure's own copy of points and values
    };
    const double velkppCopy = (Dim + 1) * sizeof(double);
    const Row rows[] = {
        {"velkpp, inserts then build (points plus tree)", velkppTree<false>, velkppCopy},
        {"velkpp, reserve(n), inserts then build", velkppTree<true>, velkppCopy},
        {"nanoflann, leaf size 10 (points plus index)", nanoflannTree, 0.0},
        {"plain layout: one node per point with its own key, plus index orders", plainLayout,
         velkppCopy},
    };
    std::printf("Peak RSS, 1e6 uniform random 3-D points (the points alone: %.1f MiB). velkpp\n"
                "keeps its own copy of the coordinates and values (%.0f bytes per point), the\n"
                "others read the caller's points.\n\n",
                base / 1048576.0, velkppCopy);
    std::printf("| structure | peak RSS (MiB) | bytes per point beyond the caller's points | "
                "bytes per point beyond those and the structure's own copy |\n");
    std::printf("|---|---:|---:|---:|\n");
    for (const Row &r : rows) {
        const double p = peak(r.f);
        const double beyond = (p - base) / static_cast<double>(N);
        std::printf("| %s | %.1f | %.1f | %.1f |\n", r.name, p / 1048576.0, beyond,
                    beyond - r.copy);
    }
    return 0;
}
