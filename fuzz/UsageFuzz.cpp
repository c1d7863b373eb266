// SPDX-License-Identifier: MIT
// fuzz/UsageFuzz.cpp - fuzzed registration calls, then a fuzzed argument vector. The
// usage text must come back the same when asked again and after a parse; the parse is
// checked against a plain reading of the rules (GNU order, clusters, values, long names
// with '=' and prefixes, "--", "-", accepted values, required options): the same outcome,
// the same message, the same values and operands, whether it succeeds or stops at an error.
#include "FuzzInput.h"

#include <velkpp/Usage.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Opt {
    bool has_value = false;
    bool must = false;
    std::string value_default;
    std::string long_name;
    std::vector<std::string> accept;
    std::vector<std::string> values;  // from the model's parse
};

// Bytes outside printable ASCII as \xNN, as messages write them.
std::string escaped(const std::string &s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f)
            out += ch;
        else
            out += std::string("\\x") + digits[c >> 4] + digits[c & 15];
    }
    return out;
}

struct Model {
    std::map<unsigned char, Opt> options;
    std::vector<std::string> operands;
    std::string error;  // after the program's name; "" on success

    bool parse(const std::vector<std::string> &args) {
        for (auto &o : options)
            o.second.values.clear();
        operands.clear();
        error.clear();
        bool ended = false, longNames = false;
        for (const auto &o : options)
            longNames = longNames || !o.second.long_name.empty();
        for (size_t i = 1; i < args.size(); ++i) {
            const std::string &arg = args[i];
            if (ended || arg.size() < 2 || arg[0] != '-')
                operands.push_back(arg);
            else if (arg == "--")
                ended = true;
            else if (!(longNames && arg[1] == '-' ? parseLong(args, &i) : parseCluster(args, &i)))
                return false;
        }
        for (const auto &o : options)
            if (o.second.must && o.second.value_default.empty() && o.second.values.empty())
                return fail(": missing required option -- '" +
                            escaped(std::string(1, static_cast<char>(o.first))) + "'");
        return true;
    }

    bool parseCluster(const std::vector<std::string> &args, size_t *i) {
        const std::string &arg = args[*i];
        for (size_t p = 1; p < arg.size(); ++p) {
            const std::string c = escaped(arg.substr(p, 1));
            const auto it = options.find(static_cast<unsigned char>(arg[p]));
            if (it == options.end())
                return fail(": invalid option -- '" + c + "'");
            if (!it->second.has_value) {
                it->second.values.emplace_back();
                continue;
            }
            if (p + 1 < arg.size())
                return give(it->second, arg.substr(p + 1), "-" + c);
            if (*i + 1 < args.size())
                return give(it->second, args[++*i], "-" + c);
            return fail(": option requires an argument -- '" + c + "'");
        }
        return true;
    }

    bool parseLong(const std::vector<std::string> &args, size_t *i) {
        const std::string &arg = args[*i];
        const size_t equals = arg.find('=');
        const std::string typed = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
        std::vector<std::string> prefixed;  // the map's order is by character
        Opt *chosen = nullptr;
        for (auto &o : options) {
            const std::string &n = o.second.long_name;
            if (!n.empty() && n == typed) {
                chosen = &o.second;
                prefixed.clear();
                break;
            }
            if (!n.empty() && n.compare(0, typed.size(), typed) == 0) {
                chosen = &o.second;
                prefixed.push_back(n);
            }
        }
        if (prefixed.size() > 1) {
            std::sort(prefixed.begin(), prefixed.end());
            std::string list;
            for (const std::string &n : prefixed)
                list += " '--" + n + "'";
            return fail(": option '" + escaped(arg) + "' is ambiguous; possibilities:" + list);
        }
        if (chosen == nullptr)
            return fail(": unrecognized option '" + escaped(arg) + "'");
        const std::string spelled = "--" + chosen->long_name;
        if (!chosen->has_value && equals != std::string::npos)
            return fail(": option '" + spelled + "' doesn't allow an argument");
        if (!chosen->has_value) {
            chosen->values.emplace_back();
            return true;
        }
        if (equals != std::string::npos)
            return give(*chosen, arg.substr(equals + 1), spelled);
        if (*i + 1 < args.size())
            return give(*chosen, args[++*i], spelled);
        return fail(": option '" + spelled + "' requires an argument");
    }

    bool give(Opt &o, const std::string &value, const std::string &spelled) {
        if (o.accept.empty() ||
            std::find(o.accept.begin(), o.accept.end(), value) != o.accept.end()) {
            o.values.push_back(value);
            return true;
        }
        std::string list;
        for (size_t k = 0; k < o.accept.size(); ++k)
            list += (k == 0                    ? ""
                     : k + 1 < o.accept.size() ? ", "
                                               : " or ") +
                    ("'" + o.accept[k] + "'");
        return fail(": invalid argument '" + escaped(value) + "' for '" + spelled +
                    "'; valid arguments are " + escaped(list));
    }

    bool fail(const std::string &message) {
        error = message;
        return false;
    }

    // Whether addOptionLong(c, name) is to succeed.
    bool longNameFree(unsigned char c, const std::string &name) const {
        const auto it = options.find(c);
        if (it == options.end() || !it->second.long_name.empty() || name.empty() || name[0] == '-')
            return false;
        for (const char ch : name)
            if (ch <= ' ' || ch >= 0x7f || ch == '=')
                return false;
        for (const auto &o : options)
            if (o.second.long_name == name)
                return false;
        return true;
    }
};

using velkfuzz::throws;

// One fuzz run: the description under test, the model beside it, and one named step per
// operation, each doing the call on both and checking the answer.
class Run {
    velkfuzz::FuzzInput &in;
    const std::string name;
    velk::Usage usage;
    Model model;
    std::string rendered;

public:
    Run(velkfuzz::FuzzInput &_in, const std::string &_name) : in(_in), name(_name), usage(_name) {}

    // Option characters come mostly from a few letters, so that the arguments hit them.
    static const std::string &common() {
        static const std::string letters = "abcxyz-\x80\xff";
        return letters;
    }
    unsigned char character() {
        const uint8_t b = in.byte();
        return b < 200 ? static_cast<unsigned char>(common()[b % common().size()]) : b;
    }
    // Texts that hold the markers now and then.
    std::string text() {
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
    }
    bool isFree(unsigned char c) const { return c != 0 && c != '-' && model.options.count(c) == 0; }

    void addFlag() {
        const unsigned char c = character();
        const bool free = isFree(c);
        FUZZ_CHECK(usage.addOption(c, text()) == free, "addOption flag");
        if (free)
            model.options[c] = Opt();
    }

    void addValued() {
        const unsigned char c = character();
        const bool free = isFree(c);
        const std::string description = text(), type = text();
        const std::string def = in.flag() ? std::string() : in.letters(3, 3);
        const bool must = in.flag();
        FUZZ_CHECK(usage.addOption(c, description, type, def, must) == free, "addOption value");
        if (!free)
            return;
        Opt o;
        o.has_value = true;
        o.must = must;
        o.value_default = def;
        model.options[c] = o;
    }

    void addAccept() {
        const unsigned char c = character();
        const std::string value = in.letters(3, 3);
        const auto it = model.options.find(c);
        const bool ok = it != model.options.end() && it->second.has_value &&
                        std::find(it->second.accept.begin(), it->second.accept.end(), value) ==
                            it->second.accept.end();
        FUZZ_CHECK(usage.addOptionValueAccept(c, value, text()) == ok, "addOptionValueAccept");
        if (ok)
            it->second.accept.push_back(value);
    }

    void addParagraph() {
        if (in.flag())
            usage.addUsageBegin(text());
        else
            usage.addUsageEnd(text());
    }

    void addLong() {
        const unsigned char c = character();
        // Dense names, so that prefixes and clashes are common; now and then a bad one.
        const uint8_t shape = in.byte();
        std::string longName = in.letters(4, 3);
        if (shape % 8 == 1)
            longName = "-" + longName;
        else if (shape % 8 == 2)
            longName += shape & 8 ? "=" : " ";
        else if (shape % 8 == 3)
            longName = in.bytes(3);
        const bool ok = model.longNameFree(c, longName);
        FUZZ_CHECK(usage.addOptionLong(c, longName) == ok,
                   "addOptionLong " + velkfuzz::show(longName));
        if (ok)
            model.options[c].long_name = longName;
    }

    // The registration calls, as many as the input chooses.
    void describe() {
        const size_t calls = in.below(24);
        for (size_t i = 0; i < calls && !in.empty(); ++i) {
            switch (in.byte() % 5) {
            case 0:
                addFlag();
                break;
            case 1:
                addValued();
                break;
            case 2:
                addAccept();
                break;
            case 3:
                addParagraph();
                break;
            case 4:
                addLong();
                break;
            }
        }
    }

    // The usage text comes back the same when asked again and from a copy, and its
    // heading holds the summary. False when its markers never end (reported, no hang).
    bool render() {
        if (throws<std::length_error>([&] { rendered = usage.getUsage(); })) {
            FUZZ_CHECK(throws<std::length_error>([&] { velk::Usage(usage).getUsage(); }),
                       "a copy renders where the original could not");
            return false;
        }
        FUZZ_CHECK(usage.getUsage() == rendered, "rendering changed when repeated");
        FUZZ_CHECK(velk::Usage(usage).getUsage() == rendered, "a copy renders differently");
        const std::string summary = usage.getSummary();
        FUZZ_CHECK(rendered.compare(0, 10, "USAGE\n    ") == 0 &&
                       rendered.compare(10, summary.size(), summary) == 0 &&
                       rendered.compare(10 + summary.size(), 14, "\n\nDESCRIPTION\n") == 0,
                   "the summary is not the heading's: " + velkfuzz::show(summary));
        return true;
    }

    // The completion scripts and the manual page: refused only without a name, the same
    // when asked again, and every page line that roff reads as a request is one of the
    // page's own (no text became a request).
    void renderOthers() {
        if (name.empty()) {
            FUZZ_CHECK(throws<std::invalid_argument>([&] { usage.getCompletion("bash"); }) &&
                           throws<std::invalid_argument>([&] { usage.getManPage("1", "x"); }),
                       "a program without a name rendered");
            return;
        }
        for (const char *shell : {"bash", "zsh", "fish"})
            FUZZ_CHECK(usage.getCompletion(shell) == velk::Usage(usage).getCompletion(shell),
                       std::string("the ") + shell + " script differs from a copy's");
        const std::string page = usage.getManPage("1", "2026-12-31");
        static const std::set<std::string> requests = {".TH", ".SH", ".SS", ".TP",
                                                       ".RS", ".RE", ".PP", ".sp"};
        size_t start = 0;
        while (start < page.size()) {
            const size_t stop = page.find('\n', start);
            const std::string line = page.substr(start, stop - start);
            FUZZ_CHECK(line.empty() || line[0] != '\'', "a line starts with ': " + line);
            if (!line.empty() && line[0] == '.')
                FUZZ_CHECK(requests.count(line.substr(0, 3)) == 1 &&
                               (line.size() == 3 || line[3] == ' '),
                           "a text line became a request: " + velkfuzz::show(line));
            start = stop == std::string::npos ? page.size() : stop + 1;
        }
    }

    // The argument vector: dashes, registered letters and the odd raw byte.
    std::vector<std::string> arguments() {
        std::vector<std::string> args;
        args.push_back(in.flag() ? "prog" : "");
        const size_t argc = in.below(12);
        for (size_t i = 0; i < argc; ++i) {
            const uint8_t shape = in.byte();
            std::string a;
            if (shape < 32) {
                a = shape < 8 ? "-" : shape < 16 ? "--" : "";
            } else if (shape < 80) {
                // A long option, a prefix of one or none, with a value now and then.
                a = "--" + in.letters(4, 3);
                if (shape & 1)
                    a += "=" + in.letters(3, 3);
            } else {
                const size_t len = in.below(6);
                for (size_t j = 0; j < len; ++j) {
                    const uint8_t b = in.byte();
                    a += b < 64    ? '-'
                         : b < 240 ? common()[b % common().size()]
                                   : static_cast<char>(b);
                }
                // An embedded NUL ends the C string: the model sees what the parser sees.
                a = a.c_str();
            }
            args.push_back(a);
        }
        return args;
    }

    // setArguments against the model: the same outcome and message.
    void parse(std::vector<std::string> args) {
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(&a[0]);
        std::string error = "untouched";
        const bool ok = usage.setArguments(static_cast<int>(argv.size()), argv.data(), &error);
        const bool want = model.parse(args);
        const std::string prog = name.empty() ? args[0] : name;
        FUZZ_CHECK(ok == want,
                   "setArguments returned " + std::to_string(ok) + ": " + velkfuzz::show(error));
        FUZZ_CHECK(error == (ok ? "untouched" : prog + model.error),
                   "message " + velkfuzz::show(error) + ", want " +
                       velkfuzz::show(ok ? "untouched" : prog + model.error));
    }

    // What was read stays queryable, also after an error.
    void checkOptions() {
        for (const auto &entry : model.options) {
            const unsigned char c = entry.first;
            const Opt &o = entry.second;
            FUZZ_CHECK(usage.getOptionValuesCount(c) == o.values.size(),
                       "count of -" + std::to_string(c));
            FUZZ_CHECK(usage.hasOptionSetup(c) == !o.values.empty(),
                       "setup of " + std::to_string(c));
            for (size_t i = 0; i < o.values.size(); ++i)
                FUZZ_CHECK(!o.has_value || usage.getOptionValue(c, i) == o.values[i],
                           "value " + std::to_string(i) + " of " + std::to_string(c));
            if (o.has_value)
                FUZZ_CHECK(usage.getOptionValue(c, o.values.size()) == o.value_default,
                           "default of " + std::to_string(c));
        }
        const unsigned char unknown = character();
        if (model.options.count(unknown) == 0)
            FUZZ_CHECK(throws<std::invalid_argument>([&] { usage.hasOptionSetup(unknown); }) &&
                           throws<std::invalid_argument>([&] { usage.getOptionValue(unknown, 0); }),
                       "a query on a character without an option");
    }

    void checkOperands() {
        FUZZ_CHECK(usage.getProcArgs() == model.operands, "operands");
        FUZZ_CHECK(usage.getProcArgsCount() == model.operands.size(), "operand count");
        for (size_t i = 0; i < model.operands.size(); ++i)
            FUZZ_CHECK(usage.getProcArg(i) == model.operands[i], "operand " + std::to_string(i));
        FUZZ_CHECK(throws<std::out_of_range>([&] { usage.getProcArg(model.operands.size()); }),
                   "getProcArg past the end");
    }

    void checkTextUnchanged() {
        FUZZ_CHECK(usage.getUsage() == rendered, "a parse changed the usage text");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    velkfuzz::FuzzInput in(data, size);
    Run run(in, in.flag() ? std::string() : in.letters(5, 3));
    run.describe();
    if (!run.render())
        return 0;
    run.renderOthers();
    run.parse(run.arguments());
    run.checkOptions();
    run.checkOperands();
    run.checkTextUnchanged();
    return 0;
}
