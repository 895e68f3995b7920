#!/usr/bin/env python3
"""Checks that the layers of the build only reach down.

The layers, their folders and what each may use are cmake/layers.txt, the
map the build and the installer read too. Two checks, each failing with
every offending line listed:

  includes  every #include "..." in src/ and tools/ names a header of the
            file's own layer or of one it may use, and only the SDL
            backend includes SDL's headers;
  symbols   no layer library needs a symbol that only a layer above it
            defines (an upward call that a local declaration would hide
            from the include check).

Then it plants violations of each kind in every layer and library (in
memory: an include of every layer a file may not use, a call into every
library it may not call, SDL) and fails unless the checks catch each.

Usage: layers.py SRCROOT [LAYER=LIBRARY.a ...]
"""
import re
import subprocess
import sys
from pathlib import Path

# Headers outside src/ that every layer may include.
ANYWHERE = {"zuksettings.h", "zukinstall.h", "zukkit/version.h"}
# The one layer that sees SDL's headers and calls SDL.
SDL_LAYER = "sdl"
SDL_LIBRARY = "zuksdl"


class layermap:
    """cmake/layers.txt: each folder's layer and library, what it may use."""

    def __init__(self, path):
        self.folders = []  # (folder, layer), the longest folder first
        self.uses = {}  # layer: the layers it may use
        self.library = {}  # layer: its library ("-": built on its own)
        for number, line in enumerate(Path(path).read_text().splitlines(), 1):
            if not line.strip() or line.startswith("#"):
                continue
            row = line.split()
            if len(row) < 5:
                raise SystemExit(f"{path}:{number}: folder, layer, library, headers, uses")
            folder, layer, library, _headers, *uses = row
            self.folders.append((folder.rstrip("/") + "/", layer))
            self.uses[layer] = [u for u in uses if u != "-"]
            self.library[layer] = library
        self.folders.sort(key=lambda row: -len(row[0]))
        for layer, uses in self.uses.items():
            for used in uses:
                if used not in self.uses:
                    raise SystemExit(f"{path}: {layer} uses {used}, which is no layer")

    def layerof(self, rel):
        """The layer of a file, by its path from the source root."""
        for folder, layer in self.folders:
            if rel.startswith(folder):
                return layer
        return None

    def headerlayer(self, name):
        """The layer of a quoted include, as a path under src/ or the root."""
        if name in ANYWHERE:
            return "any"
        for rel in ("src/" + name, name):
            layer = self.layerof(rel)
            if layer:
                return layer
        return None

    def libraryuses(self):
        """Each library: the libraries it may call (those of the layers its
        rows use, and theirs in turn)."""
        direct = {}
        for layer, library in self.library.items():
            if library == "-":
                continue
            mine = direct.setdefault(library, set())
            for used in self.uses[layer]:
                other = self.library[used]
                if other not in ("-", library):
                    mine.add(other)
        closed = {}
        for library in direct:
            seen, todo = set(), list(direct[library])
            while todo:
                other = todo.pop()
                if other not in seen:
                    seen.add(other)
                    todo.extend(direct.get(other, ()))
            closed[library] = seen
        return closed


INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def sourcefiles(root):
    return sorted(p for d in ("src", "tools", "setup") for p in (root / d).rglob("*") if p.suffix in (".cpp", ".h"))


def checkincludes(root, themap, planted=None):
    """Every offending include. `planted` maps a file (from the root) to
    lines read as if they were at its end: the self-test's violations."""
    errors = []
    planted = planted or {}
    for path in sourcefiles(root):
        rel = path.relative_to(root).as_posix()
        layer = themap.layerof(rel)
        if layer is None:
            errors.append(f"{rel}: in no layer (add its folder to cmake/layers.txt)")
            continue
        lines = path.read_text(errors="replace").splitlines() + planted.get(rel, [])
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            where = f"{rel}:{number}: #include {kind}{name}{'>' if kind == '<' else kind}"
            if kind == "<":
                if re.match(r"SDL\d?[/_.]|SDL\.h", name) and layer != SDL_LAYER:
                    errors.append(f"{where}: only the SDL backend sees SDL")
                continue
            target = themap.headerlayer(name)
            if target in ("any", layer):
                continue
            if target is None:
                errors.append(f"{where}: a header in no layer")
            elif target not in themap.uses[layer]:
                errors.append(f"{where}: the {layer} layer may not use the {target} layer")
    return errors


def symbols(library):
    out = subprocess.run(["nm", "-g", library], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] == "U":
            undefined.add(parts[1])
        elif len(parts) == 3 and parts[1] in "TDBR":
            # Strong definitions only: inline functions and templates are
            # weak copies that any layer may carry.
            defined.add(parts[2])
    return defined, undefined - defined


def checksymbols(tables, uses):
    """`tables`: each library's (defined, undefined) symbols."""
    errors = []
    owner = {}
    for name, (defined, _) in tables.items():
        for symbol in defined:
            owner.setdefault(symbol, name)
    for name, (_, undefined) in tables.items():
        for symbol in sorted(undefined):
            if symbol.startswith("SDL_") and name != SDL_LIBRARY:
                errors.append(f"{name}: calls SDL ({symbol}); only {SDL_LIBRARY} may")
            other = owner.get(symbol)
            if other and other != name and other not in uses.get(name, ()):
                errors.append(f"{name}: needs {symbol}, defined above it in {other}")
    return errors


def selftest(root, themap, tables, uses):
    """Plants in every layer an include of a header of a layer it may not
    use, in every library a call into one it may not call, and SDL
    outside its backend, and fails unless each of them is caught."""
    failures = []
    files = [p.relative_to(root).as_posix() for p in sourcefiles(root)]
    headers = {}
    for rel in files:
        layer = themap.layerof(rel)
        if rel.endswith(".h") and layer:
            headers.setdefault(layer, rel.removeprefix("src/"))
    planted = 0
    for layer in themap.uses:
        mine = next((f for f in files if themap.layerof(f) == layer), None)
        banned = [h for other, h in headers.items() if other != layer and other not in themap.uses[layer]]
        if not mine or not banned:
            continue
        for header in banned:
            planted += 1
            line = f'#include "{header}"'
            caught = f'{line}: the {layer} layer may not use the {themap.headerlayer(header)} layer'
            if not any(e.startswith(mine + ":") and e.endswith(caught)
                       for e in checkincludes(root, themap, {mine: [line]})):
                failures.append(f"planted in {mine}: {line}: not caught")
        if layer != SDL_LAYER:
            planted += 1
            if not any("only the SDL backend sees SDL" in e
                       for e in checkincludes(root, themap, {mine: ["#include <SDL.h>"]})):
                failures.append(f"planted in {mine}: #include <SDL.h>: not caught")
    for name in tables:
        for other, (defined, _) in tables.items():
            if other == name or other in uses.get(name, ()) or not defined:
                continue
            alone = defined.difference(*(d for o, (d, _) in tables.items() if o != other))
            if not alone:
                continue
            symbol = min(alone)
            planted += 1
            grown = dict(tables)
            grown[name] = (tables[name][0], tables[name][1] | {symbol})
            if f"{name}: needs {symbol}, defined above it in {other}" not in checksymbols(grown, uses):
                failures.append(f"planted in {name}: a call of {symbol} ({other}): not caught")
        if name != SDL_LIBRARY:
            planted += 1
            grown = dict(tables)
            grown[name] = (tables[name][0], tables[name][1] | {"SDL_Init"})
            if not any(e.startswith(f"{name}: calls SDL") for e in checksymbols(grown, uses)):
                failures.append(f"planted in {name}: a call of SDL_Init: not caught")
    return planted, failures


def main():
    root = Path(sys.argv[1])
    themap = layermap(root / "cmake" / "layers.txt")
    libraries = dict(arg.split("=", 1) for arg in sys.argv[2:])
    tables = {name: symbols(path) for name, path in libraries.items()}
    uses = themap.libraryuses()
    errors = checkincludes(root, themap) + checksymbols(tables, uses)
    planted, failures = selftest(root, themap, tables, uses)
    for e in errors + failures:
        print(e)
    if errors:
        print(f"{len(errors)} layer violations")
    if failures:
        print(f"{len(failures)} of {planted} planted violations not caught")
    if errors or failures:
        return 1
    print(f"layers: every include and every symbol reaches down ({len(themap.uses)} layers of "
          f"cmake/layers.txt; {planted} planted violations caught)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
