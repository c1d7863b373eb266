// SPDX-License-Identifier: MIT
// velkpp/detail/usage/ResponseFiles.hpp - "@FILE" arguments replaced by the arguments in FILE.
#ifndef VELKPP_DETAIL_USAGE_RESPONSEFILES_HPP
#define VELKPP_DETAIL_USAGE_RESPONSEFILES_HPP

#include "Values.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace velk {
namespace detail {
namespace usage {

/// The arguments of a response file's text as GCC reads them: blanks separate them,
/// a backslash takes the next byte as it is (within quotes too), single and double
/// quotes group until their match; the text ends at a NUL. Only blanks: no argument. Reads
/// at most limit + 1 arguments, so that a caller bounding their count reads no further.
inline std::vector<std::string> responseArguments(const std::string &text, size_t limit) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    std::vector<std::string> out;
    const size_t end = (std::min)(text.find('\0'), text.size());
    size_t p = 0;
    while (p < end && blank(text[p]))
        ++p;
    while (p < end && out.size() <= limit) {
        std::string arg;
        char quote = 0;
        for (; p < end && (quote != 0 || !blank(text[p])); ++p) {
            const char c = text[p];
            if (c == '\\') {
                if (++p < end)
                    arg += text[p];
            } else if (quote != 0 && c == quote) {
                quote = 0;
            } else if (quote == 0 && (c == '\'' || c == '"')) {
                quote = c;
            } else {
                arg += c;
            }
        }
        out.push_back(arg);
        while (p < end && blank(text[p]))
            ++p;
    }
    return out;
}

/// The whole of file name in *text, at most limit bytes; false with the system's reason
/// in *reason (EFBIG's past the limit).
inline bool readFile(const std::string &name, size_t limit, std::string *text,
                     std::string *reason) {
    std::FILE *f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) {
        *reason = std::strerror(errno);
        return false;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text->size() <= limit)
        text->append(buffer, got);
    const int fault = std::ferror(f) ? errno : text->size() > limit ? EFBIG : 0;
    std::fclose(f);
    if (fault != 0)
        *reason = std::strerror(fault);
    return fault == 0;
}

/// What one expansion has read: the files being read within each other (a cycle),
/// whether "--" was seen, and how many files, bytes and arguments in all, which are
/// bounded: a file that names another twice doubles the line with each level of nesting,
/// and an argument costs tens of bytes beside the byte or two it takes in a file.
struct Expansion {
    std::vector<std::string> chain;
    bool ended = false;
    size_t files = 0;
    size_t bytes = 0;
    size_t arguments = 0;
};

/// The arguments of the response file file, into *args, counted in *state; false with the
/// message naming prog in *message when it is refused: a cycle, a file past the bounds of one
/// command line's files (as compilers bound theirs: the bytes keep the line's memory in check,
/// the count of files the time and the depth of nesting, the count of arguments the memory
/// they take), or a file that cannot be read.
inline bool readResponseFile(const std::string &prog, const std::string &file, Expansion *state,
                             std::vector<std::string> *args, std::string *message) {
    const size_t max_bytes = size_t{64} << 20, max_files = 2000, max_arguments = size_t{1} << 20;
    if (std::find(state->chain.begin(), state->chain.end(), file) != state->chain.end()) {
        *message = prog + ": response file '" + printable(file) + "' includes itself";
        return false;
    }
    std::string text, reason = "too many response files (2000 at most)";
    if (++state->files > max_files || !readFile(file, max_bytes - state->bytes, &text, &reason)) {
        *message = prog + ": cannot read response file '" + printable(file) + "': " + reason;
        return false;
    }
    state->bytes += text.size();
    *args = responseArguments(text, max_arguments - state->arguments);
    state->arguments += args->size();
    if (state->arguments <= max_arguments)
        return true;
    *message =
        prog + ": response files give more than " + std::to_string(max_arguments) + " arguments";
    return false;
}

/// Appends in[from ..] to *out, each "@FILE" replaced by FILE's arguments, expanded in turn;
/// false with the message naming prog in *message on the first file refused.
inline bool expandInto(const std::string &prog, const std::vector<std::string> &in, size_t from,
                       Expansion *state, std::vector<std::string> *out, std::string *message) {
    for (size_t i = from; i < in.size(); ++i) {
        const std::string &arg = in[i];
        if (state->ended || arg.size() < 2 || arg[0] != '@') {
            state->ended = state->ended || arg == "--";
            out->push_back(arg);
            continue;
        }
        const std::string file = arg.substr(1);
        std::vector<std::string> args;
        if (!readResponseFile(prog, file, state, &args, message))
            return false;
        state->chain.push_back(file);
        if (!expandInto(prog, args, 0, state, out, message))
            return false;
        state->chain.pop_back();
    }
    return true;
}

/// Replaces each "@FILE" before "--" in (*args)[1 ..] by the arguments in FILE, nested
/// files too; false with the message in *message, *args then unchanged.
inline bool expandResponseFiles(const std::string &prog, std::vector<std::string> *args,
                                std::string *message) {
    std::vector<std::string> out(1, (*args)[0]);
    Expansion state;
    if (!expandInto(prog, *args, 1, &state, &out, message))
        return false;
    args->swap(out);
    return true;
}

}  // namespace usage
}  // namespace detail
}  // namespace velk

#endif  // VELKPP_DETAIL_USAGE_RESPONSEFILES_HPP
