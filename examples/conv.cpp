// SPDX-License-Identifier: MIT
// conv: a command line described, parsed and checked with velk::Usage.
//   conv -h                 the usage text on standard output, exit 0
//   conv -i FILE [-m MODE]  what was parsed on standard output, exit 0
//   anything wrong          the message and the summary line on standard error, exit 2
#include <velkpp/Usage.hpp>

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
    velk::Usage usage("conv");
    usage.addUsageBegin("Converts one file.");
    usage.addOption('h', "print help");
    usage.addOption('i', "input <type> (<values>)", "FILE", "", true);
    usage.addOption('m', "conversion mode, one of <values>", "MODE", "fast", false);
    usage.addOptionValueAccept('m', "fast", "quick pass");
    usage.addOptionValueAccept('m', "full", "");
    usage.addOptionValueAccept('m', "exact", "slow, exact pass");
    usage.addUsageEnd("Exit status is 0 on success.");

    std::string error;
    const bool ok = usage.setArguments(argc, argv, &error);
    // What was read before an error stays: -h still works when -i is missing.
    if (usage.hasOptionSetup('h')) {
        std::fputs(usage.getUsage().c_str(), stdout);
        return 0;
    }
    if (!ok) {
        // The second line of the usage text: the name and every option's summary form.
        const std::string text = usage.getUsage();
        const size_t from = text.find('\n') + 1;
        const std::string summary = text.substr(from, text.find('\n', from) - from);
        std::fprintf(stderr, "%s\n%s\n", error.c_str(), summary.c_str());
        return 2;
    }

    std::printf("input: %s\n", usage.getOptionValue('i', 0).c_str());
    std::printf("mode: %s%s\n", usage.getOptionValue('m', 0).c_str(),
                usage.hasOptionSetup('m') ? "" : " (default)");
    for (size_t i = 0; i < usage.getProcArgsCount(); ++i)
        std::printf("operand %zu: %s\n", i + 1, usage.getProcArg(i).c_str());
    return 0;
}
