#!/usr/bin/env python3
"""Lists the C++ function definitions longer than a limit.

    scripts/long_functions.py [--limit 150] [PATH ...]   (default: src)

A function's length counts its lines from the one that opens its body to the one that closes
it. Comments, strings and preprocessor lines are blanked first; then braces are matched, and a
brace at namespace or class scope opens a function when what stands before it since the last
statement ends in a parameter list (with its qualifiers, trailing return type or member
initialisers). Lambdas and local classes count toward the function around them. Exits 1 when
any function is over the limit.
"""

import argparse
import os
import re
import sys

EXTENSIONS = (".cpp", ".cc", ".cxx", ".h", ".hpp", ".inl")

TOKEN = re.compile(
    r'R"(?P<delim>[^()\\\s]{0,16})\((?:.|\n)*?\)(?P=delim)"'  # raw string
    r'|"(?:\\.|[^"\\\n])*"'                                    # string
    r"|(?<![0-9A-Za-z_])'(?:\\.|[^'\\\n])+'"                   # character (not 1'000)
    r"|//[^\n]*"                                               # line comment
    r"|/\*(?:.|\n)*?\*/"                                       # block comment
)

CONTROL = re.compile(r"\b(if|for|while|switch|catch|do|else|try)\s*$")
CLASS = re.compile(r"\b(class|struct|union|enum)\b")
NAMESPACE = re.compile(r"\bnamespace\b|\bextern\s+\"C\"")
# What may follow a parameter list before the body.
TAIL = re.compile(
    r"\)\s*(?:const|volatile|noexcept(?:\s*\([^()]*\))?|override|final|mutable|&&?|\s)*"
    r"(?:->\s*[^{;]+)?$"
)
INITIALISERS = re.compile(r"\)\s*(?:noexcept\s*)?:\s*[A-Za-z_:][^;]*$")


def blank(text):
    """Replaces comments, strings and preprocessor lines by spaces, keeping every newline."""

    def keep_lines(match):
        piece = match.group(0)
        if piece.startswith("//") or piece.startswith("/*"):
            return re.sub(r"[^\n]", " ", piece)
        return re.sub(r"[^\n]", " ", piece[:1]) + re.sub(r"[^\n]", "_", piece[1:-1]) + " "

    text = TOKEN.sub(keep_lines, text)
    out = []
    continued = False
    for line in text.split("\n"):
        if continued or line.lstrip().startswith("#"):
            continued = line.rstrip().endswith("\\")
            out.append("")
        else:
            out.append(line)
    return "\n".join(out)


def strip_templates(header):
    """Drops `template <...>` heads, so that `class T` in them is not taken for a class."""
    while True:
        m = re.search(r"\btemplate\s*<", header)
        if not m:
            return header
        depth, i = 1, m.end()
        while i < len(header) and depth:
            depth += {"<": 1, ">": -1}.get(header[i], 0)
            i += 1
        header = header[: m.start()] + header[i:]


def function_name(header):
    flat = " ".join(header.split())
    flat = re.sub(r"\[\[[^\]]*\]\]", "", flat)
    # The name stands before the first parenthesis that is not inside template arguments.
    depth = 0
    for i, ch in enumerate(flat):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth = max(0, depth - 1)
        elif ch == "(" and depth == 0:
            words = re.findall(r"(?:operator\s*\S+?|[~A-Za-z_][A-Za-z_0-9]*(?:<[^()]*>)?(?:::[~A-Za-z_][A-Za-z_0-9]*)*)\s*$", flat[:i])
            return words[0].strip() if words else flat[:i].strip()
    return flat


def is_function(header):
    header = strip_templates(header).strip()
    header = re.sub(r"^(?:public|private|protected)\s*:", "", header).strip()
    if "(" not in header or CONTROL.search(header.split("(")[0]):
        return False
    if re.search(r"=\s*$", header) or re.search(r"(?<![=!<>])=(?!=)[^()]*$", header.split(")")[-1]):
        return False  # an initialiser
    return bool(TAIL.search(header) or INITIALISERS.search(header))


def scan(path, limit):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = blank(f.read())
    found = []
    stack = []  # ("scope" | "function" | "block", name, first line)
    start = 0   # where the text before the next brace begins
    line = 1
    for i, ch in enumerate(text):
        if ch == "\n":
            line += 1
            continue
        if ch == ";":
            if not stack or stack[-1][0] == "scope":
                start = i + 1
            continue
        if ch == "{":
            header = text[start:i]
            in_function = any(kind != "scope" for kind, _, _ in stack)
            if in_function:
                stack.append(("block", "", line))
            elif NAMESPACE.search(header) and "(" not in header:
                stack.append(("scope", "", line))
            elif is_function(header):
                stack.append(("function", function_name(header), line))
            elif CLASS.search(strip_templates(header)):
                stack.append(("scope", "", line))
            else:
                stack.append(("block", "", line))
            start = i + 1
            continue
        if ch == "}":
            if stack:
                kind, name, first = stack.pop()
                if kind == "function":
                    length = line - first + 1
                    if length > limit:
                        found.append((length, path, first, name))
            if not stack or stack[-1][0] == "scope":
                start = i + 1
    return found


def files(paths):
    for root in paths:
        if os.path.isfile(root):
            yield root
            continue
        for folder, dirs, names in os.walk(root):
            dirs.sort()
            for name in sorted(names):
                if name.endswith(EXTENSIONS):
                    yield os.path.join(folder, name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--limit", type=int, default=150, help="longest allowed function, in lines")
    parser.add_argument("paths", nargs="*", default=["src"])
    args = parser.parse_args()
    found = []
    for path in files(args.paths):
        found += scan(path, args.limit)
    for length, path, first, name in sorted(found, key=lambda r: (-r[0], r[1])):
        print(f"{length:5d}  {path}:{first}  {name}")
    print(f"{len(found)} functions over {args.limit} lines")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
