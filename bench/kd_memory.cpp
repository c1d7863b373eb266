// SPDX-License-Identifier: MIT
// Peak resident memory of a k-d tree over 1e6 uniform random 3-D points, for velkpp and
// for nanoflann (leaf size 10), each measured in a child process of its own; prints a
// markdown table.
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

using kdbench::Cloud;
using kdbench::Dim;
using kdbench::Flann;
using kdbench::randomCloud;

volatile double sink;

void pointsOnly() { sink = randomCloud(N, 1).xyz[0]; }

void velkppTree() {
    const Cloud cloud = randomCloud(N, 1);
    velk::KD_Tree<std::vector<double>, double, double> kd(Dim);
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
    };
    const Row rows[] = {
        {"velkpp (points plus built tree)", velkppTree},
        {"nanoflann, leaf size 10 (points plus index)", nanoflannTree},
        {"plain layout: one node per point with its own key, plus index orders", plainLayout},
    };
    std::printf("Peak RSS, 1e6 uniform random 3-D points (the points alone: %.1f MiB)\n\n",
                base / 1048576.0);
    std::printf("| structure | peak RSS (MiB) | bytes per point beyond the points |\n");
    std::printf("|---|---:|---:|\n");
    for (const Row &r : rows) {
        const double p = peak(r.f);
        std::printf("| %s | %.1f | %.1f |\n", r.name, p / 1048576.0,
                    (p - base) / static_cast<double>(N));
    }
    return 0;
}
