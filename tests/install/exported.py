#!/usr/bin/env python3
"""The toolkit's exported symbols against the list kept in the repository.

  exported.py check LIBZUKKIT.so LIST BUILD
                                        the library's dynamic symbols (defined,
                                        demangled) must be the list's, no more
                                        and no fewer; each name on the list
                                        must be declared in a public header
                                        (as BUILD installs them)
  exported.py make HEADERDIR ARCHIVE... the list as the archives define it:
                                        every strong global symbol whose name
                                        a public header declares (for a new
                                        name: review what it adds)

The list (cmake/zukkit.symbols) is the library's ABI: a name leaves it only
with a new major version (the soname's number).
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path


def demangled(args):
    out = subprocess.run(["nm", "-C", *args], capture_output=True, text=True, check=True).stdout
    return out


def headerwords(headerdir):
    words = set()
    for path in Path(headerdir).rglob("*.h"):
        for line in path.read_text(errors="replace").splitlines():
            code = line.split("//", 1)[0]
            words.update(re.findall(r"[A-Za-z_][A-Za-z_0-9]*", code))
    return words


def basename(symbol):
    """The first name of a demangled symbol, past the toolkit's namespace."""
    name = symbol
    if name.startswith("zuk::"):
        name = name[5:]
    return re.match(r"[A-Za-z_][A-Za-z_0-9]*", name).group(0) if re.match(r"[A-Za-z_]", name) else ""


def make(headerdir, archives):
    words = headerwords(headerdir)
    found = set()
    for line in demangled(["-g", "--defined-only", *archives]).splitlines():
        parts = line.split(" ", 2)
        if len(parts) != 3 or parts[1] not in "TDBR":
            continue
        symbol = parts[2]
        if symbol.startswith(("std::", "typeinfo", "vtable", "VTT", "guard variable", "construction vtable")):
            continue
        if basename(symbol) in words:
            found.add(symbol)
    print("# The toolkit's public API: what libzukkit.so exports, one demangled")
    print("# name a line (tests/install/exported.py; HACKING.md, \"The library's API\").")
    for symbol in sorted(found):
        print(symbol)
    return 0


def readlist(path):
    return {l for l in Path(path).read_text().splitlines() if l and not l.startswith("#")}


def check(library, listpath, headerdir):
    wanted = readlist(listpath)
    exported = set()
    for line in demangled(["-D", "--defined-only", library]).splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "TDBRVWiu":
            exported.add(parts[2])
    errors = []
    for s in sorted(exported - wanted):
        errors.append(f"exported but not on the list: {s}")
    for s in sorted(wanted - exported):
        errors.append(f"on the list but not exported: {s}")
    if headerdir:
        words = headerwords(headerdir)
        for s in sorted(wanted):
            if basename(s) not in words:
                errors.append(f"on the list but in no public header: {s}")
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} differences between {library} and {listpath}")
        return 1
    print(f"{library}: exports the {len(wanted)} names of {listpath}, no more")
    return 0


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "make":
        return make(sys.argv[2], sys.argv[3:])
    if len(sys.argv) == 5 and sys.argv[1] == "check":
        with tempfile.TemporaryDirectory() as stage:
            subprocess.run(["cmake", "--install", sys.argv[4], "--component", "zukkit",
                            "--prefix", stage], check=True, capture_output=True)
            return check(sys.argv[2], sys.argv[3], str(Path(stage) / "include" / "zuk"))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
