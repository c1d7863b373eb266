#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Doxygen's input filter for the API reference (docs/Doxyfile): prints HEADER as the
reference should read it, line for line, so that every line number stays.

Usage: doxygen_filter.py HEADER

- In doc comments (`///`, `///<`), option names become code: a bare `--help` or `-m`, and a
  double-quoted argument that starts with a dash ("--name=VALUE"), which Doxygen would
  otherwise print as text, its `--` as an en dash. Code spans, \\code blocks and other
  quoted text stay as written.
- In code, an undocumented alias of standard types alone (`typedef std::string String;`,
  private to its class) is replaced by what it stands for, so that a public member reads
  `std::string`, the type a caller passes and gets. The alias's own line is left blank; a
  documented alias is a name of the interface and stays.
"""
import re
import sys

# An option name: one dash and a letter, or two dashes and a word; numbers such as -inf
# are not options.
OPTION = re.compile(r"--?[A-Za-z][\w-]*(?:=[A-Z]+)?")
NOT_OPTIONS = {"-inf", "-nan"}
# A character before an option name that makes it part of another word or path.
JOINED = re.compile(r"[\w'\"\\/.`-]")
ALIAS = re.compile(r"^\s*(?:typedef\s+(?P<to>std::[^;]+?)\s+(?P<name>\w+)|"
                   r"using\s+(?P<uname>\w+)\s*=\s*(?P<uto>std::[^;]+?))\s*;\s*$")


class Comment:
    """The doc comment's text, a line at a time; a double-quoted text open at a line's end
    stays open on the next."""

    def __init__(self):
        self.quoted = False

    def _starts_option(self, text, i, out):
        if i > 0 and JOINED.match(text[i - 1]):
            return None
        if re.search(r"\\[cp]\s+$", out):  # already code (\c word)
            return None
        match = OPTION.match(text, i)
        if not match or match.group() in NOT_OPTIONS:
            return None
        return match

    def line(self, text):
        out = ""
        i = 0
        while i < len(text):
            c = text[i]
            if c == "`":  # a code span: copied as it stands
                end = text.find("`", i + 1)
                end = len(text) if end < 0 else end + 1
                out += text[i:end]
                i = end
                continue
            if c == '"':
                if self.quoted:
                    self.quoted = False
                else:
                    end = text.find('"', i + 1)
                    inner = text[i + 1:end] if end > 0 else ""
                    if re.match(r"-[^\s-]|--\w", inner) and "`" not in inner:
                        out += "`" + inner + "`"
                        i = end + 1
                        continue
                    self.quoted = True
                out += c
                i += 1
                continue
            match = None if self.quoted else self._starts_option(text, i, out)
            if match:
                out += "`" + match.group() + "`"
                i = match.end()
                continue
            out += c
            i += 1
        return out


def main(argv):
    if len(argv) != 2:
        raise SystemExit(__doc__.split("\n\n")[1])
    with open(argv[1], encoding="utf-8") as f:
        lines = f.read().split("\n")
    aliases = {}
    comment = None
    in_code_block = False
    out = []
    for line in lines:
        marker = re.match(r"\s*///<?", line) or re.search(r"///<", line)
        if marker:
            text = line[marker.end():]
            head = substitute(line[:marker.start()], aliases) + line[marker.start():marker.end()]
            if comment is None:
                comment = Comment()
            if re.search(r"\\(code|verbatim)\b", text):
                in_code_block = True
            if in_code_block or re.search(r"\\(snippet|headerfile|include)\b", text):
                out.append(head + text)
            else:
                out.append(head + comment.line(text))
            if re.search(r"\\(endcode|endverbatim)\b", text):
                in_code_block = False
            continue
        documented, comment = comment is not None, None
        alias = ALIAS.match(line)
        if alias and not documented:
            name = alias.group("name") or alias.group("uname")
            target = substitute(alias.group("to") or alias.group("uto"), aliases)
            # An alias naming one of the class's own types keeps its name.
            if not re.search(r"\w", re.sub(r"std::\w+", "", target)):
                aliases[name] = target
                out.append("")
                continue
        out.append(substitute(line, aliases))
    sys.stdout.write("\n".join(out))


def substitute(code, aliases):
    """code with each alias replaced by its standard type; comments after // stay."""
    if not aliases:
        return code
    cut = code.find("//")
    body, rest = (code, "") if cut < 0 else (code[:cut], code[cut:])
    for name, target in aliases.items():
        body = re.sub(r"(?<![\w:])" + name + r"\b", target, body)
    return body + rest


if __name__ == "__main__":
    main(sys.argv)
