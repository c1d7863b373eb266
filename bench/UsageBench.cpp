// SPDX-License-Identifier: MIT
// Usage::setArguments against glibc's getopt_long on one command line of n arguments
// (short and long options, attached and separate values, prefixes, operands), each side
// paying what a program pays: velkpp describes the command line and parses it, getopt_long
// scans a static table and the program keeps each value and operand in a vector.
#include <velkpp/Usage.hpp>

#include "RunBenchmarks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <getopt.h>
#endif

namespace {

// An argument vector of n arguments after the program's name, built from a fixed cycle.
std::vector<std::string> arguments(size_t n) {
    const char *const cycle[] = {"-v", "--input=in.txt", "a", "-mfull", "--verb", "-o", "x",
                                 "b",  "--out",          "y"};
    std::vector<std::string> args = {"conv"};
    for (size_t i = 0; args.size() <= n; ++i)
        args.push_back(cycle[i % 10]);
    if (args.back() == "-o" || args.back() == "--out")
        args.back() = "c";
    return args;
}

velk::Usage describe() {
    velk::Usage u("conv");
    const bool ok = u.addOption('h', "help") && u.addOptionLong('h', "help") &&
                    u.addOption('i', "input", "FILE", "", false) && u.addOptionLong('i', "input") &&
                    u.addOption('m', "mode", "MODE", "fast", false) &&
                    u.addOptionLong('m', "mode") && u.addOption('v', "verbose") &&
                    u.addOptionLong('v', "verbose") &&
                    u.addOption('o', "output", "FILE", "", false) && u.addOptionLong('o', "output");
    if (!ok)
        std::abort();
    return u;
}

void BM_Parse_velkpp(benchmark::State &state) {
    std::vector<std::string> args = arguments(static_cast<size_t>(state.range(0)));
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(&a[0]);
    for (auto _ : state) {
        velk::Usage u = describe();
        std::string error;
        if (!u.setArguments(static_cast<int>(argv.size()), argv.data(), &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(u.getProcArgsCount());
    }
}

#if defined(__GLIBC__)
void BM_Parse_getoptlong(benchmark::State &state) {
    static const option longopts[] = {
        {"help", no_argument, nullptr, 'h'},         {"input", required_argument, nullptr, 'i'},
        {"mode", required_argument, nullptr, 'm'},   {"verbose", no_argument, nullptr, 'v'},
        {"output", required_argument, nullptr, 'o'}, {nullptr, 0, nullptr, 0}};
    std::vector<std::string> args = arguments(static_cast<size_t>(state.range(0)));
    std::vector<char *> original;
    for (std::string &a : args)
        original.push_back(&a[0]);
    for (auto _ : state) {
        std::vector<char *> argv = original;  // getopt_long permutes it
        std::vector<std::vector<std::string>> values(256);
        std::vector<std::string> operands;
        optind = 0;
        int c;
        while ((c = getopt_long(static_cast<int>(argv.size()), argv.data(), "hi:m:vo:", longopts,
                                nullptr)) != -1)
            values[static_cast<unsigned char>(c)].push_back(optarg != nullptr ? optarg : "");
        for (int i = optind; i < static_cast<int>(argv.size()); ++i)
            operands.push_back(argv[static_cast<size_t>(i)]);
        benchmark::DoNotOptimize(operands.size());
    }
}
#endif

}  // namespace

// The result checked once: both read the same values and operands.
int main(int argc, char **argv) {
    velk::Usage u = describe();
    std::vector<std::string> args = arguments(20);
    std::vector<char *> ptrs;
    for (std::string &a : args)
        ptrs.push_back(&a[0]);
    std::string error;
    if (!u.setArguments(static_cast<int>(ptrs.size()), ptrs.data(), &error) ||
        u.getOptionValuesCount('v') != 4 || u.getOptionValue('o', 3) != "y" ||
        u.getProcArgsCount() != 4) {
        std::fprintf(stderr, "UsageBench: the parse is wrong: %s\n", error.c_str());
        return 1;
    }
    for (const long n : {8L, 64L, 512L}) {
        benchmark::RegisterBenchmark("BM_Parse_velkpp", BM_Parse_velkpp)->Arg(n);
#if defined(__GLIBC__)
        benchmark::RegisterBenchmark("BM_Parse_getoptlong", BM_Parse_getoptlong)->Arg(n);
#endif
    }
    return runBenchmarks(argc, argv);
}
