// SPDX-License-Identifier: MIT
// conv: a command line described, parsed and checked with velk::Usage.
//   conv -h | --help                       the usage text on standard output, exit 0
//   conv -i FILE [-m MODE]                 what was parsed on standard output, exit 0
//   conv --input FILE [--mode=MODE]        the same; any unique prefix (--in, --mo) too
//   anything wrong                         the message and the summary line on standard
//                                          error, exit 2
#include <velkpp/Usage.hpp>

#include <cstdio>
#include <string>

namespace {

// conv's command line. False when a registration is refused (a character given twice,
// say): a fault in this program, not in its arguments.
bool describe(velk::Usage &usage) {
    usage.addUsageBegin("Converts one file.");
    usage.addUsageEnd("Exit status is 0 on success.");
    return usage.addOption('h', "print help") && usage.addOptionLong('h', "help") &&
           usage.addOption('i', "input <type> (<values>)", "FILE", "", true) &&
           usage.addOptionLong('i', "input") &&
           usage.addOption('m', "conversion mode, one of <values>", "MODE", "fast", false) &&
           usage.addOptionLong('m', "mode") &&
           usage.addOptionValueAccept('m', "fast", "quick pass") &&
           usage.addOptionValueAccept('m', "full", "") &&
           usage.addOptionValueAccept('m', "exact", "slow, exact pass");
}

}  // namespace

int main(int argc, char **argv) {
    velk::Usage usage("conv");
    if (!describe(usage)) {
        std::fputs("conv: the command-line description was refused\n", stderr);
        return 1;
    }

    std::string error;
    const bool ok = usage.setArguments(argc, argv, &error);
    // What was read before an error stays: -h still works when -i is missing.
    if (usage.hasOptionSetup('h')) {
        std::fputs(usage.getUsage().c_str(), stdout);
        return 0;
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n    %s\n", error.c_str(), usage.getSummary().c_str());
        return 2;
    }

    std::printf("input: %s\n", usage.getOptionValue('i', 0).c_str());
    std::printf("mode: %s%s\n", usage.getOptionValue('m', 0).c_str(),
                usage.hasOptionSetup('m') ? "" : " (default)");
    for (size_t i = 0; i < usage.getProcArgsCount(); ++i)
        std::printf("operand %zu: %s\n", i + 1, usage.getProcArg(i).c_str());
    return 0;
}
