#!/bin/bash
# Star Catch (docs/examples/starcatch), a little game of its own, built
# from the toolkit's Debian packages alone: libzukkit0 and libzukkit-dev,
# made by CPack from this build, unpacked into a scratch root (dpkg-deb -x),
# and the game built against that root with its own CMakeLists.txt, shared
# and static, and with pkg-config. Each build plays its script headless to
# Esc with exit code 0 and the score the script earns on seed 2.
#   devpackage.sh BUILD SOURCE       exit 77 (skipped) without cpack or dpkg-deb
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
root=$work/root
for name in libzukkit0 libzukkit-dev; do
    deb=$(ls "$work"/out/${name}_*.deb 2>/dev/null | head -n1)
    [ -n "$deb" ] || fail "no ${name}_*.deb was made"
    dpkg-deb -x "$deb" "$root"
    echo "unpacked $(basename "$deb")"
done
game=$source/docs/examples/starcatch
expect="score 0, best 2"
play() {
    out=$(cd "$work" && "$@" --headless --input "$game/starcatch.in" --seed 2) ||
        fail "$* ended with $?"
    echo "$out"
    case "$out" in *"$expect"*) ;; *) fail "$*: not '$expect'" ;; esac
}
libdir=$(dirname "$(find "$root/usr/lib" -name libzukkit.so.0 | head -n1)")
for static in OFF ON; do
    echo "--- cmake, ZUKKIT_STATIC=$static"
    cmake -S "$game" -B "$work/cmake-$static" -DCMAKE_PREFIX_PATH="$root/usr" \
        -DZUKKIT_STATIC=$static >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "cmake"; }
    cmake --build "$work/cmake-$static" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build"; }
    play "$work/cmake-$static/starcatch"
done
echo "--- pkg-config zukkit"
export PKG_CONFIG_PATH=$libdir/pkgconfig
# shellcheck disable=SC2046
c++ -std=c++20 "$game/starcatch.cpp" $(pkg-config --cflags --libs zukkit) -o "$work/starcatch-pc"
LD_LIBRARY_PATH=$libdir play "$work/starcatch-pc"
echo "Star Catch builds and plays from the unpacked libzukkit0 and libzukkit-dev"
