// SPDX-License-Identifier: MIT
// velkpp/detail/usage/Help.hpp - the --help text in GNU's form.
#ifndef VELKPP_DETAIL_USAGE_HELP_HPP
#define VELKPP_DETAIL_USAGE_HELP_HPP

#include "View.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace velk {
namespace detail {
namespace usage {

/// text split into lines of at most width bytes (the first of at most first), words
/// joined by one blank; a word longer than a line has a line of its own, and each
/// newline in text starts a new line ("" for an empty one).
inline std::vector<std::string> wrapLines(const std::string &text, size_t first, size_t width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line;
        bool any = false;
        for (size_t p = start; p < end;) {
            const size_t stop = (std::min)(text.find(' ', p), end);
            if (stop > p) {
                const size_t room = lines.empty() ? first : width;
                if (any && line.size() + 1 + (stop - p) > room) {
                    lines.push_back(line);
                    line.clear();
                    any = false;
                }
                line += (any ? " " : "") + text.substr(p, stop - p);
                any = true;
            }
            p = stop + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

/// The head of an option's entry: "  -x, --name=TYPE", "      --name[=TYPE]".
inline std::string helpHead(const OptionView &option) {
    const std::vector<std::string> &long_names = option.long_names;
    std::string head = option.short_name == 0
                           ? std::string("    ")
                           : "-" + std::string(1, static_cast<char>(option.short_name));
    for (size_t i = 0; i < long_names.size(); ++i)
        head += (i == 0 && option.short_name == 0 ? "--" : ", --") + long_names[i];
    const std::string type = option.value_name.empty() ? std::string("VALUE") : option.value_name;
    const bool optional = option.taking == ValueTaking::optional;
    if (option.taking == ValueTaking::none)
        return "  " + head;
    if (long_names.empty())
        return "  " + head + (optional ? "[" + type + "]" : " " + type);
    return "  " + head + (optional ? "[=" + type + "]" : "=" + type);
}

/// One entry of the list: its head and its paragraphs (the description, then the
/// described accepted values), written from one column.
struct HelpEntry {
    std::string head;
    std::vector<std::string> text;
};

/// An option's entry: its description, "(required)", "(default: D)", then a paragraph
/// per described accepted value.
inline HelpEntry helpOptionEntry(const OptionView &option) {
    std::string text = option.description;
    if (option.required)
        text += text.empty() ? "(required)" : " (required)";
    if (!option.value_default.empty())
        text += (text.empty() ? "(default: " : " (default: ") + option.value_default + ")";
    HelpEntry entry{helpHead(option), std::vector<std::string>(1, text)};
    for (const auto &accepted : option.accepted)
        if (!accepted.second.empty())
            entry.text.push_back(accepted.first + ": " + accepted.second);
    return entry;
}

/// The entries of the options in registration order, then of the operands and commands.
inline std::vector<HelpEntry> helpEntries(const CommandLineView &view) {
    std::vector<const OptionView *> registered(view.options.size());
    for (const OptionView &option : view.options)
        registered[option.position] = &option;
    std::vector<HelpEntry> entries;
    entries.reserve(view.options.size() + view.operands.size() + view.commands.size());
    for (const OptionView *option : registered)
        entries.push_back(helpOptionEntry(*option));
    for (const OperandView &operand : view.operands)
        entries.push_back(HelpEntry{"  " + operandSummary(operand),
                                    std::vector<std::string>(1, operand.description)});
    for (const CommandLineView &command : view.commands)
        entries.push_back(
            HelpEntry{"  " + command.name, std::vector<std::string>(1, firstLine(command.begin))});
    return entries;
}

/// head on lines of at most width bytes: as it is when it fits, else wrapped at its blanks,
/// each line two blanks in.
inline std::string helpHeadLines(const std::string &head, size_t width) {
    if (head.size() <= width)
        return head + "\n";
    const size_t room = width > 2 ? width - 2 : 1;
    std::string out;
    for (const std::string &line : wrapLines(head, room, room))
        out += "  " + line + "\n";
    return out;
}

/// One entry laid out: the head, then its paragraphs wrapped from column (the first on the
/// head's line when the head leaves room for it), later paragraphs two further in.
inline std::string helpEntry(const HelpEntry &entry, size_t column, size_t width) {
    std::vector<std::pair<size_t, std::string>> lines;  // indent past the column, words
    for (size_t p = 0; p < entry.text.size(); ++p) {
        const size_t indent = p == 0 ? 0 : 2;
        const size_t room = width > column + indent ? width - column - indent : 1;
        if (!entry.text[p].empty())
            for (std::string &words : wrapLines(entry.text[p], room, room))
                lines.emplace_back(indent, std::move(words));
    }
    std::string out;
    size_t from = 0;
    if (!lines.empty() && !lines[0].second.empty() && entry.head.size() + 2 <= column) {
        out += entry.head + std::string(column - entry.head.size(), ' ') + lines[0].second + "\n";
        from = 1;
    } else {
        out += helpHeadLines(entry.head, width);
    }
    for (size_t l = from; l < lines.size(); ++l)
        out += lines[l].second.empty()
                   ? std::string("\n")
                   : std::string(column + lines[l].first, ' ') + lines[l].second + "\n";
    return out;
}

/// The list of entries: options, an empty line, operands, then "Commands:" and commands,
/// each line shorter than width.
inline std::string helpList(const CommandLineView &view, size_t width) {
    const std::vector<HelpEntry> entries = helpEntries(view);
    // One column for every description, far enough for the heads that fit.
    size_t column = 0;
    for (const HelpEntry &entry : entries)
        column = (std::max)(column, entry.head.size() + 2);
    column = (std::min)(column, (std::min)(size_t{30}, width / 2));
    const size_t options = view.options.size(), operands = view.operands.size();
    const size_t longest = width > 1 ? width - 1 : 1;  // every line shorter than width
    std::string out;
    for (size_t k = 0; k < entries.size(); ++k) {
        if (k == options && k > 0)
            out += "\n";  // the operands after an empty line
        if (k == options + operands && !view.commands.empty())
            out += "Commands:\n";  // and the commands after a heading of their own
        out += helpEntry(entries[k], column, longest);
    }
    return out;
}

/// "Usage: NAME [OPTION]... OPERANDS COMMAND", wrapped under its lead.
inline std::string helpUsageLine(const CommandLineView &view, size_t width) {
    std::string words = view.name;
    if (!view.options.empty())
        words += " [OPTION]...";
    for (const OperandView &operand : view.operands)
        words += " " + operandSummary(operand);
    if (!view.commands.empty())
        words += commandTail(view.command_required);
    const std::string lead = "Usage: ";
    const size_t room = width > lead.size() ? width - lead.size() : 1;
    std::string out;
    for (const std::string &line : wrapLines(words, room, room))
        out += (out.empty() ? lead : std::string(lead.size(), ' ')) + line + "\n";
    return out;
}

/// text wrapped at width, each line ended.
inline std::string helpParagraph(const std::string &text, size_t width) {
    std::string out;
    for (const std::string &line : wrapLines(text, width, width))
        out += line + "\n";
    return out;
}

/// out with the blanks that end each line dropped.
inline std::string withoutTrailingBlanks(const std::string &out) {
    std::string trimmed;
    trimmed.reserve(out.size());
    for (const char c : out) {
        if (c == '\n')
            while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
                trimmed.pop_back();
        trimmed += c;
    }
    return trimmed;
}

/// The --help text of view for width: the usage line, the beginning paragraphs, the list,
/// the closing paragraphs, each line shorter than width (but a word of width bytes or more)
/// and none ending in a blank.
inline std::string helpText(const CommandLineView &view, size_t width) {
    // Every line shorter than width, as GNU's tools keep theirs at 80.
    const size_t longest = width > 1 ? width - 1 : 1;
    std::string out = helpUsageLine(view, longest);
    for (size_t k = 0; k < view.begin.size(); ++k)
        out += (k > 0 ? "\n" : "") + helpParagraph(view.begin[k], longest);
    const std::string list = helpList(view, width);
    if (!list.empty())
        out += "\n" + list;
    for (const std::string &text : view.end)
        out += "\n" + helpParagraph(text, longest);
    // No line ends in a blank, whatever the texts end in.
    return withoutTrailingBlanks(out);
}

}  // namespace usage
}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_USAGE_HELP_HPP
