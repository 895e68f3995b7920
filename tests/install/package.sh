#!/bin/bash
# The Debian package: CPack makes it from the build; its dependencies come
# from dpkg-shlibdeps; the programs are in /usr/games, as Debian keeps
# games; unpacked into a scratch root (dpkg-deb -x), the
# game there finds its data by itself and plays a scripted session to QUIT
# with exit code 0, run from outside the build tree with no --data.
#   package.sh BUILDDIR SESSION        exit 77 (skipped) without dpkg-deb or cpack
set -u
build=${1:?usage: package.sh BUILDDIR SESSION}
session=$(realpath "${2:?usage: package.sh BUILDDIR SESSION}")
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
unset ZUK_DATA

# Into a folder of its own, so that the test leaves the build's package alone.
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/zuk_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "no zuk_*.deb was made"; }
echo "made $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libsdl2 libpng16 libadplug libsamplerate0 libstdc++6; do
    echo "$depends" | grep -q "$lib" || fail "Depends does not name $lib"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in the games section"
dpkg-deb -c "$deb" >"$work/contents"
for f in ./usr/games/zuk ./usr/games/zuktool ./usr/share/zuk/star.zuk ./usr/share/applications/org.example.zuk.desktop \
    ./usr/share/icons/hicolor/48x48/apps/zuk.png ./usr/share/metainfo/org.example.zuk.metainfo.xml \
    ./usr/share/man/man6/zuk.6.gz ./usr/share/doc/zuk/copyright; do
    grep -q " $f\$" "$work/contents" || fail "the package does not hold $f"
done
grep -q "/include/\|\.a\$" "$work/contents" && fail "the package holds the toolkit's development files"

dpkg-deb -x "$deb" "$work/root"
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/nothing" XDG_DATA_DIRS="$work/none" \
    "$work/root/usr/games/zuk" --headless --no-mouse --no-audio --input "$session" \
    >"$work/out.txt" 2>"$work/err.txt")
code=$?
[ $code -eq 0 ] || fail "the unpacked zuk ended with exit code $code: $(cat "$work/out.txt" "$work/err.txt")"
[ -s "$work/elsewhere/menu.png" ] || fail "the unpacked zuk took no screenshot"
"$work/root/usr/games/zuktool" --version | grep -q "^zuktool " || fail "the unpacked zuktool has no --version"
echo "the unpacked zuk played the session to QUIT: exit code 0"
