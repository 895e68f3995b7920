#!/bin/bash
# Without --headless and without a display, zuk says in one line what it
# looked for and that --headless runs without a window, and ends with exit
# code 2 at once: with no display variable set, and with one that names a
# display no server answers on (SDL would quietly take its offscreen
# driver).
#   nodisplay.sh PATH/TO/zuk [SESSION]
set -u
zuk=${1:?usage: nodisplay.sh PATH/TO/zuk}
# SDL's D-Bus connection keeps a buffer to the end, which a sanitizer
# build would report as a leak.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

check() { # label, then the environment changes for env
    local label=$1
    shift
    local start end code
    start=$(date +%s%N)
    env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$@" timeout 10 "$zuk" >"$work/out" 2>"$work/err"
    code=$?
    end=$(date +%s%N)
    [ $code -eq 2 ] || fail "$label: exit code $code, not 2"
    [ $(((end - start) / 1000000)) -lt 1000 ] || fail "$label: took $(((end - start) / 1000000)) ms"
    [ ! -s "$work/out" ] || fail "$label: wrote to standard output: $(cat "$work/out")"
    grep -q -- "--headless runs without a window" "$work/err" || fail "$label: no hint: $(cat "$work/err")"
    grep "^zuk: no display: looked for " "$work/err" >"$work/line" || fail "$label: $(cat "$work/err")"
    [ "$(wc -l <"$work/line")" -eq 1 ] || fail "$label: more than one line"
    echo "$label: $(cat "$work/line")"
}

check "no DISPLAY nor WAYLAND_DISPLAY" -u DISPLAY
grep -q "DISPLAY and WAYLAND_DISPLAY" "$work/line" || fail "the message does not name the variables"
# A display number far above any a test server takes.
check "DISPLAY names no server" DISPLAY=:1987 XDG_RUNTIME_DIR="$work"
# Asking for the dummy driver by name is a choice, not a missing display:
# the window backend runs (in real time) and the session quits.
session=${2:-}
if [ -n "$session" ]; then
    session=$(realpath "$session")
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        XDG_CONFIG_HOME="$work/config" \
        timeout 20 "$zuk" --no-mouse --no-audio --input "$session" >"$work/out" 2>&1) ||
        fail "SDL_VIDEODRIVER=dummy did not run the session: $(cat "$work/out")"
    # The game remembers its window in the settings file at exit.
    grep -q "^fullscreen = false$" "$work/config/zuk/settings.ini" ||
        fail "the window was not written back to the settings file"
    echo "SDL_VIDEODRIVER=dummy: the window backend ran the session"
fi
