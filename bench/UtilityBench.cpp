// SPDX-License-Identifier: MIT
// stringReplace against boost::algorithm::replace_all_copy and a plain find loop on texts
// where one left-to-right pass and the restart-from-the-start rule agree, each at three
// text lengths so that the cost per byte shows whether it stays linear; and, for velkpp
// alone, two texts where every replacement forms the next one.
#include <velkpp/utility.hpp>

#include "RunBenchmarks.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_replace.h>
#include <benchmark/benchmark.h>
#include <boost/algorithm/string/replace.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// `unit` repeated to n bytes.
std::string repeat(const std::string &unit, size_t n) {
    std::string s;
    s.reserve(n + unit.size());
    while (s.size() < n)
        s += unit;
    s.resize(n);
    return s;
}

// Random letters from `letters`, with `word` put in at random about once in `every` bytes
// (never when `every` is 0).
std::string sprinkled(size_t n, const std::string &letters, const std::string &word,
                      unsigned every) {
    std::mt19937_64 rng(n);
    std::string s;
    s.reserve(n + word.size());
    while (s.size() < n) {
        if (every != 0 && rng() % every == 0)
            s += word;
        else
            s += letters[rng() % letters.size()];
    }
    s.resize(n);
    return s;
}

struct Workload {
    const char *name;
    std::string (*text)(size_t n);
    std::string from, to;
};

// In every text below no replacement can form a new occurrence with the bytes around it,
// so the restart rule gives what one pass gives and every implementation must agree.
const std::string a16(16, 'a'), a64(64, 'a'), a256(256, 'a');
const std::string letters64 = repeat("abcdefghijklmnopqrstuvwxyz", 64);
const std::string letters100 = repeat("abcdefghijklmnopqrstuvwxyz", 100);
const std::string letters1000 = repeat("abcdefghijklmnopqrstuvwxyz", 1000);
const std::string marker32 = "<<" + repeat("0123456789", 28) + ">>";
const std::vector<Workload> workloads = {
    // Long from: runs of one letter, and a 32-byte marker in random text.
    {"LongFromA16", [](size_t n) { return std::string(n, 'a'); }, a16, "b"},
    {"LongFromA64", [](size_t n) { return std::string(n, 'a'); }, a64, "b"},
    {"LongFromA256", [](size_t n) { return std::string(n, 'a'); }, a256, "b"},
    {"LongFromA64Empty", [](size_t n) { return std::string(n, 'a'); }, a64, ""},
    {"LongFromMarker", [](size_t n) { return sprinkled(n, "abcd", marker32, 50); }, marker32, "x"},
    // Long to: 64 and 100 bytes for a dense short pattern, 1000 for a sparse one.
    {"LongTo64", [](size_t n) { return repeat("ab$x", n); }, "$x", letters64},
    {"LongTo100", [](size_t n) { return repeat("ab$x", n); }, "$x", letters100},
    {"LongTo1000", [](size_t n) { return sprinkled(n, "abcd", "$x", 60); }, "$x", letters1000},
    // Empty to: dense and sparse deletions.
    {"EmptyToDense", [](size_t n) { return repeat("ab$x", n); }, "$x", ""},
    {"EmptyToSparse", [](size_t n) { return sprinkled(n, "abcd", "$x", 60); }, "$x", ""},
    // Short patterns: every other byte, one in four, about one in 16, one in 60, none.
    {"DenseShort1", [](size_t n) { return sprinkled(n, "ab", "", 0); }, "a", "c"},
    {"DenseShort3", [](size_t n) { return repeat("abcd", n); }, "abc", "xyz"},
    {"DenseShort2", [](size_t n) { return sprinkled(n, "abcd", "", 0); }, "ab", "cd"},
    {"SparseShort", [](size_t n) { return sprinkled(n, "abcd", "abc", 20); }, "abc", "xyz"},
    {"Absent", [](size_t n) { return sprinkled(n, "abcd", "", 0); }, "abcde", "x"},
    // Near misses: every position matches all but the last byte of from.
    {"NearMiss16", [](size_t n) { return repeat(std::string(15, 'a') + "c", n); },
     std::string(15, 'a') + "b", "x"},
    {"NearMiss4", [](size_t n) { return repeat("aaac", n); }, "aaab", "x"},
};

std::string findLoop(const std::string &str, const std::string &from, const std::string &to) {
    std::string out;
    out.reserve(str.size());
    size_t p = 0;
    for (size_t q; (q = str.find(from, p)) != std::string::npos; p = q + from.size()) {
        out.append(str, p, q - p);
        out += to;
    }
    out.append(str, p, std::string::npos);
    return out;
}

// The search alone, as the engine calls it: every occurrence, each search resuming after the
// last one found. Counted, so that only the search is timed.
using Search = size_t (*)(const std::string &, const std::string &);
size_t searchVelkpp(const std::string &s, const std::string &from) {
    size_t count = 0;
    for (size_t q = 0; (q = velk::detail::findFrom(s, q, from)) != std::string::npos;
         q += from.size())
        ++count;
    return count;
}
size_t searchStringView(const std::string &s, const std::string &from) {
    const std::string_view text(s);
    size_t count = 0;
    for (size_t q = 0; (q = text.find(from, q)) != std::string_view::npos; q += from.size())
        ++count;
    return count;
}
size_t searchHorspool(const std::string &s, const std::string &from) {
    const std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher(from.begin(),
                                                                                   from.end());
    size_t count = 0;
    for (auto it = s.begin();; ++count) {
        it = searcher(it, s.end()).first;
        if (it == s.end())
            return count;
        it += static_cast<std::ptrdiff_t>(from.size());
    }
}

void search(benchmark::State &state, const Workload &w, Search impl) {
    const std::string text = w.text(size_t(state.range(0)));
    size_t got = 0;
    for (auto _ : state) {
        got = impl(text, w.from);
        benchmark::DoNotOptimize(got);
    }
    if (got != searchStringView(text, w.from)) {
        std::fprintf(stderr, "%s: the searches disagree\n", w.name);
        std::exit(1);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

using Impl = std::string (*)(const std::string &, const std::string &, const std::string &);
std::string velkpp(const std::string &s, const std::string &f, const std::string &t) {
    return velk::stringReplace(s, f, t);
}
std::string boostReplace(const std::string &s, const std::string &f, const std::string &t) {
    return boost::algorithm::replace_all_copy(s, f, t);
}

void run(benchmark::State &state, const Workload &w, Impl impl) {
    const std::string text = w.text(size_t(state.range(0)));
    std::string got;
    for (auto _ : state) {
        got = impl(text, w.from, w.to);
        benchmark::DoNotOptimize(got.data());
    }
    if (got != findLoop(text, w.from, w.to)) {
        std::fprintf(stderr, "%s: the implementations disagree\n", w.name);
        std::exit(1);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// Cascades, velkpp alone: n/2 'a' then n/2 'b' with 'ab' -> 'b' makes n/2 replacements,
// each forming the next (linear); (ab)^(n/2) with 'ab' -> 'ba' makes n(n+2)/8 swaps.
void BM_Cascade_velkpp(benchmark::State &state) {
    const size_t half = size_t(state.range(0)) / 2;
    const std::string text = std::string(half, 'a') + std::string(half, 'b');
    std::string got;
    for (auto _ : state) {
        got = velk::stringReplace(text, "ab", "b");
        benchmark::DoNotOptimize(got.data());
    }
    if (got != std::string(half, 'b')) {
        std::fprintf(stderr, "stringReplace: wrong cascade result\n");
        std::exit(1);
    }
}

void BM_SwapCascade_velkpp(benchmark::State &state) {
    const size_t half = size_t(state.range(0)) / 2;
    const std::string text = repeat("ab", 2 * half);
    std::string got;
    for (auto _ : state) {
        got = velk::stringReplace(text, "ab", "ba");
        benchmark::DoNotOptimize(got.data());
    }
    if (got != std::string(half, 'b') + std::string(half, 'a')) {
        std::fprintf(stderr, "stringReplace: wrong swap cascade result\n");
        std::exit(1);
    }
    state.counters["replacements"] = double(half * (half + 1) / 2);
}

// Many pairs in one pass, against abseil's StrReplaceAll: 1 MiB of words drawn from a
// vocabulary of 1000, and the first k words of the vocabulary (distinct, as abseil needs
// for equal results) replaced by their upper-case forms.
using Pairs = std::vector<std::pair<std::string, std::string>>;

struct ReplaceAllWork {
    std::string text;
    Pairs pairs;
};

ReplaceAllWork replaceAllWork(size_t k) {
    std::mt19937_64 rng(k);
    std::vector<std::string> vocabulary;
    while (vocabulary.size() < 1000) {
        std::string w(3 + rng() % 6, 'a');
        for (char &c : w)
            c = static_cast<char>('a' + rng() % 26);
        if (std::find(vocabulary.begin(), vocabulary.end(), w) == vocabulary.end())
            vocabulary.push_back(w);
    }
    ReplaceAllWork work;
    while (work.text.size() < (size_t{1} << 20))
        work.text += vocabulary[rng() % vocabulary.size()] + ' ';
    work.text.resize(size_t{1} << 20);
    for (size_t i = 0; i < k; ++i) {
        std::string upper = vocabulary[i];
        for (char &c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        work.pairs.emplace_back(vocabulary[i], upper);
    }
    return work;
}

// 1 MiB of English-like text: common words by Zipf-like frequency, with punctuation; the
// k pairs replace the k most common words by their upper-case forms, so that their first
// bytes are as common as English makes them.
ReplaceAllWork englishWork(size_t k) {
    static const char *const words[] = {
        "the",   "of",     "and",     "to",      "in",     "is",      "was",     "that",
        "for",   "it",     "with",    "as",      "his",    "on",      "be",      "at",
        "by",    "had",    "this",    "not",     "but",    "from",    "have",    "they",
        "which", "one",    "were",    "her",     "all",    "she",     "there",   "would",
        "their", "will",   "when",    "who",     "him",    "been",    "has",     "more",
        "if",    "no",     "out",     "so",      "said",   "what",    "up",      "its",
        "about", "into",   "than",    "them",    "can",    "only",    "other",   "new",
        "some",  "could",  "time",    "these",   "two",    "may",     "then",    "do",
        "first", "any",    "my",      "now",     "such",   "like",    "our",     "over",
        "man",   "me",     "even",    "most",    "made",   "after",   "also",    "did",
        "many",  "before", "must",    "through", "back",   "years",   "where",   "much",
        "your",  "way",    "well",    "down",    "should", "because", "each",    "just",
        "those", "people", "how",     "too",     "little", "state",   "good",    "very",
        "make",  "world",  "still",   "own",     "see",    "men",     "work",    "long",
        "get",   "here",   "between", "both",    "life",   "being",   "under",   "never",
        "day",   "same",   "another", "know",    "while",  "last",    "might",   "us",
        "great", "old",    "year",    "off",     "come",   "since",   "against", "go",
        "came",  "right",  "used",    "take",    "three",  "house",   "morning", "evening",
    };
    const size_t n = sizeof words / sizeof words[0];
    std::mt19937_64 rng(k + 100);
    ReplaceAllWork work;
    while (work.text.size() < (size_t{1} << 20)) {
        // Rank r with weight about 1/r: the inverse of a log-uniform draw.
        const double u = std::uniform_real_distribution<double>(0, std::log(double(n) + 1))(rng);
        const size_t r = (std::min)(n - 1, size_t(std::exp(u)) - 1);
        work.text += words[r];
        const unsigned p = unsigned(rng() % 20);
        work.text += p == 0 ? ", " : p == 1 ? ". " : " ";
    }
    work.text.resize(size_t{1} << 20);
    for (size_t i = 0; i < k; ++i) {
        std::string upper = words[i];
        for (char &c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        work.pairs.emplace_back(words[i], upper);
    }
    return work;
}

// 1 MiB of ACGT, and k distinct keys of 4 to 12 letters replaced by their lower-case forms.
ReplaceAllWork dnaWork(size_t k) {
    std::mt19937_64 rng(k + 200);
    ReplaceAllWork work;
    for (size_t i = 0; i < (size_t{1} << 20); ++i)
        work.text += "ACGT"[rng() % 4];
    while (work.pairs.size() < k) {
        std::string key(4 + rng() % 9, 'A'), lower;
        for (char &c : key) {
            c = "ACGT"[rng() % 4];
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (std::none_of(work.pairs.begin(), work.pairs.end(),
                         [&](const auto &p) { return p.first == key; }))
            work.pairs.emplace_back(key, lower);
    }
    return work;
}

// 1 MiB of random words over 16 letters, with k whole words of 3 to 10 letters put in about
// once in 4096 words each; a pair replaces " word " (spaces included, so only whole words)
// by its upper-case form: sparse matches whose first and last bytes are the most common.
ReplaceAllWork sparseWork(size_t k) {
    std::mt19937_64 rng(k + 300);
    auto word = [&](size_t len) {
        std::string w(len, 'a');
        for (char &c : w)
            c = static_cast<char>('a' + rng() % 16);
        return w;
    };
    ReplaceAllWork work;
    std::vector<std::string> keys;
    while (keys.size() < k) {
        const std::string key = word(3 + rng() % 8);
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    for (const std::string &key : keys) {
        std::string upper = key;
        for (char &c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        work.pairs.emplace_back(' ' + key + ' ', ' ' + upper + ' ');
    }
    work.text = " ";
    while (work.text.size() < (size_t{1} << 20)) {
        work.text += rng() % 4096 < k ? keys[rng() % k] : word(3 + rng() % 8);
        work.text += ' ';
    }
    work.text.resize(size_t{1} << 20);
    return work;
}

template <ReplaceAllWork (*Make)(size_t), bool Velkpp>
void BM_ReplaceAll(benchmark::State &state) {
    const ReplaceAllWork work = Make(size_t(state.range(0)));
    std::string got;
    for (auto _ : state) {
        if (Velkpp)
            got = velk::stringReplaceAll(work.text, work.pairs);
        else
            got = absl::StrReplaceAll(work.text, work.pairs);
        benchmark::DoNotOptimize(got.data());
    }
    if (got != absl::StrReplaceAll(work.text, work.pairs)) {
        std::fprintf(stderr, "stringReplaceAll: differs from abseil's\n");
        std::exit(1);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(work.text.size()));
}

// printf output appended to a reused string: stringAppendf against the usual two calls of
// vsnprintf (count, grow, write), for a 30-byte and a 10 KB result.
void twoCallAppendf(std::string &out, const char *fmt, ...) VELKPP_PRINTF_FORMAT(2, 3);
void twoCallAppendf(std::string &out, const char *fmt, ...) {
    va_list args, again;
    va_start(args, fmt);
    va_copy(again, args);
    const int count = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    if (count > 0) {
        const size_t old = out.size();
        out.resize(old + size_t(count));
        std::vsnprintf(&out[old], size_t(count) + 1, fmt, again);
    }
    va_end(again);
}

template <bool Velkpp>
void BM_Appendf(benchmark::State &state) {
    const std::string word(size_t(state.range(0)), 'w');
    std::string out, want;
    for (auto _ : state) {
        out.clear();
        if (Velkpp)
            velk::stringAppendf(out, "%s:%d: %s (%.2f)", "main.cpp", 42, word.c_str(), 0.5);
        else
            twoCallAppendf(out, "%s:%d: %s (%.2f)", "main.cpp", 42, word.c_str(), 0.5);
        benchmark::DoNotOptimize(out.data());
    }
    twoCallAppendf(want, "%s:%d: %s (%.2f)", "main.cpp", 42, word.c_str(), 0.5);
    if (out != want) {
        std::fprintf(stderr, "stringAppendf: differs from vsnprintf's\n");
        std::exit(1);
    }
    state.counters["bytes"] = double(out.size());
}

// Formatting against fmt and abseil, each in its own syntax for the same output: a result
// of state.range(0) bytes (a line with a long %s), and five numeric fields with flags,
// width and precision. Appended to a reused string (stringAppendf, fmt::format_to through a
// back_inserter with a format read at run time, absl::StrAppendFormat), or a new string
// each call (stringPrintf, fmt::format, absl::StrFormat).
enum class Formatter { velkpp, fmt, absl };

template <Formatter F>
void appendLine(std::string &out, const std::string &word) {
    if (F == Formatter::velkpp)
        velk::stringAppendf(out, "%s:%d: %s (%.2f)", "main.cpp", 42, word.c_str(), 0.5);
    else if (F == Formatter::fmt)
        fmt::format_to(std::back_inserter(out), fmt::runtime("{}:{}: {} ({:.2f})"), "main.cpp", 42,
                       word, 0.5);
    else
        absl::StrAppendFormat(&out, "%s:%d: %s (%.2f)", "main.cpp", 42, word, 0.5);
}

template <Formatter F>
void appendNumbers(std::string &out, int i) {
    const unsigned u = 3000000000u - unsigned(i);
    const double x = 3.14159 * i;
    if (F == Formatter::velkpp)
        velk::stringAppendf(out, "%5d %-10u %#x %8.3f %g %+.4e %s %c", i, u, u, x, x, x, "id", 'z');
    else if (F == Formatter::fmt)
        fmt::format_to(std::back_inserter(out),
                       fmt::runtime("{:5} {:<10} {:#x} {:8.3f} {:g} {:+.4e} {} {}"), i, u, u, x, x,
                       x, "id", 'z');
    else
        absl::StrAppendFormat(&out, "%5d %-10u %#x %8.3f %g %+.4e %s %c", i, u, u, x, x, x, "id",
                              'z');
}

template <Formatter F>
std::string printLine(const std::string &word) {
    if (F == Formatter::velkpp)
        return velk::stringPrintf("%s:%d: %s (%.2f)", "main.cpp", 42, word.c_str(), 0.5);
    if (F == Formatter::fmt)
        return fmt::format(fmt::runtime("{}:{}: {} ({:.2f})"), "main.cpp", 42, word, 0.5);
    return absl::StrFormat("%s:%d: %s (%.2f)", "main.cpp", 42, word, 0.5);
}

template <Formatter F>
std::string printNumbers(int i) {
    const unsigned u = 3000000000u - unsigned(i);
    const double x = 3.14159 * i;
    if (F == Formatter::velkpp)
        return velk::stringPrintf("%5d %-10u %#x %8.3f %g %+.4e %s %c", i, u, u, x, x, x, "id",
                                  'z');
    if (F == Formatter::fmt)
        return fmt::format(fmt::runtime("{:5} {:<10} {:#x} {:8.3f} {:g} {:+.4e} {} {}"), i, u, u, x,
                           x, x, "id", 'z');
    return absl::StrFormat("%5d %-10u %#x %8.3f %g %+.4e %s %c", i, u, u, x, x, x, "id", 'z');
}

// The %s word that makes a line of n bytes.
std::string lineWord(int64_t n) { return std::string(size_t(n) - 20, 'w'); }

void checkSame(const std::string &got, const std::string &want, const char *what) {
    if (got != want) {
        std::fprintf(stderr, "%s: differs from stringAppendf's\n", what);
        std::exit(1);
    }
}

template <Formatter F>
void BM_AppendfLine(benchmark::State &state) {
    const std::string word = lineWord(state.range(0));
    std::string out;
    for (auto _ : state) {
        out.clear();
        appendLine<F>(out, word);
        benchmark::DoNotOptimize(out.data());
    }
    std::string want;
    appendLine<Formatter::velkpp>(want, word);
    checkSame(out, want, "BM_AppendfLine");
}

template <Formatter F>
void BM_AppendfNumbers(benchmark::State &state) {
    std::string out;
    int i = 0;
    for (auto _ : state) {
        out.clear();
        appendNumbers<F>(out, ++i & 1023);
        benchmark::DoNotOptimize(out.data());
    }
    if (F == Formatter::absl) {  // fmt's fields are its own; abseil's are printf's
        std::string want;
        appendNumbers<Formatter::velkpp>(want, i & 1023);
        checkSame(out, want, "BM_AppendfNumbers");
    }
}

template <Formatter F>
void BM_PrintfLine(benchmark::State &state) {
    const std::string word = lineWord(state.range(0));
    std::string got;
    for (auto _ : state) {
        got = printLine<F>(word);
        benchmark::DoNotOptimize(got.data());
    }
    std::string want;
    appendLine<Formatter::velkpp>(want, word);
    checkSame(got, want, "BM_PrintfLine");
}

template <Formatter F>
void BM_PrintfNumbers(benchmark::State &state) {
    std::string got;
    int i = 0;
    for (auto _ : state) {
        got = printNumbers<F>(++i & 1023);
        benchmark::DoNotOptimize(got.data());
    }
}

}  // namespace

// Arguments: the number of pairs. BM_ReplaceAll: the dense words above.
#define VELKPP_BENCH_REPLACE_ALL(name, make)                                                       \
    BENCHMARK_TEMPLATE(BM_ReplaceAll, make, true)                                                  \
        ->Name(name "_velkpp")                                                                     \
        ->DenseRange(1, 3)                                                                         \
        ->Arg(10)                                                                                  \
        ->Arg(30)                                                                                  \
        ->Arg(100);                                                                                \
    BENCHMARK_TEMPLATE(BM_ReplaceAll, make, false)                                                 \
        ->Name(name "_absl")                                                                       \
        ->DenseRange(1, 3)                                                                         \
        ->Arg(10)                                                                                  \
        ->Arg(30)                                                                                  \
        ->Arg(100)
VELKPP_BENCH_REPLACE_ALL("BM_ReplaceAll", replaceAllWork);
VELKPP_BENCH_REPLACE_ALL("BM_ReplaceAllEnglish", englishWork);
VELKPP_BENCH_REPLACE_ALL("BM_ReplaceAllDna", dnaWork);
VELKPP_BENCH_REPLACE_ALL("BM_ReplaceAllSparse", sparseWork);
#undef VELKPP_BENCH_REPLACE_ALL
// Arguments: the length of the %s word; 10 and 10000 give results of 30 bytes and 10 KB.
BENCHMARK_TEMPLATE(BM_Appendf, true)->Name("BM_Appendf_velkpp")->Arg(10)->Arg(10000);
BENCHMARK_TEMPLATE(BM_Appendf, false)->Name("BM_Appendf_two_calls")->Arg(10)->Arg(10000);
// Arguments: the result's length, 20 B to 1 MiB (stringPrintf: to its 8191-byte limit),
// with 17 KB and 20 KB on either side of the 16 KiB that stringAppendf once tried first.
#define VELKPP_BENCH_FORMATTERS(bm, ...)                                                           \
    BENCHMARK_TEMPLATE(bm, Formatter::velkpp)->Name(#bm "_velkpp") __VA_ARGS__;                    \
    BENCHMARK_TEMPLATE(bm, Formatter::fmt)->Name(#bm "_fmt") __VA_ARGS__;                          \
    BENCHMARK_TEMPLATE(bm, Formatter::absl)->Name(#bm "_absl") __VA_ARGS__
VELKPP_BENCH_FORMATTERS(
    BM_AppendfLine, ->Arg(20)->Arg(200)->Arg(2000)->Arg(17000)->Arg(20000)->Arg(200000)->Arg(
                        1 << 20));
VELKPP_BENCH_FORMATTERS(BM_AppendfNumbers, );
VELKPP_BENCH_FORMATTERS(BM_PrintfLine, ->Arg(20)->Arg(200)->Arg(2000)->Arg(8191));
VELKPP_BENCH_FORMATTERS(BM_PrintfNumbers, );
#undef VELKPP_BENCH_FORMATTERS
BENCHMARK(BM_Cascade_velkpp)->RangeMultiplier(10)->Range(10000, 1000000);
BENCHMARK(BM_SwapCascade_velkpp)
    ->RangeMultiplier(4)
    ->Range(4096, 65536)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    const std::pair<const char *, Impl> impls[] = {
        {"velkpp", velkpp}, {"boost_replace", boostReplace}, {"find_loop", findLoop}};
    for (const Workload &w : workloads)
        for (const auto &impl : impls)
            benchmark::RegisterBenchmark(
                (std::string("BM_") + w.name + "_" + impl.first).c_str(),
                [&w, f = impl.second](benchmark::State &state) { run(state, w, f); })
                ->RangeMultiplier(10)
                ->Range(10000, 1000000);
    const std::pair<const char *, Search> searches[] = {
        {"velkpp", searchVelkpp}, {"string_view", searchStringView}, {"horspool", searchHorspool}};
    for (const Workload &w : workloads)
        for (const auto &impl : searches)
            benchmark::RegisterBenchmark(
                (std::string("BM_Search") + w.name + "_" + impl.first).c_str(),
                [&w, f = impl.second](benchmark::State &state) { search(state, w, f); })
                ->Arg(1000000);
    return runBenchmarks(argc, argv);
}
