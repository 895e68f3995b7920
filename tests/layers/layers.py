#!/usr/bin/env python3
"""Checks that the layers of the build only reach down.

Two checks, each failing with every offending line listed:

  includes  every #include "..." in src/ and tools/ names a header of the
            file's own layer or of one it may use, and only the SDL
            backend includes SDL's headers;
  symbols   no layer library needs a symbol that only a layer above it
            defines (an upward call that a local declaration would hide
            from the include check).

Usage: layers.py SRCROOT [LAYER=LIBRARY.a ...]
"""
import re
import subprocess
import sys
from pathlib import Path

# A file's layer: the first pattern its path (relative to the source root)
# starts with. The formats' codecs that live beside their module are named
# one by one.
LAYER_OF = [
    ("src/formats/", "formats"),
    ("src/anim/flidecode.", "formats"),
    ("src/anim/fliwriter.", "formats"),
    ("src/sound/vocfile.", "formats"),
    ("src/platform/pngfile.", "formats"),
    ("src/platform/safefile.", "formats"),
    ("src/platform/headless/", "headless"),
    ("src/platform/sdl/", "sdl"),
    ("src/platform/", "machine"),
    ("src/gfx/", "gfx"),
    ("src/input/", "input"),
    ("src/resource/", "resource"),
    ("src/scroll/", "scroll"),
    ("src/text/", "text"),
    ("src/sound/", "sound"),
    ("src/anim/", "anim"),
    ("src/start/", "start"),
    ("src/game/", "game"),
    ("tools/cmfwav.cpp", "toolplayer"),
    ("tools/", "tools"),
]

# What each layer may include besides its own headers. "machine" here means
# the machine's public headers; its inside (backend.h) is for the machine's
# own layers and the start-up that hands the backends over.
KIT = ["gfx", "input", "resource", "scroll", "text", "sound", "anim"]
MAY_USE = {
    "formats": [],
    "machine": ["formats"],
    "headless": ["machine", "machine-inside", "formats"],
    "sdl": ["machine", "machine-inside", "formats"],
    "gfx": ["machine", "formats"],
    "input": ["machine", "formats"],
    "resource": ["gfx", "machine", "formats"],
    "scroll": ["gfx", "resource", "machine", "formats"],
    "text": ["gfx", "input", "resource", "machine", "formats"],
    "sound": ["resource", "machine", "formats"],
    "anim": ["gfx", "resource", "machine", "formats"],
    "start": ["machine", "machine-inside", "headless", "sdl"],
    "game": KIT + ["machine", "formats"],
    "tools": ["formats"],
    # cmf to-wav: the FM driver on the headless machine.
    "toolplayer": ["tools", "sound", "machine", "machine-inside", "headless", "formats"],
}
# Headers outside src/ that every layer may include.
ANYWHERE = {"zuksettings.h", "zukinstall.h"}
INSIDE = {"src/platform/backend.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layerof(rel):
    for prefix, layer in LAYER_OF:
        if rel.startswith(prefix):
            return layer
    return None


def headerlayer(name):
    """The layer of a quoted include, as a path under src/ or the root."""
    if name in ANYWHERE:
        return "any"
    for rel in ("src/" + name, name):
        if rel in INSIDE:
            return "machine-inside"
        layer = layerof(rel)
        if layer:
            return layer
    return None


def checkincludes(root):
    errors = []
    files = [p for d in ("src", "tools") for p in (root / d).rglob("*") if p.suffix in (".cpp", ".h")]
    for path in sorted(files):
        rel = path.relative_to(root).as_posix()
        layer = layerof(rel)
        if layer is None:
            errors.append(f"{rel}: in no layer (add it to layers.py)")
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            where = f"{rel}:{number}: #include {kind}{name}"
            if kind == "<":
                if re.match(r"SDL\d?[/_.]|SDL\.h", name) and layer != "sdl":
                    errors.append(f"{where}: only the SDL backend sees SDL")
                continue
            target = headerlayer(name)
            if target in ("any", layer):
                continue
            if target == "machine-inside" and layer == "machine":
                continue
            if target is None:
                errors.append(f"{where}: a header in no layer")
            elif target not in MAY_USE[layer]:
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


# The libraries' order from the bottom and which of them each may call.
LIBRARY_USES = {
    "zukformats": [],
    "zukmachine": ["zukformats"],
    "zukheadless": ["zukmachine", "zukformats"],
    "zuksdl": ["zukmachine", "zukformats"],
    "zukkit": ["zukheadless", "zuksdl", "zukmachine", "zukformats"],
    "zukgame": ["zukkit", "zukheadless", "zuksdl", "zukmachine", "zukformats"],
}


def checksymbols(libraries):
    errors = []
    tables = {name: symbols(path) for name, path in libraries.items()}
    owner = {}
    for name, (defined, _) in tables.items():
        for symbol in defined:
            owner.setdefault(symbol, name)
    for name, (_, undefined) in tables.items():
        for symbol in sorted(undefined):
            if symbol.startswith("SDL_") and name != "zuksdl":
                errors.append(f"{name}: calls SDL ({symbol}); only zuksdl may")
            other = owner.get(symbol)
            if other and other != name and other not in LIBRARY_USES.get(name, []):
                errors.append(f"{name}: needs {symbol}, defined above it in {other}")
    return errors


def main():
    root = Path(sys.argv[1])
    libraries = dict(arg.split("=", 1) for arg in sys.argv[2:])
    errors = checkincludes(root) + checksymbols(libraries)
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} layer violations")
        return 1
    print("layers: every include and every symbol reaches down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
