// SPDX-License-Identifier: MIT
// What the two heap tests use to see a throwing comparison end the program: an element
// whose comparison throws on a tie, and a terminate handler a death test can recognise.
#ifndef VELKPP_TESTS_HEAPTIEFIXTURE_H
#define VELKPP_TESTS_HEAPTIEFIXTURE_H

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace {

// Throws when it meets a tie.
struct Touchy {
    int key;
    bool operator<(const Touchy &o) const {
        if (key == o.key)
            throw std::logic_error("tie");
        return key < o.key;
    }
};

// From here on std::terminate prints "terminated" and aborts.
inline void reportTerminate() {
    std::set_terminate([] {
        std::fputs("terminated\n", stderr);
        std::abort();
    });
}

}  // namespace

#endif  // VELKPP_TESTS_HEAPTIEFIXTURE_H
