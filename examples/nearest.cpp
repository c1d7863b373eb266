// SPDX-License-Identifier: MIT
// nearest: k-nearest neighbours of query points among points read from a file.
//   nearest [-f FILE] [-k COUNT] QUERY...
// Each input line holds a point's coordinates and then its value, separated by
// blanks; empty lines and lines starting with '#' are skipped. Each QUERY is a point
// written with commas (1.5,0,2). For every query one line is printed: the query
// and the values of its COUNT nearest points, nearest first.
// Exit status: 0 on success, 1 for bad input (the message names the line), 2 for
// a bad command line.
#include <velkpp/Usage.hpp>
#include <velkpp/dsa/KD_Tree.hpp>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::vector<double> Point;
typedef velk::KD_Tree<Point, double, double> Tree;

// Reads one finite number at *p, advancing it; false when there is none.
bool readNumber(const char *&p, double *out) {
    char *end = nullptr;
    errno = 0;
    const double x = std::strtod(p, &end);
    if (end == p || errno == ERANGE || !std::isfinite(x))
        return false;
    p = end;
    *out = x;
    return true;
}

// The word at p, for messages.
std::string wordAt(const char *p) {
    std::string w;
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != ',')
        w += *p++;
    return w;
}

const char *skipBlanks(const char *p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    return p;
}

// Splits one input line into numbers; on a bad word writes it to *bad.
bool parseLine(const std::string &line, Point *numbers, std::string *bad) {
    numbers->clear();
    for (const char *p = skipBlanks(line.c_str()); *p != '\0'; p = skipBlanks(p)) {
        double x;
        const char *start = p;
        if (!readNumber(p, &x) ||
            (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')) {
            *bad = wordAt(start);
            return false;
        }
        numbers->push_back(x);
    }
    return true;
}

// Parses a query "x,y,z" of exactly d coordinates; on failure writes why to *why.
bool parseQuery(const std::string &text, size_t d, Point *point, std::string *why) {
    point->clear();
    const char *p = text.c_str();
    for (;;) {
        double x;
        const char *start = p;
        if (!readNumber(p, &x) || (*p != '\0' && *p != ',')) {
            *why = "'" + wordAt(start) + "' is not a finite number";
            return false;
        }
        point->push_back(x);
        if (*p == '\0')
            break;
        ++p;
    }
    if (point->size() != d) {
        *why = velk::stringPrintf("it has %zu coordinates, the points have %zu", point->size(), d);
        return false;
    }
    return true;
}

// Reads every point of in; false after writing a message that names the line.
bool readPoints(std::FILE *in, const std::string &source, std::unique_ptr<Tree> *tree,
                size_t *dimension) {
    std::string line;
    Point numbers;
    size_t count = 0;  // numbers per line, fixed by the first point
    for (unsigned long lineNo = 1;; ++lineNo) {
        line.clear();
        int c;
        while ((c = std::fgetc(in)) != EOF && c != '\n')
            line += static_cast<char>(c);
        if (c == EOF && line.empty())
            break;
        const char *first = skipBlanks(line.c_str());
        if (*first == '\0' || *first == '#')
            continue;
        std::string bad;
        if (!parseLine(line, &numbers, &bad)) {
            std::fprintf(stderr, "nearest: %s:%lu: '%s' is not a finite number\n", source.c_str(),
                         lineNo, bad.c_str());
            return false;
        }
        if (count == 0) {
            if (numbers.size() < 2) {
                std::fprintf(stderr,
                             "nearest: %s:%lu: a point needs at least one coordinate and a "
                             "value, found %zu number(s)\n",
                             source.c_str(), lineNo, numbers.size());
                return false;
            }
            count = numbers.size();
            tree->reset(new Tree(count - 1));
        } else if (numbers.size() != count) {
            std::fprintf(stderr,
                         "nearest: %s:%lu: expected %zu numbers (%zu coordinates and a value), "
                         "found %zu\n",
                         source.c_str(), lineNo, count, count - 1, numbers.size());
            return false;
        }
        const double value = numbers.back();
        numbers.pop_back();
        (*tree)->insert(numbers, value);
    }
    if (std::ferror(in)) {
        std::fprintf(stderr, "nearest: %s: read error\n", source.c_str());
        return false;
    }
    if (count == 0) {
        std::fprintf(stderr, "nearest: %s: no points\n", source.c_str());
        return false;
    }
    *dimension = count - 1;
    return true;
}

// The second line of the usage text: the name and every option's summary form.
std::string summary(const velk::Usage &usage) {
    const std::string text = usage.getUsage();
    const size_t from = text.find('\n') + 1;
    return text.substr(from, text.find('\n', from) - from);
}

}  // namespace

int main(int argc, char **argv) {
    velk::Usage usage("nearest");
    usage.addUsageBegin("Reads points, one a line: the coordinates, then the value, separated by\n"
                        "    blanks. Empty lines and lines starting with # are skipped.");
    usage.addUsageBegin("For each QUERY (coordinates joined by commas, as in 1.5,0,2) prints the\n"
                        "    values of its nearest points, nearest first. Write -- before a\n"
                        "    query that starts with a minus sign.");
    if (!usage.addOption('f', "read the points from <type> (- is standard input)", "FILE", "-",
                         false) ||
        !usage.addOption('h', "print help") ||
        !usage.addOption('k', "how many neighbours to print, at least 1", "COUNT", "1", false)) {
        std::fputs("nearest: the command-line description was refused\n", stderr);
        return 1;
    }
    usage.addUsageEnd("Exit status is 0 on success, 1 for bad input, 2 for a bad command line.");

    std::string error;
    const bool ok = usage.setArguments(argc, argv, &error);
    if (usage.hasOptionSetup('h')) {
        std::fputs(usage.getUsage().c_str(), stdout);
        return 0;
    }
    const std::string countText = usage.getOptionValue('k', 0);
    char *end = nullptr;
    errno = 0;
    const long k = std::strtol(countText.c_str(), &end, 10);
    if (ok && (end == countText.c_str() || *end != '\0' || errno == ERANGE || k < 1 || k > INT_MAX))
        error = "nearest: COUNT must be a whole number from 1 to " + std::to_string(INT_MAX) +
                ", not '" + countText + "'";
    else if (ok && usage.getProcArgsCount() == 0)
        error = "nearest: no QUERY given";
    if (!ok || !error.empty()) {
        std::fprintf(stderr, "%s\n%s QUERY...\n", error.c_str(), summary(usage).c_str());
        return 2;
    }

    const std::string file = usage.getOptionValue('f', 0);
    std::FILE *in = file == "-" ? stdin : std::fopen(file.c_str(), "r");
    if (in == nullptr) {
        std::fprintf(stderr, "nearest: cannot open %s: %s\n", file.c_str(), std::strerror(errno));
        return 1;
    }
    std::unique_ptr<Tree> tree;
    size_t dimension = 0;
    const bool read = readPoints(in, file == "-" ? "<stdin>" : file, &tree, &dimension);
    if (in != stdin)
        std::fclose(in);
    if (!read)
        return 1;

    Point point;
    for (size_t i = 0; i < usage.getProcArgsCount(); ++i) {
        const std::string query = usage.getProcArg(i);
        std::string why;
        if (!parseQuery(query, dimension, &point, &why)) {
            std::fprintf(stderr, "nearest: query '%s': %s\n", query.c_str(), why.c_str());
            return 2;
        }
        std::printf("%s:", query.c_str());
        for (double value : tree->rangeQuery(point, static_cast<int>(k)))
            std::printf(" %g", value);
        std::printf("\n");
    }
    return 0;
}
