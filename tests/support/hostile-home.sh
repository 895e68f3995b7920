#!/bin/bash
# No test depends on the tester's home, nor writes into it. First, every
# test of the build has a home of its own: a test program makes one in its
# main, every other test has HOME set by CTest (tests/CMakeLists.txt).
# Then a home such as a player's could hold is planted (a settings file
# with no mouse, a 1200x900 window at -500,-500, keys bound over the
# flight's, no sound, a screenshot folder and a pictures folder of its
# own), shown to be read and written by the game when it is the home, and
# the window tests and the settings file's tests are run under it as a
# tester would run them: they pass, and not a byte of it has changed.
#   hostile-home.sh BUILDDIR ZUK SESSION      exit 77 (skipped) without Xvfb
set -u
build=${1:?usage: hostile-home.sh BUILDDIR ZUK SESSION}
zuk=${2:?usage: hostile-home.sh BUILDDIR ZUK SESSION}
session=$(realpath "${3:?usage: hostile-home.sh BUILDDIR ZUK SESSION}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

ctest --test-dir "$build" --show-only=json-v1 >"$work/tests.json" || fail "ctest cannot list the tests"
python3 - "$work/tests.json" <<'PY' || fail "a test runs in the tester's home"
import json, sys
tests = json.load(open(sys.argv[1]))["tests"]
bad = []
for t in tests:
    env = next((p["value"] for p in t.get("properties", []) if p["name"] == "ENVIRONMENT"), [])
    own = any(e.startswith("HOME=") for e in env) and any(e.startswith("XDG_CONFIG_HOME=") for e in env)
    program = any(a.startswith("--gtest_filter=") for a in t.get("command", []))
    if not own and not program:
        bad.append(t["name"])
print(len(tests), "tests;", "each has a home of its own" if not bad else "without one: " + " ".join(bad))
sys.exit(1 if bad else 0)
PY

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

# The planted home, for the game and for the probe programs the window
# tests start.
plant() {
    local home=$1 program
    for program in zuk windowprobe presentprobe; do
        mkdir -p "$home/.config/$program"
        cat >"$home/.config/$program/settings.ini" <<EOF
; a player's settings, as hostile to the tests as a player's can be
[window]
width = 1200
height = 900
x = -500
y = -500
fullscreen = true
aspect = square
scaling = integer
pacing = display
vsync = false
focuspause = false
[controller]
pointer = false
[input]
mouse = false
[audio]
volume = 0
buffer = 8192
[screenshots]
folder = $home/shots
[keys]
Escape = enter
Return = esc
Left = right
Right = left
Up = down
Left Ctrl = alt
Left Alt = ctrl
Space = esc
EOF
    done
    mkdir -p "$home/Pictures" "$home/shots"
    echo 'XDG_PICTURES_DIR="$HOME/Pictures"' >"$home/.config/user-dirs.dirs"
}
snapshot() {
    (cd "$1" && find . -printf '%y %p %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort)
}

# The file is live: with the planted home as its home, the game reads it
# (keys bound, no mouse) and writes its window back at exit.
plant "$work/live"
before=$(sha256sum <"$work/live/.config/zuk/settings.ini")
(cd "$work" && env -u XDG_CONFIG_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/live" \
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    timeout 30 "$zuk" --no-audio --input "$session" >"$work/live.out" 2>&1) ||
    fail "the game did not run the session in the planted home: $(cat "$work/live.out")"
[ "$(sha256sum <"$work/live/.config/zuk/settings.ini")" != "$before" ] ||
    fail "the game did not write the planted settings file back: the check below would prove nothing"
echo "the planted file is the game's when it is the home: written back at exit"

# The tests under the planted home, which is now the tester's.
plant "$work/home"
snapshot "$work/home" >"$work/before"
tests='^(game_xvfb_record|game_xvfb_menu_click|settings\.xvfbwindow|platform\.xvfbwindow|platform\.xvfbpause|install\.nodisplay|Settings\..*|Folders\..*)$'
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u XDG_DATA_DIRS \
    -u XDG_CONFIG_DIRS HOME="$work/home" XDG_PICTURES_DIR="$work/home/Pictures" \
    ctest --test-dir "$build" -R "$tests" -j 2 --output-on-failure --no-tests=error >"$work/ctest.out" 2>&1 ||
    { tail -n 60 "$work/ctest.out"; fail "tests failed with the planted home"; }
grep -E 'tests passed|Test +#' "$work/ctest.out"
grep -q 'Not Run\|\*\*\*Skipped' "$work/ctest.out" && fail "tests were skipped with the planted home"
snapshot "$work/home" >"$work/after"
cmp -s "$work/before" "$work/after" ||
    fail "the planted home changed: $(diff "$work/before" "$work/after" | head -10)"
echo "ok: the window and settings tests pass with the planted home, which is untouched"
