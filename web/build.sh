#!/bin/bash
# The browser build, `make web`: BUILD/web holds the page (index.html,
# page.js, page.css, zuk.js, zuk.wasm, zuk.data, title.png, licences.html
# and licences/), BUILD/web-node the headless game for node. BUILD/bin
# must hold a native build's game and data (the Makefile builds them
# first): the data and the page's still come from there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$(cd "${1:-$repo/build}" && pwd)
. "$here/env.sh"
deps=$build/web-deps
out=$build/web

"$here/fetch-sources.sh" "$deps"
"$here/build-deps.sh" "$deps"

if [ ! -f "$build/web-cmake/CMakeCache.txt" ]; then
    emcmake cmake -S "$here" -B "$build/web-cmake" -DZUK_WEB_PREFIX="$deps/prefix" \
        -DZUK_WEB_DATA="$build/bin" -DZUK_WERROR="${ZUK_WERROR:-OFF}" >"$build/web-cmake.log" 2>&1 ||
        { tail -n 30 "$build/web-cmake.log"; exit 1; }
fi
cmake --build "$build/web-cmake" -j "${JOBS:-4}" --target zuk zuk-node -- --no-print-directory

mkdir -p "$out/licences" "$build/web-node"
cp "$build/web-cmake/zuk.js" "$build/web-cmake/zuk.wasm" "$build/web-cmake/zuk.data" "$out/"
cp "$here/index.html" "$here/page.js" "$here/page.css" "$out/"
cp "$build/web-cmake/zuk-node.js" "$build/web-cmake/zuk-node.wasm" "$build/web-node/"
# The still shown before the game draws: the title as the native game
# shows it (a headless run's frame), so the page has a picture at once.
"$build/bin/zuk" --headless --no-audio --seed 1 --data "$build/bin" --max-ticks 120 \
    --shot "100:$out/title.png" >/dev/null 2>&1 || [ -s "$out/title.png" ]

# The licence page: a row a component, with the Debian version it was
# built from and the package's copyright file beside it.
cp "$repo/LICENSE" "$out/licences/zuk.txt"
rows=""
row() { # package, name, what it does, licence, copyright file
    local version
    version=$(awk -v p="$1" '$1 == p { print $2 }' "$deps/versions.txt")
    [ -n "$version" ] || version=$(dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo "?")
    cp "$5" "$out/licences/$1.txt"
    rows="$rows<tr><td>$2</td><td>$3</td><td>$4 (<a href=\"licences/$1.txt\">copyright</a>)</td><td>$1 $version</td></tr>"$'\n'
}
src() { ls -d "$deps/src/$1"-*/ | head -n 1; }
row libsdl2 "SDL 2" "window, keyboard, mouse, game controllers, sound output" "zlib" "$(src libsdl2)debian/copyright"
row adplug "AdPlug: its OPL emulators (Nuked OPL3, MAME's fmopl, Woody's OPL) and their wrappers" "the FM music chip" "LGPL-2.1+" "$(src adplug)debian/copyright"
row libsamplerate "libsamplerate (its fastest sinc converter only)" "voices to the output rate" "BSD-2-Clause" "$(src libsamplerate)debian/copyright"
row libpng1.6 "libpng" "screenshots" "libpng-2.0" "$(src libpng1.6)debian/copyright"
row zlib "zlib" "for libpng" "Zlib" "$(src zlib)debian/copyright"
row libinih "inih" "the settings file" "BSD-3-Clause" "$(src libinih)debian/copyright"
row emscripten "emscripten's runtime: musl libc, libc++, libc++abi, compiler-rt, the JavaScript glue" \
    "the C and C++ libraries, the page's side of the program" "MIT / UIUC; musl MIT; LLVM's Apache-2.0 WITH LLVM-exception" \
    /usr/share/doc/emscripten/copyright
awk -v rows="$rows" '{ if ($0 == "@ROWS@") printf "%s", rows; else print }' "$here/licences.html.in" >"$out/licences.html"
cp "$deps/versions.txt" "$out/licences/versions.txt"
echo "web: the page is in $out (./zuk.sh serve serves it)"
