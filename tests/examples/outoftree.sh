#!/bin/bash
# The toolkit used from outside: installed to a staging prefix, hello is
# built against it through find_package(zukkit CONFIG) and through
# pkg-config, each with the shared library and with the static archives;
# then a project takes the source tree in with add_subdirectory. Each hello
# runs headless with its script and must end with exit code 0, and links
# libzukkit.so.0 exactly when it was built against the shared library.
#   outoftree.sh BUILD SOURCE [CONSUMER-FLAGS]
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
flags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script=$source/docs/examples/hello.in
run() {
    (cd "$work" && "$@" --headless --input "$script") || { echo "FAIL: $* ended with $?"; exit 1; }
}

# shared|static PROGRAM: whether the program needs the shared toolkit.
links() {
    if readelf -d "$2" | grep -q 'NEEDED.*libzukkit\.so\.0'; then got=shared; else got=static; fi
    [ "$got" = "$1" ] || { echo "FAIL: $2 links the toolkit $got, not $1"; exit 1; }
}

cmake --install "$build" --component zukkit-runtime --prefix "$work/stage" >/dev/null
cmake --install "$build" --component zukkit --prefix "$work/stage" >/dev/null

for kind in shared static; do
    echo "--- find_package(zukkit CONFIG), $kind"
    static=OFF
    [ $kind = static ] && static=ON
    cmake -S "$source/docs/examples" -B "$work/cmake-$kind" -DCMAKE_PREFIX_PATH="$work/stage" \
        -DZUKKIT_STATIC=$static -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
    cmake --build "$work/cmake-$kind" --target example_hello -j 2 >/dev/null
    links $kind "$work/cmake-$kind/hello"
    run "$work/cmake-$kind/hello"
done

pc=$(dirname "$(find "$work/stage" -name zukkit.pc | head -n1)")
export PKG_CONFIG_PATH=$pc
echo "--- pkg-config --cflags --libs zukkit (shared)"
# shellcheck disable=SC2046,SC2086
c++ -std=c++20 $flags "$source/docs/examples/hello.cpp" $(pkg-config --cflags --libs zukkit) \
    -o "$work/hello-pc"
links shared "$work/hello-pc"
LD_LIBRARY_PATH="$pc/.." run "$work/hello-pc"
echo "--- pkg-config --cflags --libs zukkit-static"
# shellcheck disable=SC2046,SC2086
c++ -std=c++20 $flags "$source/docs/examples/hello.cpp" $(pkg-config --cflags --libs zukkit-static) \
    -o "$work/hello-pc-static"
links static "$work/hello-pc-static"
run "$work/hello-pc-static"

# A program of its own names: <curses.h>, every installed header, its own
# page(), line() and bar(); built against the shared library and the
# archives, and run.
(cd "$work/stage/include/zuk" && find . -name '*.h' | sort | sed 's|^\./\(.*\)|#include "\1"|') \
    >"$work/allheaders.h"
[ "$(wc -l <"$work/allheaders.h")" -ge 36 ] || { echo "FAIL: too few headers installed"; exit 1; }
for kind in shared static; do
    echo "--- curses and every public header, $kind"
    module=zukkit
    [ $kind = static ] && module=zukkit-static
    # shellcheck disable=SC2046,SC2086
    c++ -std=c++20 -Wall -Wextra -Werror $flags -I"$work" "$source/tests/examples/curses.cpp" \
        "$source/tests/examples/curses2.cpp" $(pkg-config --cflags --libs $module ncurses) \
        -o "$work/curses-$kind"
    links $kind "$work/curses-$kind"
    LD_LIBRARY_PATH="$pc/.." run "$work/curses-$kind"
done

echo "--- add_subdirectory"
mkdir -p "$work/sub"
cat >"$work/sub/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(consumer LANGUAGES C CXX)
add_subdirectory("$source" zuk)
add_executable(hello "$source/docs/examples/hello.cpp")
target_link_libraries(hello PRIVATE zukkit::zukkit)
CMAKE
cmake -S "$work/sub" -B "$work/sub/build" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/sub/build" --target hello -j 2 >/dev/null
links static "$work/sub/build/hello"
run "$work/sub/build/hello"
echo "hello builds and runs against the install and as a subproject"
