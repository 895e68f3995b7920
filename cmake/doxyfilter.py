#!/usr/bin/env python3
"""Doxygen's input filter for the toolkit's headers, which are commented
in plain // comments as the rest of the tree:

- a header's first comment becomes the page of its module (\\file);
- a comment above a declaration documents it, and when the lines after it
  declare several names one after another (no blank line between;
  declarations and inline functions, not types), all of them: they become
  a member group, which shares that comment;
- a comment after a declaration on its line documents that declaration;
- a rule ("// ---- drawing state") stays a plain comment.

  doxyfilter.py HEADER    the header as Doxygen is to read it, on stdout
"""
import re
import sys

COMMENT = re.compile(r"^(\s*)//(?!/)\s?(.*)$")
TRAILING = re.compile(r"^(.*?\S.*?)\s+//(?!/)\s?(.*)$")


def convert(lines):
    out = []
    i = 0
    started = False
    while i < len(lines):
        line = lines[i]
        m = COMMENT.match(line)
        if m and re.search(r"-{8,}", m.group(2)):
            out.append(line)
            i += 1
            continue
        if m:
            # A comment block, and the declarations right under it.
            block = []
            while i < len(lines) and COMMENT.match(lines[i]) and not re.search(
                    r"-{8,}", COMMENT.match(lines[i]).group(2)):
                cm = COMMENT.match(lines[i])
                block.append(f"{cm.group(1)}/// {cm.group(2)}")
                i += 1
            if not started:
                out.append("/// \\file")
                out.extend(b.lstrip() for b in block)
                started = True
                continue
            body = []
            j = i
            while j < len(lines) and lines[j].strip() and not COMMENT.match(lines[j]):
                body.extend(split(lines[j]))
                j += 1
            text = "\n".join(body)
            if groupable(text):
                indent = m.group(1)
                out.append(f"{indent}///@{{")
                out.extend(block)
                out.extend(trailing(b) for b in body)
                out.append(f"{indent}///@}}")
                i = j
            else:
                out.extend(block)
            continue
        if line.strip():
            started = True
        out.append(trailing(line))
        i += 1
    return out


def groupable(text):
    """Whether the lines under a comment declare two or more names one after
    another: declarations and inline functions, whole, but no type."""
    head = text.lstrip()
    if not head or head.startswith(("#", "struct", "class", "enum", "union", "template", "namespace")):
        return False
    depth, items = 0, 0
    for c in text:
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                items += 1
        elif c == ";" and depth == 0:
            items += 1
        if depth < 0:
            return False
    return depth == 0 and items >= 2


def split(line):
    """extern T a, b, c; as one declaration a name, so that each is one."""
    m = re.match(r"^(\s*extern\s+[\w:<>\s\*]+?)\s+(\w+(?:\s*,\s*\w+)+);(.*)$", line)
    if not m:
        return [line]
    head, names, rest = m.groups()
    return [f"{head} {n.strip()};{rest}" for n in names.split(",")]


def trailing(line):
    m = TRAILING.match(line)
    if m and '"' not in m.group(1) and not line.lstrip().startswith(("#", "}")):
        return f"{m.group(1)} ///< {m.group(2)}"
    return line


lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().split("\n")
print("\n".join(convert(lines)))
