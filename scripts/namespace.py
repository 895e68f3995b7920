#!/usr/bin/env python3
"""The toolkit's namespace, file by file.

  namespace.py check ROOT   fails, listing them, when a toolkit file (a
                            folder of a library under zukkit in
                            cmake/layers.txt) does not open namespace zuk,
                            or a file of the game, zuktool, the tests or the
                            examples that includes a toolkit header has no
                            using namespace zuk;
  namespace.py fix ROOT     adds what is missing: "namespace zuk {" after a
                            toolkit file's includes and its end at the end
                            of the file, "using namespace zuk;" after the
                            includes of the others (for code written before
                            the namespace)
"""
import re
import sys
from pathlib import Path

TOOLKIT_LIBRARIES = {"zukhost", "zukformats", "zukmachine", "zukheadless", "zuksdl", "zukkit"}
USERS = ["src/game", "tools", "tests", "fuzz", "bench", "assets", "docs/examples"]
KITINCLUDE = re.compile(r'^\s*#\s*include\s*"(host|formats|platform|gfx|input|resource|scroll|text|sound|anim|zukkit)/', re.M)

def preamble_end(lines):
    """Index after the last preprocessor line of the leading block of
    comments, blank lines and preprocessor directives; -1 on trouble."""
    depth = 0
    last = -1
    in_block_comment = False
    cont = False
    for i, line in enumerate(lines):
        s = line.strip()
        if in_block_comment:
            if "*/" in s:
                in_block_comment = False
            continue
        if cont:
            cont = s.endswith("\\")
            last = i
            continue
        if not s or s.startswith("//"):
            continue
        if s.startswith("/*"):
            if "*/" not in s:
                in_block_comment = True
            continue
        if s.startswith("#"):
            d = s[1:].strip()
            if d.startswith("if"):
                depth += 1
            elif d.startswith("endif"):
                depth -= 1
            cont = s.endswith("\\")
            last = i
            continue
        # first code line
        if depth != 0:
            return -2
        return last + 1
    return last + 1 if depth == 0 else -2

def toolkitfolders(root):
    folders = []
    for line in (root / "cmake" / "layers.txt").read_text().splitlines():
        row = line.split()
        if len(row) >= 3 and not line.startswith("#") and row[2] in TOOLKIT_LIBRARIES:
            folders.append(root / row[0])
    return folders


def sources(folder, recursive):
    found = folder.rglob("*") if recursive else folder.glob("*")
    return sorted(p for p in found if p.suffix in (".cpp", ".h") and p.is_file())


def edit(path, wrap):
    text = path.read_text()
    lines = text.split("\n")
    at = preamble_end(lines)
    if at < 0:
        return False
    if wrap:
        body = lines[at:]
        while body and body[-1] == "":
            body.pop()
        out = lines[:at] + ["", "namespace zuk {"] + body + ["", "} // namespace zuk", ""]
    else:
        out = lines[:at] + ["", "using namespace zuk;"] + lines[at:]
    path.write_text(re.sub(r"\n\n\n+", "\n\n", "\n".join(out)))
    return True


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("check", "fix"):
        print(__doc__)
        return 2
    fix = sys.argv[1] == "fix"
    root = Path(sys.argv[2])
    missing = []
    for folder in toolkitfolders(root):
        for path in sources(folder, False):
            if "namespace zuk {" not in path.read_text():
                missing.append((path, True))
    for users in USERS:
        for path in sources(root / users, True):
            text = path.read_text(errors="replace")
            if KITINCLUDE.search(text) and "using namespace zuk;" not in text and "namespace zuk {" not in text:
                missing.append((path, False))
    problems = 0
    for path, wrap in missing:
        rel = path.relative_to(root)
        what = "does not open namespace zuk" if wrap else "includes the toolkit without using namespace zuk;"
        if fix and edit(path, wrap):
            print(f"{rel}: fixed ({what})")
        else:
            print(f"{rel}: {what}" + (" (its includes end inside an #if: by hand)" if fix else ""))
            problems += 1
    if problems:
        return 1
    if not fix:
        print("namespace: every toolkit file in namespace zuk, every user of it with using namespace zuk")
    return 0


if __name__ == "__main__":
    sys.exit(main())
