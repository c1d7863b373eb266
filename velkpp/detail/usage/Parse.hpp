// SPDX-License-Identifier: MIT
// velkpp/detail/usage/Parse.hpp - Usage's parse: the settings, setArguments, and its steps
// (the scan, clusters, long names, values, required options, operands and commands).
#ifndef VELKPP_DETAIL_USAGE_PARSE_HPP
#define VELKPP_DETAIL_USAGE_PARSE_HPP

#include "../../Usage.h"

#include "../../utility.hpp"
#include "ResponseFiles.hpp"
#include "Suggest.hpp"

#include <cstddef>
#include <string>

namespace velk {

// Turns a command line into values held by a Usage's options, operands and chosen command.
// setArguments clears the last results, checks argv, expands response files if asked, then runs
// _parse. That scan hands words to _readLong or _readCluster, which look up the option and store
// its value through _readValue and _take; other words become operands or, where commands exist,
// end the scan. Required options and operands are checked before _parseCommand runs the same scan
// on the chosen command. A step that fails writes the shared message and returns false, which
// stops the parse.
inline void Usage::setStopAtFirstOperand(bool stop) { stop_at_first_operand = stop; }

inline void Usage::setSuggestions(bool on) { suggestions = on; }

// Only the Usage whose setArguments is called consults this: the expansion runs once over the
// whole line, before any command is looked up.
inline void Usage::setResponseFiles(bool on) { response_files = on; }

// Results of an earlier call are dropped even when argv is then refused. After a failure in the
// scan, values stored before the fault stay until the next call. *error is written only on
// failure, and may be null.
inline bool Usage::setArguments(int argc, char **argv, String *error) {
    _forgetParse();
    String message;
    bool ok = _checkArgv(argc, argv, &message);
    if (ok) {
        Strings args(argv, argv + argc);
        // Built before the expansion, which replaces the contents of args, so p.args has to refer
        // to args and not copy it. Reading argv[0] here relies on _checkArgv having passed.
        const Parse p{args, name.empty() ? String(argv[0]) : name, suggestions, &message};
        ok = (!response_files || detail::usage::expandResponseFiles(p.prog, &args, &message)) &&
             _parse(p, 1);
    }
    if (!ok && error != nullptr)
        *error = message;
    return ok;
}

// Must pass before argv is turned into strings, since a null entry can't become one. The count is
// tested first, so argc 0 with a null argv is reported as a bad count.
inline bool Usage::_checkArgv(int argc, char **argv, String *message) const {
    String fault;
    if (argc < 1)
        fault = stringPrintf(": argument count %d is below 1 (argv[0] is the program's own name)",
                             argc);
    else if (argv == nullptr)
        fault = stringPrintf(": argv is null with argument count %d", argc);
    else
        for (int i = 0; i < argc && fault.empty(); ++i)
            if (argv[i] == nullptr)
                fault = stringPrintf(": argv[%d] is null, within argument count %d", i, argc);
    if (fault.empty())
        return true;
    *message = (name.empty() ? String("Usage") : name) + fault;
    return false;
}

inline bool Usage::_readValue(const Parse &p, Option &option, const String &spelled,
                              const String *attached, size_t *i) const {
    if (attached != nullptr)
        return _take(p, option, *attached, spelled);
    // An optional value is taken only when attached: in "--color auto" the option gets its default
    // and "auto" is scanned as the next word. The default is stored without going through _take's
    // checks.
    if (option.isValueOptional()) {
        option.setValue(option.getDefault());
        return true;
    }
    // The next word is taken whatever it looks like, even "--" or "-x". Advancing *i keeps the
    // scan from reading it a second time.
    if (*i + 1 < p.args.size())
        return _take(p, option, p.args[++*i], spelled);
    // getopt's two wordings: "-x" (spelled "-" and the character) or "--name".
    *p.message = spelled.compare(0, 2, "--") == 0
                     ? p.prog + ": option '" + spelled + "' requires an argument"
                     : p.prog + ": option requires an argument -- '" + spelled.substr(1) + "'";
    return false;
}

// Flags are set one by one until a character takes a value, and the rest of the word is that
// value: with flag v and valued o, "-vofile" sets v and gives o "file". Flags before an invalid
// character are already set when this fails.
inline bool Usage::_readCluster(const Parse &p, size_t *i) {
    const String &arg = p.args[*i];
    for (size_t k = 1; k < arg.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(arg[k]);
        const size_t at = _find(c);
        if (at == npos) {
            *p.message = p.prog + ": invalid option -- " + _quoted(c);
            return false;
        }
        Option &option = options[at];
        if (!option.hasValue()) {
            option.setValue(String());
            continue;
        }
        // Nothing after the character counts as no attached value, so "-o" looks to the next word;
        // an empty value can't be attached in a cluster.
        const String rest = arg.substr(k + 1);
        return _readValue(p, option, _spelled(c), rest.empty() ? nullptr : &rest, i);
    }
    return true;
}

inline bool Usage::_readLong(const Parse &p, size_t *i) {
    const String &arg = p.args[*i];
    const size_t equals = arg.find('=');
    // For "--out=a=b" the first '=' is at 5, so typed is the 3 characters "out" and the value is
    // "a=b". The leading "--" puts '=' at 2 or later, so the subtraction can't wrap.
    const String typed = arg.substr(2, equals == String::npos ? String::npos : equals - 2);
    Strings ambiguous;
    const size_t entry = _findLong(typed, &ambiguous);
    if (entry == npos) {
        *p.message = _unknownLong(p, arg, typed, ambiguous);
        return false;
    }
    Option &option = options[names[entry].option];
    // Messages name the long name that was chosen, as getopt_long's do.
    const String spelled = "--" + names[entry].text;
    if (!option.hasValue()) {
        // Even an empty value is refused for a flag: "--verbose=" fails.
        if (equals != String::npos) {
            *p.message = p.prog + ": option '" + spelled + "' doesn't allow an argument";
            return false;
        }
        option.setValue(String());
        return true;
    }
    // "--name=" passes a pointer to an empty string, which is a given value, unlike the null
    // passed when there is no '='.
    const String value = equals == String::npos ? String() : arg.substr(equals + 1);
    return _readValue(p, option, spelled, equals == String::npos ? nullptr : &value, i);
}

inline auto Usage::_unknownLong(const Parse &p, const String &arg, const String &typed,
                                const Strings &ambiguous) const -> String {
    if (ambiguous.empty()) {
        String message = p.prog + ": unrecognized option '" + _printable(arg) + "'";
        if (p.suggestions) {
            Strings known;
            for (const Name &n : names)
                known.push_back(n.text);
            message += detail::usage::didYouMean(typed, known, "--");
        }
        return message;
    }
    String message = p.prog + ": option '" + _printable(arg) + "' is ambiguous; possibilities:";
    for (const String &long_name : ambiguous)
        message += " '--" + long_name + "'";
    return message;
}

// Exact names are tried first, so "all" is found even beside "all-files". Returns npos both for no
// match and for an ambiguous prefix; the caller tells them apart by whether *ambiguous, which must
// come in empty, was filled.
inline size_t Usage::_findLong(const String &typed, Strings *ambiguous) const {
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k].text == typed)
            return k;
    // glibc's rule: each further match is compared with the first only, and counts
    // when it selects another option.
    size_t first = npos;
    for (size_t k = 0; k < names.size(); ++k) {
        if (names[k].text.compare(0, typed.size(), typed) != 0)
            continue;
        // Two names of one option don't clash: if "color" and "colour" select the same one, "col"
        // yields the first of them.
        if (first == npos)
            first = k;
        else if (names[k].option != names[first].option) {
            if (ambiguous->empty())
                ambiguous->push_back(names[first].text);
            ambiguous->push_back(names[k].text);
        }
    }
    return ambiguous->empty() ? first : npos;
}

inline bool Usage::_take(const Parse &p, Option &option, const String &value,
                         const String &spelled) const {
    if (!option.accepts(value)) {
        *p.message = p.prog + ": invalid argument '" + _printable(value) + "' for '" + spelled +
                     "'; valid arguments are " + _printable(option.getValueList());
        if (p.suggestions) {
            Strings known;
            for (const Value &v : option.getValuesAccept())
                known.push_back(v.getValue());
            *p.message += detail::usage::didYouMean(value, known, "");
        }
        return false;
    }
    // Reached only by values the option accepts; setValue is called only once the reading fits
    // too, so a refused value is not stored.
    const Option::Reading reading = option.reading(value);
    if (!reading.fits) {
        *p.message = p.prog + ": invalid argument '" + _printable(value) + "' for '" + spelled +
                     "': " + option.getKindText() + " is expected";
        return false;
    }
    option.setValue(value, reading);
    return true;
}

inline bool Usage::_checkRequired(const Parse &p) const {
    // Those with a character in its order, then the others in registration order.
    for (const auto &entry : opts)
        if (!options[entry.second].chkSetup()) {
            *p.message = p.prog + ": missing required option -- " + _quoted(entry.first);
            return false;
        }
    // Options with a character were covered above. One without must have a long name, since
    // front() needs an element.
    for (size_t at = 0; at < options.size(); ++at)
        if (options[at].getOpt() == 0 && !options[at].chkSetup()) {
            *p.message = p.prog + ": missing required option '--" + _namesOf(at).front() + "'";
            return false;
        }
    return true;
}

// With no operands declared, any number of words is let through. Otherwise they are dealt out in
// order: one to a plain operand, all that remain to a repeated one, so SRC and FILE... given a b c
// get a, then b and c. This relies on the operands having been emptied by _forgetParse.
inline bool Usage::_assignOperands(const Parse &p) {
    if (operands.empty())
        return true;
    size_t next = 0;
    for (Operand &operand : operands)
        while (next < proc_arguments.size() &&
               (operand.getValues().empty() || operand.isRepeated()))
            operand.addValue(proc_arguments[next++]);
    if (next < proc_arguments.size()) {
        *p.message = p.prog + ": extra operand '" + _printable(proc_arguments[next]) + "'";
        return false;
    }
    for (const Operand &operand : operands)
        if (operand.isRequired() && operand.getValues().empty()) {
            *p.message = p.prog + ": missing operand";
            return false;
        }
    return true;
}

inline bool Usage::_parse(const Parse &p, size_t first) {
    // Without long names "--x" stays a cluster, as getopt reads it.
    const bool long_names = !names.empty();
    bool options_ended = false;
    size_t i = first;
    for (; i < p.args.size(); ++i) {
        const String &arg = p.args[i];
        bool ok = true;
        // A lone "-" is shorter than 2 and so counts as an operand.
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            if (!commands.empty())
                break;  // the command word: what follows is the command's
            proc_arguments.push_back(arg);
            options_ended = options_ended || stop_at_first_operand;
        } else if (arg == "--") {
            options_ended = true;
        } else if (arg[1] == '-' && long_names) {
            ok = _readLong(p, &i);
        } else {
            ok = _readCluster(p, &i);
        }
        if (!ok)
            return false;
    }
    // This level's own requirements are reported before anything in the command's part of the line
    // is looked at.
    if (!_checkRequired(p) || !_assignOperands(p))
        return false;
    // Words remain only if the scan stopped at a command word, and i is still its index.
    if (i < p.args.size())
        return _parseCommand(p, i);
    if (commands.empty() || !command_required)
        return true;
    *p.message = p.prog + ": missing command";
    return false;
}

inline bool Usage::_parseCommand(const Parse &p, size_t at) {
    const String &word = p.args[at];
    command_chosen = _findCommand(word);
    if (command_chosen == npos) {
        *p.message = p.prog + ": unknown command '" + _printable(word) + "'";
        if (p.suggestions) {
            Strings known;
            for (const Usage &command : commands)
                known.push_back(command.name);
            *p.message += detail::usage::didYouMean(word, known, "");
        }
        return false;
    }
    // The whole command line is one parse: suggestions on here are on for the command.
    Usage &command = commands[command_chosen];
    // The longer prog makes the command's messages begin "prog word", adding a word per nested
    // level, while the message pointer stays the caller's.
    const Parse down{p.args, p.prog + " " + word, p.suggestions || command.suggestions, p.message};
    return command._parse(down, at + 1);
}

// Goes through all commands, not just the chosen one, so that values from an earlier line with
// another command don't linger.
inline void Usage::_forgetParse() {
    for (Option &option : options)
        option.forgetParse();
    for (Operand &operand : operands)
        operand.forgetParse();
    proc_arguments.clear();
    command_chosen = npos;
    for (Usage &command : commands)
        command._forgetParse();
}

}  // namespace velk

#endif  // VELKPP_DETAIL_USAGE_PARSE_HPP
