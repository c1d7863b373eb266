// SPDX-License-Identifier: MIT
// Must not compile: a tree of values that are not trivially copyable cannot be saved.
#include <velkpp/dsa/KD_Tree.hpp>

#include <sstream>
#include <string>
#include <vector>

int main() {
    velk::KD_Tree<std::vector<double>, double, std::string> kd(1);
    std::ostringstream out;
    kd.save(out);
}
