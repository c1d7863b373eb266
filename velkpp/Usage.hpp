// SPDX-License-Identifier: MIT
// velkpp/Usage.hpp - definitions of velkpp/Usage.h.
#ifndef VELKPP_USAGE_HPP
#define VELKPP_USAGE_HPP

#include "Usage.h"

#include "detail/UsageCompletion.hpp"
#include "detail/UsageManPage.hpp"
#include "detail/UsageView.hpp"
#include "detail/error.hpp"
#include "utility.hpp"

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>
#include <utility>

namespace velk {

// Usage::Value

inline Usage::Value::Value() {}

inline Usage::Value::Value(const String &_value) : value(_value) {}

inline Usage::Value::Value(const String &_value, const String &_description)
    : value(_value), description(_description) {}

inline auto Usage::Value::getUsage() const -> String {
    if (description.empty())
        return String();
    return stringPrintf("%8s%s : %s\n", " ", value.c_str(), description.c_str());
}

inline auto Usage::Value::getValue() const -> String { return value; }

inline auto Usage::Value::getDescription() const -> const String & { return description; }

inline bool Usage::Value::operator==(const Value &other) const { return value == other.value; }

// Usage::Option

inline Usage::Option::Option() : has_value(false), has_setup(false), must_setup(false) {}

inline Usage::Option::Option(const String &_description)
    : description(_description), has_value(false), has_setup(false), must_setup(false) {}

inline Usage::Option::Option(const String &_description, const String &_value_type,
                             const String &_value_default, bool _must_setup)
    : value_default(_value_default), value_type(_value_type), description(_description),
      has_value(true), has_setup(false), must_setup(_must_setup) {}

inline bool Usage::Option::setValue(const String &_value) {
    if (!values_accept.empty() &&
        std::find(values_accept.begin(), values_accept.end(), Value(_value)) == values_accept.end())
        return false;
    values.push_back(_value);
    has_setup = true;
    return true;
}

inline auto Usage::Option::getValue(size_t i) const -> String {
    return i < values.size() ? values[i] : value_default;
}

inline size_t Usage::Option::getValuesCount() const { return values.size(); }

inline bool Usage::Option::addValueAccept(const String &_value, const String &_description) {
    if (!has_value)
        return false;
    const Value v(_value, _description);
    if (std::find(values_accept.begin(), values_accept.end(), v) != values_accept.end())
        return false;
    values_accept.push_back(v);
    return true;
}

inline bool Usage::Option::hasSetup() const { return has_setup; }

inline bool Usage::Option::hasValue() const { return has_value; }

inline bool Usage::Option::chkSetup() const {
    return !must_setup || has_setup || !value_default.empty();
}

inline void Usage::Option::forgetParse() {
    values.clear();
    has_setup = false;
}

inline void Usage::Option::redefine(const Option &definition) {
    Option next = definition;
    next.values.swap(values);
    next.has_setup = has_setup;
    *this = std::move(next);
}

inline auto Usage::Option::getValueList() const -> String {
    String list;
    for (size_t i = 0; i < values_accept.size(); ++i) {
        if (i > 0)
            list += i + 1 < values_accept.size() ? ", " : " or ";
        list += "'" + values_accept[i].getValue() + "'";
    }
    return list;
}

inline auto Usage::Option::getLongName() const -> const String & { return long_name; }

inline void Usage::Option::setLongName(const String &_long_name) { long_name = _long_name; }

inline auto Usage::Option::getText() const -> String {
    String list = getValueList();
    if (list.empty())
        list = "... (anything)";
    return stringReplace(stringReplace(description, "<type>", value_type), "<values>", list);
}

inline auto Usage::Option::getView(unsigned char opt) const -> detail::OptionView {
    detail::OptionView view;
    view.short_name = opt;
    if (!long_name.empty())
        view.long_names.push_back(long_name);
    view.taking = has_value ? detail::ValueTaking::required : detail::ValueTaking::none;
    view.required = must_setup;
    if (has_value) {
        view.value_name = value_type;
        view.value_default = value_default;
    }
    view.description = getText();
    for (const Value &v : values_accept)
        view.accepted.emplace_back(v.getValue(), v.getDescription());
    return view;
}

inline auto Usage::Option::getUsage(unsigned char opt, bool detail) const -> String {
    if (!detail) {
        String s =
            has_value ? stringPrintf("-%c %s", opt, value_type.c_str()) : stringPrintf("-%c", opt);
        if (!must_setup)
            s = stringPrintf("[%s]", s.c_str());
        return s;
    }

    String head;
    if (has_value) {
        const String tag_default =
            value_default.empty() ? String() : stringPrintf("defuault='%s'", value_default.c_str());
        const String tag_optional = must_setup ? String() : String("optional");
        String bracket;
        if (!tag_optional.empty() && !tag_default.empty())
            bracket = "(" + tag_optional + ", " + tag_default + ")";
        else if (!tag_optional.empty() || !tag_default.empty())
            bracket = "(" + tag_optional + tag_default + ")";
        head = value_type + " " + bracket;
    }
    String out = long_name.empty()
                     ? stringPrintf("    -%c %s\n", opt, head.c_str())
                     : stringPrintf("    -%c, --%s %s\n", opt, long_name.c_str(), head.c_str());
    out += "        " + getText() + "\n";
    for (const Value &v : values_accept)
        out += v.getUsage();
    out += "\n";
    return out;
}

// Usage

inline auto Usage::_printable(const String &text) -> String {
    String out;
    out.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f)
            out += ch;
        else
            out += stringPrintf("\\x%02x", c);
    }
    return out;
}

inline auto Usage::_quoted(unsigned char c) -> String {
    return "'" + _printable(String(1, static_cast<char>(c))) + "'";
}

inline bool Usage::_isLongName(const String &text) {
    if (text.empty() || text[0] == '-')
        return false;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c >= 0x7f || c == '=')
            return false;
    }
    return true;
}

inline bool Usage::_hasLongName(const Options &in, const String &long_name) {
    for (OptionsIterator it = in.begin(); it != in.end(); ++it)
        if (it->second.getLongName() == long_name)
            return true;
    return false;
}

inline auto Usage::_option(unsigned char opt) const -> const Option & {
    const auto it = options.find(opt);
    if (it == options.end())
        throw std::invalid_argument("Usage '" + name + "': no option '-" +
                                    _printable(String(1, static_cast<char>(opt))) + "'");
    return it->second;
}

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

inline bool Usage::_readCluster(const String &prog, int argc, char **argv, int *i,
                                String *message) {
    for (const char *p = argv[*i] + 1; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const auto it = options.find(c);
        if (it == options.end()) {
            *message = prog + ": invalid option -- " + _quoted(c);
            return false;
        }
        Option &option = it->second;
        if (!option.hasValue()) {
            option.setValue(String());
            continue;
        }
        String value;
        if (p[1] != '\0')
            value = p + 1;
        else if (*i + 1 < argc)
            value = argv[++*i];
        else {
            *message = prog + ": option requires an argument -- " + _quoted(c);
            return false;
        }
        return _take(prog, option, value, "-" + _printable(String(1, static_cast<char>(c))),
                     message);
    }
    return true;
}

inline bool Usage::_readLong(const String &prog, int argc, char **argv, int *i, String *message) {
    const char *typed = argv[*i] + 2;
    const char *equals = std::strchr(typed, '=');
    Strings ambiguous;
    Option *option =
        _findLong(equals == nullptr ? String(typed) : String(typed, equals), &ambiguous);
    if (option == nullptr) {
        *message = prog + ": " +
                   (ambiguous.empty()
                        ? "unrecognized option '" + _printable(argv[*i]) + "'"
                        : "option '" + _printable(argv[*i]) + "' is ambiguous; possibilities:");
        for (const String &long_name : ambiguous)
            *message += " '--" + long_name + "'";
        return false;
    }
    const String spelled = "--" + option->getLongName();
    String value;
    if (!option->hasValue()) {
        if (equals != nullptr) {
            *message = prog + ": option '" + spelled + "' doesn't allow an argument";
            return false;
        }
    } else if (equals != nullptr) {
        value = equals + 1;
    } else if (*i + 1 < argc) {
        value = argv[++*i];
    } else {
        *message = prog + ": option '" + spelled + "' requires an argument";
        return false;
    }
    return _take(prog, *option, value, spelled, message);
}

inline auto Usage::_findLong(const String &typed, Strings *ambiguous) -> Option * {
    Option *found = nullptr;
    Strings prefixed;
    for (auto &entry : options) {
        const String &long_name = entry.second.getLongName();
        if (long_name.empty() || long_name.compare(0, typed.size(), typed) != 0)
            continue;
        if (long_name.size() == typed.size())
            return &entry.second;
        found = &entry.second;
        prefixed.push_back(long_name);
    }
    if (prefixed.size() < 2)
        return found;
    std::sort(prefixed.begin(), prefixed.end());
    ambiguous->swap(prefixed);
    return nullptr;
}

inline bool Usage::_take(const String &prog, Option &option, const String &value,
                         const String &spelled, String *message) {
    if (option.setValue(value))
        return true;
    *message = prog + ": invalid argument '" + _printable(value) + "' for '" + spelled +
               "'; valid arguments are " + _printable(option.getValueList());
    return false;
}

inline bool Usage::_checkRequired(const String &prog, String *message) const {
    for (OptionsIterator it = options.begin(); it != options.end(); ++it)
        if (!it->second.chkSetup()) {
            *message = prog + ": missing required option -- " + _quoted(it->first);
            return false;
        }
    return true;
}

inline auto Usage::_view() const -> detail::CommandLineView {
    detail::CommandLineView view;
    view.name = name;
    view.begin = usage_begin;
    view.end = usage_end;
    for (OptionsIterator it = options.begin(); it != options.end(); ++it)
        view.options.push_back(it->second.getView(it->first));
    for (const Usage &command : commands)
        view.commands.push_back(command._view());
    view.command_required = command_required;
    return view;
}

inline auto Usage::_findCommand(const String &word) const -> const Usage * {
    for (const Usage &command : commands)
        if (command.name == word)
            return &command;
    return nullptr;
}

inline void Usage::_forgetParse() {
    for (auto &entry : options)
        entry.second.forgetParse();
    proc_arguments.clear();
    command_chosen = String::npos;
    for (Usage &command : commands)
        command._forgetParse();
}

inline Usage::Usage() : command_chosen(String::npos), command_required(false) {}

inline Usage::Usage(const String &_name)
    : name(_name), command_chosen(String::npos), command_required(false) {}

inline bool Usage::import(const Usage &other) {
    for (OptionsIterator it = other.options.begin(); it != other.options.end(); ++it)
        if (options.count(it->first) ||
            (!it->second.getLongName().empty() && _hasLongName(options, it->second.getLongName())))
            return false;
    for (const Usage &command : other.commands)
        if (_findCommand(command.name) != nullptr)
            return false;
    // Build the whole result aside (other may be *this), then swap it in.
    Options merged = options;
    for (OptionsIterator it = other.options.begin(); it != other.options.end(); ++it) {
        Option definition = it->second;
        definition.forgetParse();
        merged.emplace(it->first, std::move(definition));
    }
    std::vector<Usage> merged_commands = commands;
    for (const Usage &command : other.commands) {
        merged_commands.push_back(command);
        merged_commands.back()._forgetParse();
    }
    Strings begin = usage_begin;
    begin.insert(begin.end(), other.usage_begin.begin(), other.usage_begin.end());
    Strings end = usage_end;
    end.insert(end.end(), other.usage_end.begin(), other.usage_end.end());
    options.swap(merged);
    commands.swap(merged_commands);
    usage_begin.swap(begin);
    usage_end.swap(end);
    return true;
}

inline bool Usage::update(const Usage &other) {
    for (OptionsIterator it = other.options.begin(); it != other.options.end(); ++it)
        if (!options.count(it->first))
            return false;
    Options updated = options;
    for (OptionsIterator it = other.options.begin(); it != other.options.end(); ++it)
        updated.find(it->first)->second.redefine(it->second);
    std::set<String> long_names;
    for (OptionsIterator it = updated.begin(); it != updated.end(); ++it)
        if (!it->second.getLongName().empty() &&
            !long_names.insert(it->second.getLongName()).second)
            return false;
    std::vector<Usage> updated_commands = commands;
    for (const Usage &command : other.commands) {
        const Usage *here = _findCommand(command.name);
        if (here == nullptr ||
            !updated_commands[static_cast<size_t>(here - commands.data())].update(command))
            return false;
    }
    options.swap(updated);
    commands.swap(updated_commands);
    return true;
}

inline bool Usage::addCommand(const Usage &command) {
    if (command.name.empty() || command.name[0] == '-' || _findCommand(command.name) != nullptr)
        return false;
    Usage definition = command;  // a copy first: command may be *this
    definition._forgetParse();
    commands.push_back(std::move(definition));
    return true;
}

inline void Usage::setCommandRequired(bool required) { command_required = required; }

inline auto Usage::getCommand() const -> String {
    return command_chosen == String::npos ? String() : commands[command_chosen].name;
}

inline auto Usage::getCommandUsage() const -> const Usage & {
    if (command_chosen == String::npos)
        detail::fail<std::logic_error>("Usage::getCommandUsage", "the last parse chose no command");
    return commands[command_chosen];
}

inline bool Usage::addOption(unsigned char opt, const String &description) {
    if (opt == 0 || opt == '-' || options.count(opt))
        return false;
    options.emplace(opt, Option(description));
    return true;
}

inline bool Usage::addOption(unsigned char opt, const String &description, const String &value_type,
                             const String &value_default, bool must_setup) {
    if (opt == 0 || opt == '-' || options.count(opt))
        return false;
    options.emplace(opt, Option(description, value_type, value_default, must_setup));
    return true;
}

inline bool Usage::addOptionValueAccept(unsigned char opt, const String &value,
                                        const String &description) {
    const auto it = options.find(opt);
    if (it == options.end())
        return false;
    return it->second.addValueAccept(value, description);
}

inline bool Usage::addOptionLong(unsigned char opt, const String &long_name) {
    const auto it = options.find(opt);
    if (it == options.end() || !it->second.getLongName().empty() || !_isLongName(long_name) ||
        _hasLongName(options, long_name))
        return false;
    it->second.setLongName(long_name);
    return true;
}

inline bool Usage::hasOptionSetup(unsigned char opt) const { return _option(opt).hasSetup(); }

inline size_t Usage::getOptionValuesCount(unsigned char opt) const {
    return _option(opt).getValuesCount();
}

inline auto Usage::getOptionValue(unsigned char opt, size_t i) const -> String {
    return _option(opt).getValue(i);
}

inline size_t Usage::getProcArgsCount() const { return proc_arguments.size(); }

inline auto Usage::getProcArg(size_t i) const -> String {
    if (i >= proc_arguments.size())
        // No "%zu": MinGW's compiler checks printf formats against Microsoft's C runtime.
        throw std::out_of_range("Usage: operand " + std::to_string(i) + " is not below " +
                                std::to_string(proc_arguments.size()));
    return proc_arguments[i];
}

inline auto Usage::getProcArgs() const -> Strings { return proc_arguments; }

inline void Usage::addUsageBegin(const String &paragraph) { usage_begin.push_back(paragraph); }

inline void Usage::addUsageEnd(const String &paragraph) { usage_end.push_back(paragraph); }

inline auto Usage::getUsage() const -> String {
    String out = "USAGE\n    " + getSummary() + "\n\nDESCRIPTION\n";
    for (const String &paragraph : usage_begin)
        out += "    " + paragraph + "\n\n";
    for (OptionsIterator it = options.begin(); it != options.end(); ++it)
        out += it->second.getUsage(it->first, true);
    if (!commands.empty()) {
        out += "COMMANDS\n";
        for (const Usage &command : commands) {
            const String line = detail::firstLine(command.usage_begin);
            out += "    " + command.name + (line.empty() ? "" : "  " + line) + "\n";
        }
        out += "\n";
    }
    for (const String &paragraph : usage_end)
        out += "    " + paragraph + "\n\n";
    return out;
}

inline auto Usage::getSummary() const -> String {
    // The name as the heading "USAGE\n    %s" formats it: 8191 bytes less the ten before it.
    String out = stringPrintf("%.8181s", name.c_str());
    for (OptionsIterator it = options.begin(); it != options.end(); ++it)
        out += " " + it->second.getUsage(it->first, false);
    if (!commands.empty())
        out += command_required ? " COMMAND [ARG]..." : " [COMMAND [ARG]...]";
    return out;
}

inline auto Usage::getCompletion(const String &shell) const -> String {
    if (name.empty())
        detail::fail<std::invalid_argument>("Usage::getCompletion",
                                            "a program without a name cannot be completed");
    if (shell == "bash")
        return detail::bashCompletion(_view());
    if (shell == "zsh")
        return detail::zshCompletion(_view());
    if (shell == "fish")
        return detail::fishCompletion(_view());
    detail::fail<std::invalid_argument>("Usage::getCompletion", "no completion for the shell '" +
                                                                    _printable(shell) +
                                                                    "' (bash, zsh or fish)");
}

inline auto Usage::getManPage(const String &section, const String &date) const -> String {
    return detail::manPage(_view(), section, date);
}

inline bool Usage::setArguments(int argc, char **argv, String *error) {
    for (auto &entry : options)
        entry.second.forgetParse();
    proc_arguments.clear();

    String message;
    bool ok = _checkArgv(argc, argv, &message);
    if (ok) {
        const String prog = name.empty() ? String(argv[0]) : name;
        // Without long names "--x" stays a cluster, as getopt reads it.
        bool long_names = false;
        for (OptionsIterator it = options.begin(); it != options.end(); ++it)
            long_names = long_names || !it->second.getLongName().empty();
        bool options_ended = false;
        for (int i = 1; ok && i < argc; ++i) {
            const char *arg = argv[i];
            if (options_ended || arg[0] != '-' || arg[1] == '\0')
                proc_arguments.push_back(arg);
            else if (arg[1] == '-' && arg[2] == '\0')
                options_ended = true;
            else if (arg[1] == '-' && long_names)
                ok = _readLong(prog, argc, argv, &i, &message);
            else
                ok = _readCluster(prog, argc, argv, &i, &message);
        }
        ok = ok && _checkRequired(prog, &message);
    }
    if (!ok && error != nullptr)
        *error = message;
    return ok;
}

}  // namespace velk

#endif  // VELKPP_USAGE_HPP
