// The demonstration driver: drives one object of each component through a fixed
// script and prints a fixed transcript to standard output.
#include <velkpp/Usage.hpp>

#include <cstdio>
#include <string>

int main() {
    // Usage text of a description with a name and nothing else.
    velk::Usage usg(std::string("hi!"));
    printf("==%s==\n", usg.getUsage().c_str());

    return 0;
}
