// SPDX-License-Identifier: MIT
// The demonstration driver: drives one object of each component through a fixed
// script and prints a fixed transcript to standard output.
#include <velkpp/Usage.hpp>
#include <velkpp/dsa/DisjointSet.hpp>
#include <velkpp/dsa/KD_Tree.hpp>
#include <velkpp/dsa/MergeableHeap.hpp>

#include <cstdio>
#include <string>
#include <vector>

int main() {
    // Usage text of a description with a name and nothing else.
    velk::Usage usg(std::string("hi!"));
    printf("==%s==\n", usg.getUsage().c_str());

    // Disjoint set: roots of ten singletons, then after five merges.
    velk::DisjointSet dsj(10);
    for (int i = 0; i < 10; ++i)
        printf("%2d ", static_cast<int>(dsj.root(static_cast<size_t>(i))));
    dsj.merge(1, 2);
    dsj.merge(1, 2);
    dsj.merge(1, 3);
    dsj.merge(2, 3);
    dsj.merge(1, 5);
    putchar('\n');
    for (int i = 0; i < 10; ++i)
        printf("%2d ", static_cast<int>(dsj.root(static_cast<size_t>(i))));
    putchar('\n');
    dsj.reset(7);

    // Heaps: fill two, pop some, meld the second into the first and drain it.
    velk::MergeableHeap<double> hp;
    hp.push(5.7);
    hp.push(5.3);
    hp.push(5.2);
    hp.push(5.1);
    velk::MergeableHeap<double> hp2;
    hp2.push(6.7);
    hp2.push(4.3);
    hp2.push(2.2);
    hp2.push(8.1);
    hp.pop();
    hp2.pop();
    hp.pop();
    hp.merge(&hp2);
    while (!hp.empty()) {
        printf("==%f==\n", hp.top());
        hp.pop();
    }

    // K-d tree: the eight corners of the cube [0, 2]^3, each with a value of its own,
    // then five single-nearest queries. One array v serves as every key and query point.
    velk::KD_Tree<std::vector<double>, double, double> kd(3);
    std::vector<double> v(3, 0.0);
    double k = 0.0;
    const double corners[8][4] = {
        {0, 0, 0, 0.0}, {2, 0, 0, 0.1}, {0, 2, 0, 0.2}, {0, 0, 2, 0.3},
        {2, 2, 0, 0.4}, {2, 0, 2, 0.5}, {0, 2, 2, 0.6}, {2, 2, 2, 0.7},
    };
    for (const double *c : corners) {
        v[0] = c[0];
        v[1] = c[1];
        v[2] = c[2];
        k = c[3];
        kd.insert(v, k);
    }
    const double queries[5][3] = {
        {0.1, 0.9, 0.1}, {0.1, 1.9, 0.1}, {1.1, 1.9, 1.1}, {0.1, 1.9, 3.1}, {0.1, -51.9, 10.1},
    };
    for (const double *q : queries) {
        v[0] = q[0];
        v[1] = q[1];
        v[2] = q[2];
        k = kd.query(v, 1);
        printf("//%f//\n", k);
    }

    return 0;
}
