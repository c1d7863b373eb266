// SPDX-License-Identifier: MIT
// velkpp/detail/usage/Zsh.hpp - the zsh completion function.
#ifndef VELKPP_DETAIL_USAGE_ZSH_HPP
#define VELKPP_DETAIL_USAGE_ZSH_HPP

#include "Completion.hpp"

#include "../../utility.hpp"

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace velk {
namespace detail {
namespace usage {

/// text with a backslash before every byte of special and before every backslash: how
/// zsh's _arguments takes those bytes literally.
inline std::string zshEscaped(const std::string &text, const char *special) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || (c != '\0' && std::strchr(special, c) != nullptr))
            out += '\\';
        out += c;
    }
    return out;
}

/// text as one word of a zsh action list, every byte but letters and digits escaped.
inline std::string zshWord(const std::string &text) {
    std::string out;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c >= 0x80))
            out += '\\';
        out += ch;
    }
    return out;
}

/// An option word as _arguments names it: the bytes it reads as syntax escaped.
inline std::string zshOptionName(const std::string &word) {
    const size_t dashes = word.compare(0, 2, "--") == 0 ? 2 : 1;
    std::string out = word.substr(0, dashes) + zshEscaped(word.substr(dashes), "[]:+=()*- ");
    return out;
}

/// The message and action that complete a value or an operand: ":NAME:ACTION".
inline std::string zshValue(const std::string &name, WordKind kind,
                            const std::vector<std::pair<std::string, std::string>> &accepted) {
    std::string action;
    if (!accepted.empty()) {
        bool described = false;
        for (const auto &value : accepted)
            described = described || !value.second.empty();
        // In the ((value:description)) form a colon ends the value once _arguments has
        // read the action, so the value's colons take one more backslash.
        for (const auto &value : accepted)
            action += " " + (described ? stringReplace(zshWord(value.first), "\\:", "\\\\\\:") +
                                             "\\:" + zshWord(headLine(value.second))
                                       : zshWord(value.first));
        action = described ? "((" + action.substr(1) + "))" : "(" + action.substr(1) + ")";
    } else if (kind == WordKind::file) {
        action = "_files";
    } else if (kind == WordKind::directory) {
        action = "_path_files -/";
    } else {
        action = " ";
    }
    return ":" + (name.empty() ? std::string(" ") : zshEscaped(name, ":")) + ":" + action;
}

/// The _arguments specifications of one option, one for each of its words; each may
/// repeat ('*'), as setArguments records every occurrence.
inline std::string zshOption(const OptionView &option) {
    std::string out;
    for (const std::string &word : optionWords(option)) {
        std::string argument = "*" + zshOptionName(word);
        const bool is_long = word.compare(0, 2, "--") == 0;
        if (option.taking == ValueTaking::required)
            argument += is_long ? "=" : "+";
        else if (option.taking == ValueTaking::optional)
            argument += is_long ? "=-" : "-";
        argument += "[" + zshEscaped(headLine(option.description), "[]") + "]";
        if (option.taking != ValueTaking::none)
            argument += (option.taking == ValueTaking::optional ? ":" : "") +
                        zshValue(option.value_name, valueKind(option), option.accepted);
        out += " \\\n        " + shellQuoted(argument);
    }
    return out;
}

/// The end of a scope's _arguments for its commands: the command word (offered with the
/// first line of each command) and a dispatch of the words after it to the command's
/// scope, whose words then start at the command word.
inline std::string zshCommands(const CompletionScopes &scopes, size_t s, const std::string &id) {
    const CommandLineView &view = *scopes.views[s];
    std::string out = " \\\n        ':command:->command' \\\n        '*:: :->argument' && ret=0\n"
                      "    case $state in\n    command)\n        local -a commands=(";
    for (const CommandLineView &command : view.commands) {
        const std::string line = firstLine(command.begin);
        out += "\n            " +
               shellQuoted(zshEscaped(command.name, ":") + (line.empty() ? "" : ":" + line));
    }
    out += "\n        )\n        _describe -t commands command commands && ret=0\n"
           "        ;;\n    argument)\n"
           "        curcontext=${curcontext%:*:*}:$service-$words[1]:\n"
           "        case $words[1] in\n";
    for (size_t c = 0; c < view.commands.size(); ++c)
        out += "        " + shellQuoted(view.commands[c].name) + ") _velk_" + id + "_" +
               std::to_string(scopes.children[s][c]) + " && ret=0 ;;\n";
    return out + "        esac\n        ;;\n    esac\n";
}

/// The end of a scope's _arguments for its operands, each by its place (a repeated one
/// for every place from its own); without named operands, any word, with nothing offered.
inline std::string zshOperands(const CommandLineView &view) {
    if (view.operands.empty())
        return " \\\n        '*: : ' && ret=0\n";
    std::string out;
    for (size_t k = 0; k < view.operands.size(); ++k) {
        const OperandView &operand = view.operands[k];
        const std::string value = zshValue(operand.name, wordKind(operand.name), {});
        out += " \\\n        " +
               shellQuoted(std::to_string(k + 1) + (operand.required ? "" : ":") + value);
        if (operand.repeated)
            out += " \\\n        " + shellQuoted("*" + value);
    }
    return out + " && ret=0\n";
}

/// The zsh function of scope s: _arguments over its options, then its commands or its
/// operands.
inline std::string zshScope(const CompletionScopes &scopes, size_t s, const std::string &id) {
    const CommandLineView &view = *scopes.views[s];
    std::string out = "_velk_" + id + "_" + std::to_string(s) +
                      "() {\n    local curcontext=$curcontext state state_descr line ret=1\n"
                      "    typeset -A opt_args\n    _arguments -s -S -C" +
                      // With commands, no word after the command word is this scope's option.
                      std::string(view.commands.empty() ? "" : " -A '-*'") + " :";
    for (const OptionView &option : view.options)
        out += zshOption(option);
    out += view.commands.empty() ? zshOperands(view) : zshCommands(scopes, s, id);
    return out + "    return ret\n}\n";
}

inline std::string zshCompletion(const CommandLineView &view) {
    const CompletionScopes scopes(view);
    const std::string id = functionId(view.name);
    std::string out = "#compdef " + headLine(view.name) + "\n# zsh completion for " +
                      headLine(view.name) + ": save it as _" + headLine(view.name) +
                      " in a directory of $fpath before compinit runs,\n"
                      "# or source it after compinit.\n\n";
    for (size_t s = 0; s < scopes.views.size(); ++s)
        out += zshScope(scopes, s, id) + "\n";
    return out + "if [[ $funcstack[1] == " + shellQuoted("_" + view.name) + " ]]; then\n" +
           "    _velk_" + id + "_0 \"$@\"\nelse\n    compdef _velk_" + id + "_0 " +
           shellQuoted(view.name) + "\nfi\n";
}

}  // namespace usage
}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_USAGE_ZSH_HPP
