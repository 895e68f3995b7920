#!/bin/bash
# Builds the libraries the game links, from the Debian sources that
# fetch-sources.sh put in DIR/src, for wasm with Debian's emscripten, into
# DIR/prefix (include, lib, lib/pkgconfig). Each library is built once: a
# stamp beside it names the source version it was built from, so a new
# Debian version (or a change to this script) builds it again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
mkdir -p "$1"
dir=$(cd "$1" && pwd)
jobs=${JOBS:-4}
src=$dir/src
prefix=$dir/prefix
work=$dir/obj
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$work"
self=$(sha256sum "$0" | cut -c1-16)
cflags="-O2"

version() { awk -v p="$1" '$1 == p { print $2 }' "$dir/versions.txt"; }
folder() { ls -d "$src/$1"-*/ | head -n 1; }
# The small libraries' stamps name this script too (they build in
# seconds); SDL's names its own recipe's number, so that a change here
# does not configure it again: raise the number when its recipe changes.
sdlrecipe=2
recipe() { if [ "$1" = libsdl2 ]; then echo "sdl-$sdlrecipe"; else echo "$self"; fi; }
fresh() { [ -f "$work/$1.stamp" ] && [ "$(cat "$work/$1.stamp")" = "$(version "$1") $(recipe "$1")" ]; }
stamp() { echo "$(version "$1") $(recipe "$1")" >"$work/$1.stamp"; }

# emcc over the C or C++ files given, into the archive named first.
archive() {
    local lib=$1 out=$work/$1
    shift
    rm -rf "$out" && mkdir -p "$out"
    local objs=() f
    for f in "$@"; do
        objs+=("$out/$(basename "${f%.*}").o")
    done
    for f in "$@"; do
        case $f in
        *.cpp) printf '%s\0' "em++ $cflags $EXTRA -c $f -o $out/$(basename "${f%.*}").o" ;;
        *) printf '%s\0' "emcc $cflags $EXTRA -c $f -o $out/$(basename "${f%.*}").o" ;;
        esac
    done | xargs -0 -P "$jobs" -I{} sh -c '{}'
    rm -f "$prefix/lib/$lib.a"
    emar rcs "$prefix/lib/$lib.a" "${objs[@]}"
}

pcfile() { # name version libs cflags
    printf 'prefix=%s\nName: %s\nDescription: %s for wasm\nVersion: %s\nLibs: -L${prefix}/lib %s\nCflags: -I${prefix}/include %s\n' \
        "$prefix" "$1" "$1" "$2" "$3" "${4:-}" >"$prefix/lib/pkgconfig/$1.pc"
}

# zlib: the library's files; unistd and stdarg exist here (gzlib wants lseek).
if ! fresh zlib; then
    s=$(folder zlib)
    EXTRA="-DHAVE_UNISTD_H -DHAVE_STDARG_H" archive libz "$s"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
    cp "$s"/zlib.h "$s"/zconf.h "$prefix/include/"
    pcfile zlib "$(version zlib)" -lz
    stamp zlib
fi

# libpng: the library's files with its prebuilt configuration.
if ! fresh libpng1.6; then
    s=$(folder libpng1.6)
    cp "$s"/scripts/pnglibconf.h.prebuilt "$s"/pnglibconf.h
    EXTRA="-I$prefix/include" archive libpng "$s"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
    cp "$s"/png.h "$s"/pngconf.h "$s"/pnglibconf.h "$prefix/include/"
    pcfile libpng "$(version libpng1.6)" "-lpng -lz"
    stamp libpng1.6
fi

# inih: one file.
if ! fresh libinih; then
    s=$(folder libinih)
    EXTRA="" archive libinih "$s"/ini.c
    cp "$s"/ini.h "$prefix/include/"
    pcfile inih "$(version libinih)" -linih
    stamp libinih
fi

# libsamplerate: the game converts with the fastest sinc converter alone;
# the best and medium ones are 1.4 MB of tables it never reads.
if ! fresh libsamplerate; then
    s=$(folder libsamplerate)
    mkdir -p "$work/samplerate-config"
    printf '#define PACKAGE "libsamplerate"\n#define VERSION "%s"\n#define ENABLE_SINC_FAST_CONVERTER 1\n#define HAVE_STDBOOL_H 1\n#define SIZEOF_INT 4\n#define SIZEOF_LONG 4\n' \
        "$(version libsamplerate)" >"$work/samplerate-config/config.h"
    EXTRA="-I$work/samplerate-config -I$s/include -DHAVE_CONFIG_H" archive libsamplerate "$s"/src/{samplerate,src_linear,src_sinc,src_zoh}.c
    cp "$s"/include/samplerate.h "$prefix/include/"
    pcfile samplerate "$(version libsamplerate)" -lsamplerate
    stamp libsamplerate
fi

# adplug: only the OPL emulators the machine can drive behind adplug's
# Copl interface (Nuked OPL3, MAME's and Woody's, the settings' audio.opl);
# the players and libbinio are not needed.
if ! fresh adplug; then
    s=$(folder adplug)
    EXTRA="-I$s/src" archive libadplug "$s"/src/{nukedopl.c,nemuopl.cpp,fmopl.c,emuopl.cpp,woodyopl.cpp}
    mkdir -p "$prefix/include/adplug"
    cp "$s"/src/{opl.h,nemuopl.h,nukedopl.h,emuopl.h,fmopl.h,wemuopl.h,woodyopl.h} "$prefix/include/adplug/"
    pcfile adplug "$(version adplug)" -ladplug "-I\${prefix}/include/adplug"
    stamp adplug
fi

# SDL2 with its own CMake, static, without threads (the page has one)
# and without OpenGL: the page draws with SDL's software renderer on a 2D
# canvas, and WebGL's emulation would add 50 KB of script to download.
# Its configure is the slow part (minutes of try-compiles); its tree is
# kept, so only a new version configures again.
if ! fresh libsdl2; then
    s=$(folder libsdl2)
    b=$work/sdl-build
    emcmake cmake -S "$s" -B "$b" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF \
        -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF \
        >"$work/sdl-configure.log" 2>&1 || { tail -n 30 "$work/sdl-configure.log"; exit 1; }
    cmake --build "$b" -j "$jobs" >"$work/sdl-build.log" 2>&1 || { tail -n 30 "$work/sdl-build.log"; exit 1; }
    cmake --install "$b" >/dev/null
    stamp libsdl2
fi
