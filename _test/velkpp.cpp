// The demonstration driver: drives one object of each component through a fixed
// script and prints a fixed transcript to standard output.
#include <velkpp/Usage.hpp>
#include <velkpp/dsa/DisjointSet.hpp>
#include <velkpp/dsa/MergeableHeap.hpp>

#include <cstdio>
#include <string>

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

    return 0;
}
