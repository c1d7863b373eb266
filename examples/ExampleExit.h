// SPDX-License-Identifier: MIT
// examples/ExampleExit.h - how meld, paths and levels end: a checked standard output, and the
// message for a bad command line.
#ifndef VELKPP_EXAMPLES_EXAMPLEEXIT_H
#define VELKPP_EXAMPLES_EXAMPLEEXIT_H

#include <velkpp/Usage.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Everything written to standard output has reached it: false, with a message naming
// program, if not.
inline bool flushed(const char *program) {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                 errno != 0 ? std::strerror(errno) : "write error");
    return false;
}

// The message and the summary line on standard error, for a bad command line: exit status 2.
inline int refuse(const velk::Usage &usage, const std::string &message) {
    std::fprintf(stderr, "%s\n    %s\n", message.c_str(), usage.getSummary().c_str());
    return 2;
}

}  // namespace

#endif  // VELKPP_EXAMPLES_EXAMPLEEXIT_H
