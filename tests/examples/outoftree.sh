#!/bin/bash
# The toolkit used from outside: installed to a staging prefix, hello is
# built against it through find_package(zukkit CONFIG) and through
# pkg-config; then a project takes the source tree in with add_subdirectory.
# Each hello runs headless with its script and must end with exit code 0.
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

cmake --install "$build" --component zukkit --prefix "$work/stage" >/dev/null

echo "--- find_package(zukkit CONFIG)"
cmake -S "$source/docs/examples" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$work/stage" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/cmake" --target example_hello -j 2 >/dev/null
run "$work/cmake/hello"

echo "--- pkg-config --cflags --libs zukkit"
pc=$(dirname "$(find "$work/stage" -name zukkit.pc | head -n1)")
export PKG_CONFIG_PATH=$pc
# shellcheck disable=SC2046,SC2086
c++ -std=c++20 $flags "$source/docs/examples/hello.cpp" $(pkg-config --cflags --libs zukkit) \
    -o "$work/hello-pc"
run "$work/hello-pc"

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
run "$work/sub/build/hello"
echo "hello builds and runs against the install and as a subproject"
