// SPDX-License-Identifier: MIT
// velkpp/detail/usage/ManPage.hpp - a manual page in roff with the man macros.
#ifndef VELKPP_DETAIL_USAGE_MANPAGE_HPP
#define VELKPP_DETAIL_USAGE_MANPAGE_HPP

#include "../Error.hpp"
#include "View.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace velk {
namespace detail {
namespace usage {

/// text as roff prints it, within a line: a backslash is written \e, a newline (which
/// would end the line, and could start a request) and a tab (which filled text does not
/// take) a blank; with words, the hyphens too, as \- (a minus sign, which survives copying
/// into a shell).
inline std::string roffEscaped(const std::string &text, bool words) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '\n' || c == '\t')
            out += ' ';
        else if (c == '-' && words)
            out += "\\-";
        else
            out += c;
    }
    return out;
}

/// An escaped line of running text as roff input lines of at most 80 bytes where blanks
/// allow (fill mode joins them again with one blank; mandoc's lint asks for the width),
/// each shielded with \& when roff would read it as a request ('.' or '\'' first).
inline std::string roffFilled(const std::string &line) {
    std::string out;
    size_t start = 0;
    while (start < line.size()) {
        size_t stop = line.size();
        if (stop - start > 80) {
            // The last blank within 80 bytes, else the first one after them.
            const size_t blank = line.rfind(' ', start + 80);
            stop = blank != std::string::npos && blank > start ? blank : line.find(' ', start);
            if (stop == std::string::npos)
                stop = line.size();
        }
        const std::string piece = line.substr(start, stop - start);
        out += (piece[0] == '.' || piece[0] == '\'' ? "\\&" : "") + piece + "\n";
        start = line.find_first_not_of(' ', stop);
        if (start == std::string::npos)
            break;
    }
    return out;
}

/// Running text as roff input lines: each line escaped and filled (roffFilled), blanks at
/// a line's start or end dropped (roff would start a new line at a leading one and drops
/// trailing ones) and an empty line written .sp (roff's blank line, said as a request).
inline std::string roffLines(const std::string &text) {
    std::string out;
    if (text.empty())
        return out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos)
            stop = text.size();
        std::string line = text.substr(start, stop - start);
        line.erase(line.find_last_not_of(" \t") + 1);
        line.erase(0, line.find_first_not_of(" \t"));
        out += line.empty() ? ".sp\n" : roffFilled(roffEscaped(line, false));
        start = stop + 1;
    }
    return out;
}

/// text as one argument of a macro: in double quotes, a quote inside written twice.
inline std::string roffArgument(const std::string &text) {
    std::string out = "\"";
    for (const char c : roffEscaped(text, false)) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

/// word in bold, its hyphens minus signs; \% keeps roff from hyphenating it, since a name
/// broken across lines could not be copied.
inline std::string roffBold(const std::string &word) {
    return "\\fB\\%" + roffEscaped(word, true) + "\\fR";
}

/// word in italics, never hyphenated, as roffBold.
inline std::string roffItalic(const std::string &word) {
    return "\\fI\\%" + roffEscaped(word, false) + "\\fR";
}

/// The words of a synopsis after the name: each option in its summary form, then the
/// operands and the command, one to a line.
inline std::string manSynopsis(const CommandLineView &view) {
    std::string out;
    for (const OptionView &option : view.options) {
        std::string form = option.short_name != 0
                               ? roffBold(std::string("-") + static_cast<char>(option.short_name))
                               : roffBold("--" + option.long_names.front());
        if (option.taking == ValueTaking::required)
            form += " " + roffItalic(option.value_name);
        else if (option.taking == ValueTaking::optional)
            form += (option.short_name != 0 ? "[" : "[=") + roffItalic(option.value_name) + "]";
        out += (option.required ? form : "[" + form + "]") + "\n";
    }
    for (const OperandView &operand : view.operands) {
        const std::string name = roffItalic(operand.name);
        out +=
            (operand.required ? name : "[" + name + "]") + (operand.repeated ? "..." : "") + "\n";
    }
    if (!view.commands.empty())
        out += view.command_required
                   ? roffItalic("COMMAND") + " [" + roffItalic("ARG") + "]...\n"
                   : "[" + roffItalic("COMMAND") + " [" + roffItalic("ARG") + "]...]\n";
    return out;
}

/// One option as a tagged paragraph: its names and value, its description, whether it
/// is required or its default, and its accepted values as a nested list.
inline std::string manOption(const OptionView &option) {
    std::string head;
    if (option.short_name != 0)
        head = roffBold(std::string("-") + static_cast<char>(option.short_name));
    for (const std::string &long_name : option.long_names)
        head += (head.empty() ? "" : ", ") + roffBold("--" + long_name);
    if (option.taking == ValueTaking::required)
        head += " " + roffItalic(option.value_name);
    else if (option.taking == ValueTaking::optional)
        head += (option.long_names.empty() ? "[" : "[=") + roffItalic(option.value_name) + "]";
    std::string out = ".TP\n" + head + "\n" + roffLines(option.description);
    if (option.required && option.value_default.empty())
        out += "(required)\n";
    else if (!option.value_default.empty())
        out += "(default: " + roffEscaped(option.value_default, false) + ")\n";
    bool listed = false;
    for (const auto &accepted : option.accepted) {
        if (accepted.second.empty())
            continue;
        out += std::string(listed ? "" : ".RS\n") + ".TP\n" + roffBold(accepted.first) + "\n" +
               roffLines(accepted.second);
        listed = true;
    }
    return out + (listed ? ".RE\n" : "");
}

/// The operands as tagged paragraphs: the name, then its description.
inline std::string manOperands(const CommandLineView &view) {
    std::string out;
    for (const OperandView &operand : view.operands)
        out += ".TP\n" + roffItalic(operand.name) + "\n" + roffLines(operand.description);
    return out;
}

/// Paragraphs, each after .PP but the first when first is false (the text right after a
/// section heading needs none). A paragraph's leading empty lines are dropped: the macro
/// before it spaces it already, and a .sp after it is skipped.
inline std::string manParagraphs(const std::vector<std::string> &paragraphs, bool first) {
    std::string out;
    for (const std::string &paragraph : paragraphs) {
        if (first || !out.empty())
            out += ".PP\n";
        size_t start = 0;  // past the empty and blank lines the paragraph starts with
        for (size_t p = 0; p < paragraph.size() &&
                           (paragraph[p] == ' ' || paragraph[p] == '\t' || paragraph[p] == '\n');
             ++p)
            if (paragraph[p] == '\n')
                start = p + 1;
        out += roffLines(paragraph.substr(start));
    }
    return out;
}

/// A command and those under it, each as a subsection: its synopsis, paragraphs and options,
/// appended to *out (a command's subsection names its path, so the page grows with the square
/// of the depth; appending keeps the work in proportion to the page).
inline void manCommand(const CommandLineView &command, const std::string &path, std::string *out) {
    const std::string words = path + " " + command.name;
    *out += ".SS " + roffArgument(words) + "\n" + roffBold(words) + "\n";
    *out += manSynopsis(command);
    *out += manParagraphs(command.begin, true);
    for (const OptionView &option : command.options)
        *out += manOption(option);
    *out += manOperands(command);
    *out += manParagraphs(command.end, true);
    for (const CommandLineView &sub : command.commands)
        manCommand(sub, words, out);
}

/// A text of the heading: refused when it holds a control character (a newline would
/// end the request and start another).
inline void checkManArgument(const std::string &text, const char *what) {
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < ' ' || c == 0x7f)
            fail<std::invalid_argument>("Usage::getManPage",
                                        std::string("the ") + what + " holds a control character");
    }
}

/// The page's heading: .TH, NAME with the first line of the first beginning paragraph, and
/// SYNOPSIS; refused for an empty name or section or a control character in one of them.
inline std::string manHeading(const CommandLineView &view, const std::string &section,
                              const std::string &date) {
    if (view.name.empty())
        fail<std::invalid_argument>("Usage::getManPage", "a program without a name has no page");
    if (section.empty())
        fail<std::invalid_argument>("Usage::getManPage", "the section is empty");
    checkManArgument(section, "section");
    checkManArgument(date, "date");
    checkManArgument(view.name, "name");
    std::string title;
    for (const char c : view.name)
        title += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    const std::string line = firstLine(view.begin);
    return ".TH " + roffArgument(title) + " " + roffArgument(section) + " " + roffArgument(date) +
           "\n.SH NAME\n" +
           roffFilled(roffEscaped(view.name, true) + " \\- " +
                      roffEscaped(line.empty() ? view.name : line, false)) +
           ".SH SYNOPSIS\n" + roffBold(view.name) + "\n" + manSynopsis(view);
}

inline std::string manPage(const CommandLineView &view, const std::string &section,
                           const std::string &date) {
    std::string out = manHeading(view, section, date);
    // A first paragraph of one line is NAME's, and is not repeated below it.
    std::vector<std::string> description = view.begin;
    if (!description.empty() && description.front().find('\n') == std::string::npos)
        description.erase(description.begin());
    if (!description.empty())
        out += ".SH DESCRIPTION\n" + manParagraphs(description, false);
    if (!view.options.empty()) {
        out += ".SH OPTIONS\n";
        for (const OptionView &option : view.options)
            out += manOption(option);
    }
    if (!view.operands.empty())
        out += ".SH OPERANDS\n" + manOperands(view);
    if (!view.commands.empty()) {
        out += ".SH COMMANDS\n";
        for (const CommandLineView &command : view.commands)
            manCommand(command, view.name, &out);
    }
    return out + manParagraphs(view.end, true);
}

}  // namespace usage
}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_USAGE_MANPAGE_HPP
