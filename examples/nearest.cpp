// SPDX-License-Identifier: MIT
// nearest: k-nearest neighbours of query points among points read from a file.
//   nearest [-f FILE] [-h] [-i] [-k COUNT] [-l FILE] [-s FILE] QUERY...
// Each input line holds a point's coordinates and then its value, separated by
// blanks; empty lines and lines starting with '#' are skipped. Each QUERY is a point
// written with commas (1.5,0,2). For every query one line is printed: the query
// and the values of its COUNT nearest points, nearest first; with -i, one more line
// per answer gives the point's index (its place in the input, from 0) and distance.
// -s saves the tree it read to a file, and -l loads such a file in place of reading
// points.
// Exit status: 0 on success, 1 for bad input or output (the message names the line),
// 2 for a bad command line.
#include <velkpp/Usage.hpp>
#include <velkpp/dsa/KD_Tree.hpp>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

typedef std::vector<double> Point;
typedef velk::KD_Tree<Point, double, double> Tree;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char *skipBlanks(const char *p) {
    while (isBlank(*p))
        ++p;
    return p;
}

// Reads one finite number at p, advancing it; false when there is none. The text runs
// to end, where a '\0' stands. std::from_chars reads the common case; what it leaves
// (a sign '+', hexadecimal, subnormals, a number run into other text) goes to strtod,
// whose rules decide as they always have.
bool readNumber(const char *&p, const char *end, double *out) {
    double x = 0;
    const std::from_chars_result fast = std::from_chars(p, end, x);
    if (fast.ec == std::errc() && (x == 0 || std::isnormal(x)) &&
        (fast.ptr == end || isBlank(*fast.ptr) || *fast.ptr == ',')) {
        p = fast.ptr;
        *out = x;
        return true;
    }
    char *stop = nullptr;
    errno = 0;
    x = std::strtod(p, &stop);
    if (stop == p || errno == ERANGE || !std::isfinite(x))
        return false;
    p = stop;
    *out = x;
    return true;
}

// The word at p, for messages: up to a blank, the end, or (when asked) a comma.
std::string wordAt(const char *p, bool toComma) {
    std::string w;
    while (*p != '\0' && !isBlank(*p) && !(toComma && *p == ','))
        w += *p++;
    return w;
}

// Splits one input line, begin .. end with a '\0' at end, into numbers; on a bad word
// writes why to *why.
bool parseLine(const char *begin, const char *end, Point *numbers, std::string *why) {
    numbers->clear();
    for (const char *p = skipBlanks(begin); p != end; p = skipBlanks(p)) {
        double x;
        const char *start = p;
        if (!readNumber(p, end, &x) || (p != end && !isBlank(*p))) {
            const std::string word = wordAt(start, false);
            *why = "'" + word + "' is not a finite number";
            if (word.find(',') != std::string::npos)
                *why += "; separate the numbers of a point with blanks, not commas";
            return false;
        }
        numbers->push_back(x);
    }
    return true;
}

// Parses a query "x,y,z"; on failure writes why to *why.
bool parseQuery(const std::string &text, Point *point, std::string *why) {
    point->clear();
    const char *p = text.c_str(), *end = p + text.size();
    for (;;) {
        double x;
        const char *start = p;
        if (!readNumber(p, end, &x) || (p != end && *p != ',')) {
            *why = p != start && isBlank(*p)
                       ? "coordinates are joined by commas without blanks, as in 1.5,0,2"
                       : "'" + wordAt(start, true) + "' is not a finite number";
            return false;
        }
        point->push_back(x);
        if (p == end)
            return true;
        ++p;
    }
}

// Lines of a file read in blocks: each line ends in a '\0' written over its newline.
class LineReader {
public:
    explicit LineReader(std::FILE *_in) : in(_in), buffer(1 << 16) {}

    // The next line; false at the end of the input or when reading fails (error() != 0).
    bool next(char **begin, char **end) {
        for (;;) {
            char *newline =
                static_cast<char *>(std::memchr(buffer.data() + start, '\n', filled - start));
            if (newline != nullptr || (done && start < filled)) {
                *begin = buffer.data() + start;
                *end = newline != nullptr ? newline : buffer.data() + filled;
                **end = '\0';  // room for it is kept after the filled part
                start =
                    newline != nullptr ? static_cast<size_t>(newline - buffer.data()) + 1 : filled;
                return true;
            }
            if (done)
                return false;
            fill();
        }
    }
    int error() const { return readError; }

private:
    // Moves the partial line to the front, makes room, reads the next block.
    void fill() {
        std::memmove(buffer.data(), buffer.data() + start, filled - start);
        filled -= start;
        start = 0;
        if (buffer.size() - filled < 2)
            buffer.resize(2 * buffer.size());
        const size_t got = std::fread(buffer.data() + filled, 1, buffer.size() - filled - 1, in);
        filled += got;
        if (got == 0) {
            done = true;
            if (std::ferror(in)) {
                readError = errno;
                filled = 0;
            }
        }
    }

    std::FILE *in;
    std::vector<char> buffer;
    size_t start = 0, filled = 0;  // the unread lines are buffer[start .. filled-1]
    bool done = false;
    int readError = 0;
};

// Reads every point of in into tree; false after writing a message that names the line.
bool readPoints(std::FILE *in, const std::string &source, Tree *tree) {
    LineReader lines(in);
    Point numbers;
    std::string why;
    size_t count = 0;  // numbers per line, fixed by the first point
    char *begin, *end;
    for (unsigned long lineNo = 1; lines.next(&begin, &end); ++lineNo) {
        const char *first = skipBlanks(begin);
        if (first == end || *first == '#')
            continue;
        if (!parseLine(begin, end, &numbers, &why)) {
            std::fprintf(stderr, "nearest: %s:%lu: %s\n", source.c_str(), lineNo, why.c_str());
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
            tree->reset(count - 1);
        } else if (numbers.size() != count) {
            std::fprintf(stderr,
                         "nearest: %s:%lu: expected %zu numbers (%zu coordinates and a value), "
                         "found %zu\n",
                         source.c_str(), lineNo, count, count - 1, numbers.size());
            return false;
        }
        const double value = numbers.back();
        numbers.pop_back();
        tree->insert(numbers, value);
    }
    if (lines.error() != 0) {
        std::fprintf(stderr, "nearest: cannot read %s: %s\n", source.c_str(),
                     std::strerror(lines.error()));
        return false;
    }
    if (count == 0) {
        std::fprintf(stderr, "nearest: %s: no points\n", source.c_str());
        return false;
    }
    return true;
}

// Loads the tree that -s saved into tree; false after a message.
bool loadTree(const std::string &file, Tree *tree) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "nearest: cannot open %s: %s\n", file.c_str(), std::strerror(errno));
        return false;
    }
    try {
        *tree = Tree::load(in);
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "nearest: cannot load %s: %s\n", file.c_str(), e.what());
        return false;
    }
    return true;
}

// Saves tree to file; false after a message.
bool saveTree(const std::string &file, const Tree &tree) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    try {
        if (!out)
            throw std::runtime_error(std::strerror(errno));
        tree.save(out);
        out.close();
        if (!out)
            throw std::runtime_error("the write failed");
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "nearest: cannot save to %s: %s\n", file.c_str(), e.what());
        return false;
    }
    return true;
}

// nearest's command line. False when a registration is refused (a character given
// twice, say): a fault in this program, not in its arguments.
bool describe(velk::Usage &usage) {
    usage.addUsageBegin("Reads points, one a line: the coordinates, then the value, separated by\n"
                        "    blanks. Empty lines and lines starting with # are skipped.");
    usage.addUsageBegin("For each QUERY (coordinates joined by commas, as in 1.5,0,2) prints the\n"
                        "    values of its nearest points, nearest first. Write -- before a\n"
                        "    query that starts with a minus sign.");
    usage.addUsageEnd(
        "Exit status is 0 on success, 1 for bad input or a failed write, 2 for a bad\n"
        "    command line.");
    return usage.addOption('f', "read the points from <type> (- is standard input)", "FILE", "-",
                           false) &&
           usage.addOption('h', "print help") &&
           usage.addOption('i', "after each query's line, one line per answer: its value, its\n"
                                "        point's index (place in the input, from 0) and its "
                                "distance") &&
           usage.addOption('k', "how many neighbours to print, at least 1", "COUNT", "1", false) &&
           usage.addOption('l',
                           "load the tree that -s saved from <type>, in place of reading points",
                           "FILE", "", false) &&
           usage.addOption('s', "save the tree to <type> (a binary file for -l) before the queries",
                           "FILE", "", false);
}

// What is wrong with the options and operands, or "" when nothing is; then every
// QUERY parsed into queries.
std::string checkArguments(const velk::Usage &usage, long *k, std::vector<Point> *queries) {
    for (const char opt : {'f', 'k', 'l', 's'}) {
        const size_t given = usage.getOptionValuesCount(static_cast<unsigned char>(opt));
        if (given > 1)
            return velk::stringPrintf("nearest: -%c is given %zu times; give it once", opt, given);
    }
    const std::string countText = usage.getOptionValue('k', 0);
    char *end = nullptr;
    errno = 0;
    *k = std::strtol(countText.c_str(), &end, 10);
    if (end == countText.c_str() || *end != '\0' || errno == ERANGE || *k < 1 || *k > INT_MAX)
        return "nearest: COUNT must be a whole number from 1 to " + std::to_string(INT_MAX) +
               ", not '" + countText + "'";
    if (usage.hasOptionSetup('f') && usage.hasOptionSetup('l'))
        return "nearest: -f reads points and -l loads a tree; give one of them";
    if (usage.getProcArgsCount() == 0)
        return "nearest: no QUERY given";
    for (const std::string &query : usage.getProcArgs()) {
        std::string why;
        queries->emplace_back();
        if (!parseQuery(query, &queries->back(), &why))
            return "nearest: query '" + query + "': " + why;
    }
    return "";
}

// Whether everything written to standard output got there; false after a message.
bool flushed(const char *what) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    std::fprintf(stderr, "nearest: cannot write %s: %s\n", what, std::strerror(errno));
    return false;
}

// Prints every query's answers; false after a message when writing fails.
bool printAnswers(const velk::Usage &usage, const Tree &tree, const std::vector<Point> &queries,
                  size_t k) {
    const bool details = usage.hasOptionSetup('i');
    // One vector for every query: as each has min(k, n) answers, only the first allocates.
    std::vector<Tree::Neighbor> answers;
    for (size_t i = 0; i < queries.size(); ++i) {
        tree.nearest(queries[i], k, answers);
        std::printf("%s:", usage.getProcArg(i).c_str());
        for (const Tree::Neighbor &a : answers)
            std::printf(" %g", a.value);
        std::printf("\n");
        if (details)
            for (const Tree::Neighbor &a : answers)
                std::printf("  %g: point %zu, distance %g\n", a.value, a.index, std::sqrt(a.dist2));
    }
    return flushed("the answers");
}

}  // namespace

int main(int argc, char **argv) {
    velk::Usage usage("nearest");
    if (!describe(usage)) {
        std::fputs("nearest: the command-line description was refused\n", stderr);
        return 1;
    }
    std::string error;
    const bool ok = usage.setArguments(argc, argv, &error);
    const std::string summary = usage.getSummary() + " QUERY...";
    if (usage.hasOptionSetup('h')) {
        std::string text = usage.getUsage();
        text.replace(text.find(usage.getSummary()), usage.getSummary().size(), summary);
        std::fputs(text.c_str(), stdout);
        return flushed("the help") ? 0 : 1;
    }
    long k = 0;
    std::vector<Point> queries;
    if (ok)
        error = checkArguments(usage, &k, &queries);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n    %s\n", error.c_str(), summary.c_str());
        return 2;
    }

    Tree tree;
    if (usage.hasOptionSetup('l')) {
        if (!loadTree(usage.getOptionValue('l', 0), &tree))
            return 1;
    } else {
        const std::string file = usage.getOptionValue('f', 0);
        std::FILE *in = file == "-" ? stdin : std::fopen(file.c_str(), "r");
        if (in == nullptr) {
            std::fprintf(stderr, "nearest: cannot open %s: %s\n", file.c_str(),
                         std::strerror(errno));
            return 1;
        }
        const bool read = readPoints(in, file == "-" ? "<stdin>" : file, &tree);
        if (in != stdin)
            std::fclose(in);
        if (!read)
            return 1;
    }
    if (usage.hasOptionSetup('s') && !saveTree(usage.getOptionValue('s', 0), tree))
        return 1;
    for (size_t i = 0; i < queries.size(); ++i)
        if (queries[i].size() != tree.getDimension()) {
            std::fprintf(stderr,
                         "nearest: query '%s': it has %zu coordinates, the points have %zu\n",
                         usage.getProcArg(i).c_str(), queries[i].size(), tree.getDimension());
            return 2;
        }
    return printAnswers(usage, tree, queries, static_cast<size_t>(k)) ? 0 : 1;
}
