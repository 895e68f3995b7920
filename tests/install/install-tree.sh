#!/bin/bash
# `cmake --install` as a player or a packager uses it: with a prefix and
# with DESTDIR every file lands where the desktop looks for it; the
# installed game plays a scripted session from outside the build tree
# without --data, also after the whole tree is moved; with its data gone it
# lists the places it searched and says its own fatal message; the desktop
# entry and the AppStream metadata validate; both manual pages render; an
# install with a built file missing copies nothing; scripts/uninstall
# takes back what an install put there and nothing else.
#   install-tree.sh BUILDDIR SESSION
set -u
build=${1:?usage: install-tree.sh BUILDDIR SESSION}
session=$(realpath "${2:?usage: install-tree.sh BUILDDIR SESSION}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
export SDL_AUDIODRIVER=dummy
unset ZUK_DATA

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
expected="bin/zuk bin/zuktool bin/zuk-setup share/zuk/star.zuk share/zuk/quorva.fli share/zuk/CT-VOICE.DRV
share/applications/org.example.zuk.desktop share/metainfo/org.example.zuk.metainfo.xml
share/applications/org.example.zuk.setup.desktop
share/man/man6/zuk.6.gz share/man/man1/zuktool.1.gz share/man/man6/zuk-setup.6.gz
share/doc/zuk/README.md share/doc/zuk/LICENSE share/doc/zuk/copyright share/doc/zuk/docs/formats.md"
for size in 16 24 32 48 64 128 256; do
    expected="$expected share/icons/hicolor/${size}x$size/apps/zuk.png"
done
for f in $expected; do
    [ -s "$work/prefix/$f" ] || fail "cmake --install left out $f"
done
for size in 16 48 256; do
    file "$work/prefix/share/icons/hicolor/${size}x$size/apps/zuk.png" |
        grep -q "$size x $size, 8-bit/color RGBA" || fail "the ${size}px icon is not a ${size}x$size RGBA PNG"
done

# The same tree under DESTDIR, as a package build stages it.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install with DESTDIR failed"; }
[ -x "$work/stage/usr/bin/zuk" ] && [ -s "$work/stage/usr/share/zuk/star.zuk" ] ||
    fail "DESTDIR install misses the game or its data"

play() { # zuk, label: the session to QUIT, run from a folder of its own
    mkdir -p "$work/elsewhere"
    (cd "$work/elsewhere" && "$1" --headless --no-mouse --no-audio --seed 1 \
        --input "$session" >"$work/out" 2>"$work/err")
    code=$?
    [ $code -eq 0 ] || fail "$2: exit code $code: $(cat "$work/out" "$work/err")"
    [ -s "$work/elsewhere/menu.png" ] || fail "$2: the session's screenshot is missing"
    rm -f "$work/elsewhere/menu.png"
}
play "$work/prefix/bin/zuk" "installed"
mv "$work/prefix" "$work/moved"
play "$work/moved/bin/zuk" "moved"

# Found through XDG_DATA_DIRS when nothing is beside the executable.
mkdir -p "$work/lonely/bin" "$work/xdg"
cp "$work/moved/bin/zuk" "$work/lonely/bin/"
cp -r "$work/moved/share/zuk" "$work/xdg/zuk"
XDG_DATA_HOME="$work/nothing" XDG_DATA_DIRS="$work/nothing:$work/xdg" play "$work/lonely/bin/zuk" "through XDG_DATA_DIRS"
ZUK_DATA="$work/xdg/zuk" play "$work/lonely/bin/zuk" "through ZUK_DATA"

# No data anywhere: the places searched on stderr, the game's own message.
rm -rf "$work/xdg"
(cd "$work/elsewhere" && env -u ZUK_DATA XDG_DATA_HOME="$work/nothing" XDG_DATA_DIRS="$work/none" \
    "$work/lonely/bin/zuk" --headless --no-audio >"$work/out" 2>"$work/err")
code=$?
[ $code -eq 1 ] || fail "without data: exit code $code"
[ "$(cat "$work/out")" = "$(printf '\nCannot find library file: star.zuk')" ] ||
    fail "without data the game's message changed: $(cat "$work/out")"
for place in "$work/lonely/bin/../share/zuk" "$work/lonely/bin" "$work/nothing/zuk" "$work/none/zuk"; do
    grep -qx "  $place" "$work/err" || fail "the places searched do not include $place: $(cat "$work/err")"
done

if command -v desktop-file-validate >/dev/null; then
    for entry in org.example.zuk org.example.zuk.setup; do
        desktop-file-validate "$work/moved/share/applications/$entry.desktop" >"$work/dfv" 2>&1 &&
            [ ! -s "$work/dfv" ] || fail "desktop-file-validate $entry.desktop: $(cat "$work/dfv")"
    done
else
    echo "desktop-file-validate not installed: not checked"
fi
if command -v appstream-util >/dev/null; then
    appstream-util validate-relax --nonet "$work/moved/share/metainfo/org.example.zuk.metainfo.xml" ||
        fail "appstream-util validate-relax"
else
    echo "appstream-util not installed: not checked"
fi
if command -v man >/dev/null; then
    for page in man6/zuk.6.gz man1/zuktool.1.gz man6/zuk-setup.6.gz; do
        MANWIDTH=80 man -l "$work/moved/share/man/$page" >"$work/page" 2>"$work/manerr" ||
            fail "man -l $page: $(cat "$work/manerr")"
        grep -q -- "--version" "$work/page" || fail "$page does not list --version"
    done
    MANWIDTH=80 man -l "$work/moved/share/man/man6/zuk.6.gz" | grep -q "F12" ||
        fail "zuk.6 does not list the window's keys"
else
    echo "man not installed: not checked"
fi
# A file the build has not made (as after `make play`, which makes no
# icons): the install names it and copies nothing. The icon is put back at
# the end; the tests that install from the build hold a lock meanwhile.
icon="$build/assets/icons/16x16/zuk.png"
mv "$icon" "$work/icon.png" || fail "cannot move $icon aside"
cmake --install "$build" --prefix "$work/half" >"$work/half.log" 2>&1
code=$?
mv "$work/icon.png" "$icon"
[ $code -ne 0 ] || fail "cmake --install succeeded with an icon missing"
grep -q "Nothing was installed: the build has not made" "$work/half.log" &&
    grep -q "16x16/zuk.png" "$work/half.log" || fail "no word of the missing icon: $(cat "$work/half.log")"
[ -z "$(find "$work/half" -type f 2>/dev/null)" ] ||
    fail "a failed install left files: $(find "$work/half" -type f | head -5)"
echo "an icon missing: nothing installed, the file named"

# The uninstall: every file goes, the folders the install made go, a
# folder every prefix has stays, with what else is in it.
mkdir -p "$work/again/bin" "$work/again/share/man/man6" "$work/uninstall"
echo mine >"$work/again/bin/other"
cmake --install "$build" --prefix "$work/again" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
cp "$build/install_manifest.txt" "$work/uninstall/"
echo "$work/again" >"$work/uninstall/install_prefix.txt"
"$(dirname "$0")/../../scripts/uninstall" "$work/uninstall" >"$work/uninstall.log" 2>&1 ||
    fail "scripts/uninstall: $(cat "$work/uninstall.log")"
left=$(cd "$work/again" && find . -type f)
[ "$left" = "./bin/other" ] || fail "the uninstall left or took files: $left"
for gone in share/zuk share/doc/zuk include/zuk share/icons/hicolor/16x16; do
    [ ! -e "$work/again/$gone" ] || fail "the uninstall left $gone"
done
[ -d "$work/again/share/man/man6" ] || fail "the uninstall took share/man/man6"
echo "uninstalled: $(cat "$work/uninstall.log")"
echo "installed, moved and validated"
