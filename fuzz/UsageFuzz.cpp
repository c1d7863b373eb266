// SPDX-License-Identifier: MIT
// fuzz/UsageFuzz.cpp - fuzzed registration calls, then a fuzzed argument vector. The
// usage text must come back the same when asked again and after a parse; the parse is
// checked against a plain reading of the rules (GNU order, clusters, values, "--", "-",
// accepted values, required options): the same outcome, the same kind of error, the same
// values and operands, whether it succeeds or stops at an error.
#include "FuzzInput.h"

#include <velkpp/Usage.hpp>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Opt {
    bool has_value = false;
    bool must = false;
    std::string value_default;
    std::vector<std::string> accept;
    std::vector<std::string> values;  // from the model's parse
};

struct Model {
    std::map<unsigned char, Opt> options;
    std::vector<std::string> operands;
    std::string error_kind;  // "" on success

    bool parse(const std::vector<std::string> &args) {
        for (auto &o : options)
            o.second.values.clear();
        operands.clear();
        error_kind.clear();
        bool ended = false;
        for (size_t i = 1; i < args.size(); ++i) {
            const std::string &arg = args[i];
            if (ended || arg.size() < 2 || arg[0] != '-') {
                operands.push_back(arg);
                continue;
            }
            if (arg == "--") {
                ended = true;
                continue;
            }
            for (size_t p = 1; p < arg.size(); ++p) {
                const auto it = options.find(static_cast<unsigned char>(arg[p]));
                if (it == options.end())
                    return fail(": invalid option -- ");
                Opt &o = it->second;
                if (!o.has_value) {
                    o.values.emplace_back();
                    continue;
                }
                std::string value;
                if (p + 1 < arg.size())
                    value = arg.substr(p + 1);
                else if (i + 1 < args.size())
                    value = args[++i];
                else
                    return fail(": option requires an argument -- ");
                if (!o.accept.empty() &&
                    std::find(o.accept.begin(), o.accept.end(), value) == o.accept.end())
                    return fail(": invalid argument '");
                o.values.push_back(value);
                break;
            }
        }
        for (const auto &o : options)
            if (o.second.must && o.second.value_default.empty() && o.second.values.empty())
                return fail(": missing required option -- ");
        return true;
    }
    bool fail(const char *kind) {
        error_kind = kind;
        return false;
    }
};

using velkfuzz::throws;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    // Option characters come mostly from a few letters, so that the arguments hit them.
    const std::string common = "abcxyz-\x80\xff";
    auto character = [&]() -> unsigned char {
        const uint8_t b = in.byte();
        return b < 200 ? static_cast<unsigned char>(common[b % common.size()]) : b;
    };
    // Texts that hold the markers now and then.
    auto text = [&]() -> std::string {
        const uint8_t b = in.byte();
        std::string s = in.letters(6, 4);
        if (b & 1)
            s += "<type>";
        if (b & 2)
            s += "<values>";
        if (b & 4)
            s += in.bytes(8);
        if (b & 8)
            s = in.bytes(b & 16 ? 9000 : 20);  // past the formatting buffer
        return s;
    };

    const std::string name = in.flag() ? std::string() : in.letters(5, 3);
    velk::Usage usage(name);
    Model model;
    const size_t calls = in.below(24);
    for (size_t i = 0; i < calls && !in.empty(); ++i) {
        const uint8_t op = in.byte();
        const unsigned char c = character();
        const bool free = c != 0 && c != '-' && model.options.count(c) == 0;
        switch (op % 5) {
        case 0:
            FUZZ_CHECK(usage.addOption(c, text()) == free, "addOption flag");
            if (free)
                model.options[c] = Opt();
            break;
        case 1: {
            const std::string description = text(), type = text();
            const std::string def = in.flag() ? std::string() : in.letters(3, 3);
            const bool must = in.flag();
            FUZZ_CHECK(usage.addOption(c, description, type, def, must) == free, "addOption value");
            if (free) {
                Opt o;
                o.has_value = true;
                o.must = must;
                o.value_default = def;
                model.options[c] = o;
            }
            break;
        }
        case 2: {
            const std::string value = in.letters(3, 3);
            const auto it = model.options.find(c);
            const bool ok = it != model.options.end() && it->second.has_value &&
                            std::find(it->second.accept.begin(), it->second.accept.end(), value) ==
                                it->second.accept.end();
            FUZZ_CHECK(usage.addOptionValueAccept(c, value, text()) == ok, "addOptionValueAccept");
            if (ok)
                it->second.accept.push_back(value);
            break;
        }
        case 3:
            usage.addUsageBegin(text());
            break;
        case 4:
            usage.addUsageEnd(text());
            break;
        }
    }

    std::string rendered;
    if (throws<std::length_error>([&] { rendered = usage.getUsage(); })) {
        // A description whose "<type>" fill grows without end: reported, never a hang.
        FUZZ_CHECK(throws<std::length_error>([&] { velk::Usage(usage).getUsage(); }),
                   "a copy renders where the original could not");
        return 0;
    }
    FUZZ_CHECK(usage.getUsage() == rendered, "rendering changed when repeated");
    FUZZ_CHECK(velk::Usage(usage).getUsage() == rendered, "a copy renders differently");
    const std::string summary = usage.getSummary();
    FUZZ_CHECK(rendered.compare(0, 10, "USAGE\n    ") == 0 &&
                   rendered.compare(10, summary.size(), summary) == 0 &&
                   rendered.compare(10 + summary.size(), 14, "\n\nDESCRIPTION\n") == 0,
               "the summary is not the heading's: " + velkfuzz::show(summary));

    // The argument vector: dashes, registered letters and the odd raw byte.
    std::vector<std::string> args;
    args.push_back(in.flag() ? "prog" : "");
    const size_t argc = in.below(12);
    for (size_t i = 0; i < argc; ++i) {
        const uint8_t shape = in.byte();
        std::string a;
        if (shape < 32)
            a = shape < 8 ? "-" : shape < 16 ? "--" : "";
        else {
            const size_t len = in.below(6);
            for (size_t j = 0; j < len; ++j) {
                const uint8_t b = in.byte();
                a += b < 64 ? '-' : b < 240 ? common[b % common.size()] : static_cast<char>(b);
            }
            // An embedded NUL ends the C string: the model sees what the parser sees.
            a = a.c_str();
        }
        args.push_back(a);
    }
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(&a[0]);

    std::string error = "untouched";
    const bool ok = usage.setArguments(static_cast<int>(argv.size()), argv.data(), &error);
    const bool want = model.parse(args);
    const std::string prog = name.empty() ? args[0] : name;
    FUZZ_CHECK(ok == want,
               "setArguments returned " + std::to_string(ok) + ": " + velkfuzz::show(error));
    if (ok)
        FUZZ_CHECK(error == "untouched", "a message on success: " + velkfuzz::show(error));
    else
        FUZZ_CHECK(
            error.compare(0, prog.size() + model.error_kind.size(), prog + model.error_kind) == 0 &&
                error.find('\n') == std::string::npos,
            "message " + velkfuzz::show(error) + ", want the kind " +
                velkfuzz::show(prog + model.error_kind));

    // What was read stays queryable, also after an error.
    for (const auto &entry : model.options) {
        const unsigned char c = entry.first;
        const Opt &o = entry.second;
        FUZZ_CHECK(usage.getOptionValuesCount(c) == o.values.size(),
                   "count of -" + std::to_string(c));
        FUZZ_CHECK(usage.hasOptionSetup(c) == !o.values.empty(), "setup of " + std::to_string(c));
        for (size_t i = 0; i < o.values.size(); ++i)
            FUZZ_CHECK(!o.has_value || usage.getOptionValue(c, i) == o.values[i],
                       "value " + std::to_string(i) + " of " + std::to_string(c));
        if (o.has_value)
            FUZZ_CHECK(usage.getOptionValue(c, o.values.size()) == o.value_default,
                       "default of " + std::to_string(c));
    }
    FUZZ_CHECK(usage.getProcArgs() == model.operands, "operands");
    FUZZ_CHECK(usage.getProcArgsCount() == model.operands.size(), "operand count");
    for (size_t i = 0; i < model.operands.size(); ++i)
        FUZZ_CHECK(usage.getProcArg(i) == model.operands[i], "operand " + std::to_string(i));
    FUZZ_CHECK(throws<std::out_of_range>([&] { usage.getProcArg(model.operands.size()); }),
               "getProcArg past the end");
    const unsigned char unknown = character();
    if (model.options.count(unknown) == 0)
        FUZZ_CHECK(throws<std::invalid_argument>([&] { usage.hasOptionSetup(unknown); }) &&
                       throws<std::invalid_argument>([&] { usage.getOptionValue(unknown, 0); }),
                   "a query on a character without an option");

    FUZZ_CHECK(usage.getUsage() == rendered, "a parse changed the usage text");
    return 0;
}
