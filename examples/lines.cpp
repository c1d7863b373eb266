// SPDX-License-Identifier: MIT
// lines: the first lines of each file, a small head described with velk::Usage: named
// operands, a long-only --help that prints getHelp(), an alias (--silent for --quiet), an
// integer value checked while parsing, suggestions for mistyped names and response files.
//   lines [OPTION]... [FILE]...   the first NUM lines of each FILE ("-" or none: standard
//                                 input), with a header per file when there are several
//   lines --help                  the help text on standard output, exit 0
//   a bad command line            the message and a hint on standard error, exit 2
//   an unreadable file            a message on standard error, the other files still
//                                 printed, exit 1; a failed write: a message, exit 1
#include <velkpp/Usage.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// lines' command line. False when a registration is refused (a character given twice,
// say): a fault in this program, not in its arguments.
bool describe(velk::Usage &usage) {
    usage.addUsageBegin("Print the first 10 lines of each FILE to standard output. With more "
                        "than one FILE, precede each with a header giving the file name.");
    usage.addUsageBegin("With no FILE, or when FILE is -, read standard input. An argument "
                        "@FILE is replaced by the arguments written in FILE.");
    usage.addUsageEnd("Exit status is 0 on success, 1 when a file could not be read and 2 "
                      "for a bad command line.");
    usage.setSuggestions(true);
    usage.setResponseFiles(true);
    return usage.addOption('n', "print the first NUM lines instead of the first 10", "NUM", "10",
                           false) &&
           usage.addOptionLong('n', "lines") && usage.setOptionInteger('n', 0, 1000000000) &&
           usage.addOption('q', "never print headers giving file names") &&
           usage.addOptionLong('q', "quiet") && usage.addOptionAlias('q', "silent") &&
           usage.addOption('v', "always print headers giving file names") &&
           usage.addOptionLong('v', "verbose") &&
           usage.addOptionLongOnly("help", "display this help and exit") &&
           usage.addOperand("FILE", "the files to read", false, true);
}

// Copies the first count lines of in to standard output.
void copyLines(std::FILE *in, long long count) {
    for (int c; count > 0 && (c = std::getc(in)) != EOF;) {
        std::putchar(c);
        if (c == '\n')
            --count;
    }
}

// Everything written has reached standard output: STATUS, or 1 with a message if not.
int finish(int status) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    std::perror("lines: cannot write to standard output");
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    velk::Usage usage("lines");
    if (!describe(usage)) {
        std::fputs("lines: the command-line description was refused\n", stderr);
        return 1;
    }

    std::string error;
    const bool ok = usage.setArguments(argc, argv, &error);
    if (usage.hasOptionSetup("help")) {
        std::fputs(usage.getHelp().c_str(), stdout);
        return finish(0);
    }
    if (!ok) {
        std::fprintf(stderr, "%s\nTry 'lines --help' for more information.\n", error.c_str());
        return 2;
    }

    // The last -n given counts; without one, the default.
    const size_t given = usage.getOptionValuesCount('n');
    const long long count = usage.getOptionInteger('n', given > 0 ? given - 1 : 0);
    const size_t files = usage.getOperandsCount("FILE");
    const bool headers =
        usage.hasOptionSetup("verbose") || (files > 1 && !usage.hasOptionSetup("silent"));
    int status = 0;
    for (size_t i = 0; i < (files > 0 ? files : 1); ++i) {
        const std::string name = files > 0 ? usage.getOperand("FILE", i) : "-";
        std::FILE *in = name == "-" ? stdin : std::fopen(name.c_str(), "r");
        if (in == nullptr) {
            std::fprintf(stderr, "lines: cannot open '%s' for reading: %s\n", name.c_str(),
                         std::strerror(errno));
            status = 1;
            continue;
        }
        if (headers)
            std::printf("%s==> %s <==\n", i > 0 ? "\n" : "",
                        name == "-" ? "standard input" : name.c_str());
        copyLines(in, count);
        if (std::ferror(in)) {
            std::fprintf(stderr, "lines: error reading '%s': %s\n", name.c_str(),
                         std::strerror(errno));
            status = 1;
        }
        if (in != stdin)
            std::fclose(in);
    }
    return finish(status);
}
