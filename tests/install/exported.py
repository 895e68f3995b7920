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
  exported.py declared LIBZUKKIT.so BUILD [CXX]
                                        every function (members too) and
                                        global that the public headers (as
                                        BUILD installs them) declare with
                                        linkage and do not define there,
                                        found by clang's syntax tree (CXX,
                                        default clang++; exit 77 without it),
                                        must be exported: a declaration the
                                        library does not export links in no
                                        program that uses the shared library

The list (cmake/zukkit.symbols) is the library's ABI: a name leaves it only
with a new major version (the soname's number).
"""
import json
import re
import shutil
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


def astobjects(text):
    """The syntax trees clang dumps one after another (one a filtered decl)."""
    decoder = json.JSONDecoder()
    i = 0
    while True:
        while i < len(text) and text[i].isspace():
            i += 1
        if i >= len(text):
            return
        tree, i = decoder.raw_decode(text, i)
        yield tree


def needsdefinition(node):
    """A declaration the headers leave to the library's objects: not
    inline, constexpr, deleted, defaulted, pure, implicit or defined in
    place, and with external linkage."""
    # A private member is the class's own business (none is called from a
    # member defined in a header).
    if node.get("isImplicit") or node.get("inline") or node.get("constexpr") or node.get("access") == "private":
        return False
    if node.get("explicitlyDeleted") or node.get("explicitlyDefaulted") or node.get("pure"):
        return False
    if node.get("storageClass") == "static" and node.get("kind") == "FunctionDecl":
        return False
    if node.get("kind") == "VarDecl":
        if node.get("storageClass") == "static" and not node.get("isMember"):
            return False
        # A namespace-level const without extern has internal linkage.
        if node.get("storageClass") != "extern" and "const" in node.get("type", {}).get("qualType", "") \
                and not node.get("isMember"):
            return False
        return True
    return not any(c.get("kind") == "CompoundStmt" for c in node.get("inner", []))


def declarations(node, found, inrecord=False):
    kind = node.get("kind")
    if kind in ("FunctionTemplateDecl", "ClassTemplateDecl", "ClassTemplatePartialSpecializationDecl"):
        return
    if kind in ("FunctionDecl", "CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl", "VarDecl"):
        if kind == "VarDecl" and inrecord:
            node = dict(node, isMember=True)
        if "mangledName" in node and needsdefinition(node):
            found[node["mangledName"]] = node.get("name", "")
        return
    if kind in ("NamespaceDecl", "CXXRecordDecl", "LinkageSpecDecl"):
        for child in node.get("inner", []):
            declarations(child, found, inrecord or kind == "CXXRecordDecl")


def declared(library, headerdir, cxx):
    if shutil.which(cxx) is None:
        print(f"skipped: {cxx} is not installed")
        return 77
    headers = sorted(str(p.relative_to(headerdir)) for p in Path(headerdir).rglob("*.h"))
    unit = "".join(f'#include "{h}"\n' for h in headers)
    flags = subprocess.run(["pkg-config", "--cflags", "sdl2", "libpng"], capture_output=True, text=True,
                           check=True).stdout.split()
    dump = subprocess.run([cxx, "-std=c++20", "-fsyntax-only", "-x", "c++", "-", f"-I{headerdir}", *flags,
                           "-Xclang", "-ast-dump=json", "-Xclang", "-ast-dump-filter=zuk"],
                          input=unit, capture_output=True, text=True)
    if dump.returncode != 0:
        print(dump.stderr)
        print("the public headers do not compile together")
        return 1
    found = {}
    for tree in astobjects(dump.stdout):
        if tree.get("kind") == "NamespaceDecl" and tree.get("name") == "zuk":
            declarations(tree, found)
    exported = set()
    for line in subprocess.run(["nm", "-D", "--defined-only", library], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3:
            exported.add(parts[2].split("@", 1)[0])
    missing = sorted(set(found) - exported)
    if missing:
        names = subprocess.run(["c++filt"], input="\n".join(missing), capture_output=True, text=True,
                               check=True).stdout.split("\n")
        for name in names:
            if name:
                print(f"declared in a public header but not exported: {name}")
        print(f"{len(missing)} of the {len(found)} declarations of {len(headers)} public headers "
              f"are not exported by {library}")
        return 1
    print(f"{library}: exports all {len(found)} functions and globals that its "
          f"{len(headers)} public headers declare")
    return 0


def main():
    if len(sys.argv) in (4, 5) and sys.argv[1] == "declared":
        with tempfile.TemporaryDirectory() as stage:
            subprocess.run(["cmake", "--install", sys.argv[3], "--component", "zukkit",
                            "--prefix", stage], check=True, capture_output=True)
            return declared(sys.argv[2], str(Path(stage) / "include" / "zuk"),
                            sys.argv[4] if len(sys.argv) == 5 else "clang++")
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
