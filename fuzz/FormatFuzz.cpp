// SPDX-License-Identifier: MIT
// fuzz/FormatFuzz.cpp - formats built from the input (literal text, flags, widths and
// precisions written or taken from '*', length modifiers, every conversion of the C library
// with its own argument type), against vsnprintf: each format reaches the formatter of
// stringPrintf and stringAppendf where it writes the conversions itself, and vsnprintf where
// it leaves them, and a format may hold both. Checked as in PrintfFuzz: stringPrintf cut at
// 8191 bytes and at a NUL, stringAppendf every byte after a prefix it keeps.
#include "FuzzInput.h"
#include "PrintfReference.h"

#include <velkpp/utility.hpp>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// The formats are built at run time; each argument has the type its conversion reads.
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#endif

namespace {

enum class Kind { Int, Long, LongLong, Double, Text };

struct Conversion {
    const char *text;
    Kind kind;
};

// Every conversion that takes one argument of the kinds above; %p, %n and wide characters
// take others and are left out.
const Conversion conversions[] = {
    {"d", Kind::Int},        {"i", Kind::Int},    {"u", Kind::Int},        {"o", Kind::Int},
    {"x", Kind::Int},        {"X", Kind::Int},    {"c", Kind::Int},        {"hhd", Kind::Int},
    {"hhu", Kind::Int},      {"hd", Kind::Int},   {"hx", Kind::Int},       {"ld", Kind::Long},
    {"lu", Kind::Long},      {"lx", Kind::Long},  {"lld", Kind::LongLong}, {"llo", Kind::LongLong},
    {"llX", Kind::LongLong}, {"f", Kind::Double}, {"F", Kind::Double},     {"e", Kind::Double},
    {"E", Kind::Double},     {"g", Kind::Double}, {"G", Kind::Double},     {"a", Kind::Double},
    {"lf", Kind::Double},    {"s", Kind::Text},
};

// One argument: the value of its kind.
struct Arg {
    Kind kind;
    long long integer;
    double real;
    std::string text;
};

constexpr size_t maxArgs = 4;

struct Format {
    std::string text;
    std::vector<Arg> args;
};

// Digits for a width or precision: up to 9999, past stringPrintf's cut.
std::string digits(velkfuzz::FuzzInput &in) {
    return std::to_string(in.flag() ? in.below(30) : in.below(10000));
}

// Any bit pattern, or a short binary fraction: those make the ties that rounding to even
// decides at a few decimal places.
double real(velkfuzz::FuzzInput &in) {
    if (in.flag())
        return in.rawDouble();
    return static_cast<double>(in.between(-1000000, 1000000)) /
           static_cast<double>(uint64_t{1} << in.below(16));
}

// Literal text, flags, a width, a precision and a conversion, up to maxArgs arguments in all.
Format makeFormat(velkfuzz::FuzzInput &in) {
    Format f;
    for (size_t n = in.below(5); n > 0; --n) {
        for (char c : in.bytes(6))
            if (c != 0 && c != '%')
                f.text += c;
        if (in.below(8) == 0) {
            f.text += "%%";
            continue;
        }
        const unsigned flags = in.byte();
        const size_t width = in.below(3), precision = in.below(4);
        const Conversion &c = conversions[in.below(sizeof conversions / sizeof conversions[0])];
        const size_t needs = 1 + (width == 2) + (precision == 3);
        if (f.args.size() + needs > maxArgs)
            break;
        f.text += '%';
        for (unsigned b = 0; b < 5; ++b)
            if ((flags >> b & 1) != 0)
                f.text += "-+ #0"[b];
        if (width == 1) {
            f.text += digits(in);
        } else if (width == 2) {
            f.text += '*';
            f.args.push_back({Kind::Int, static_cast<long long>(in.between(-10000, 10000)), 0, ""});
        }
        if (precision == 1) {
            f.text += '.';
        } else if (precision == 2) {
            f.text += '.' + digits(in);
        } else if (precision == 3) {
            f.text += ".*";
            f.args.push_back({Kind::Int, static_cast<long long>(in.between(-2, 10000)), 0, ""});
        }
        f.text += c.text;
        const long long integer = static_cast<long long>(in.bits(8));
        f.args.push_back({c.kind, integer, real(in),
                          c.kind == Kind::Text ? in.bytes(in.flag() ? 9000 : 20) : ""});
    }
    return f;
}

template <typename... Values>
void check(const Format &f, const std::string &prefix, Values... values) {
    const std::string whole = velkfuzz::reference(f.text.c_str(), values...);
    FUZZ_CHECK(velk::stringPrintf(f.text.c_str(), values...) == velkfuzz::cut(whole),
               "stringPrintf differs for \"" + f.text + "\"");
    std::string out = prefix;
    velk::stringAppendf(out, f.text.c_str(), values...);
    FUZZ_CHECK(out == prefix + whole, "stringAppendf differs for \"" + f.text + "\"");
}

// Passes f's arguments from the k-th on, each as its kind's type, after `values`.
template <typename... Values>
void call(const Format &f, size_t k, const std::string &prefix, Values... values) {
    if (k == f.args.size()) {
        check(f, prefix, values...);
        return;
    }
    if constexpr (sizeof...(Values) < maxArgs) {
        const Arg &a = f.args[k];
        switch (a.kind) {
        case Kind::Int:
            return call(f, k + 1, prefix, values..., static_cast<int>(a.integer));
        case Kind::Long:
            return call(f, k + 1, prefix, values..., static_cast<long>(a.integer));
        case Kind::LongLong:
            return call(f, k + 1, prefix, values..., a.integer);
        case Kind::Double:
            return call(f, k + 1, prefix, values..., a.real);
        case Kind::Text:
            return call(f, k + 1, prefix, values..., a.text.c_str());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    const std::string prefix = in.bytes(20);
    const Format f = makeFormat(in);
    call(f, 0, prefix);
    return 0;
}
