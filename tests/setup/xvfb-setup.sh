#!/bin/bash
# zuk-setup in a real window under Xvfb, worked by the keyboard as a
# player without a mouse does: F10, KEYS, Fire, then Z pressed; QUIT,
# Save and quit. The settings file keeps the comment written by hand and
# the keys it had, gains the binding, and holds nothing of the setup's own
# window. Then the game, started on that file, takes Z for Ctrl (fire).
#   xvfb-setup.sh ZUK-SETUP ZUK DATADIR      exit 77 (skipped) without Xvfb
set -u
setup=$1
zuk=$2
data=$3
[ -x "$setup" ] && [ -f "$data/star.zuk" ] || { echo "skipped: no game data in $data"; exit 77; }
fail() {
    echo "FAIL: $*"
    echo "--- settings"; cat "$file" 2>/dev/null
    echo "--- output"; cat "$work/out.txt" 2>/dev/null
    exit 1
}
. "$(dirname "$0")/../support/xvfb.sh"
xvfbtest 1024x768x24
file="$work/settings.ini"
cat >"$file" <<'INI'
; written by hand: keep me
[window]
width = 640   ; my size
height = 480
[keys]
F1 = f2
INI
cp "$file" "$work/before.ini"

waitwindow() { # pid: $window once it shows
    window=
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n1)
        [ -n "$window" ] && break
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window appeared"
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    sleep 1
}
press() { xdotool key "$@"; sleep 0.3; }

"$setup" --data "$data" --no-mouse --no-audio --config "$file" >"$work/out.txt" 2>&1 &
zukpid=$!
waitwindow "$zukpid"
press F10
press Right
press Right
for _ in 1 2 3 4 5; do press Down; done
press Return
# The new key for Fire, held a moment as a player presses it.
xdotool keydown z; sleep 0.2; xdotool keyup z; sleep 0.5
press F10
press Down
press Return
for _ in $(seq 100); do kill -0 "$zukpid" 2>/dev/null || break; sleep 0.1; done
wait "$zukpid"; code=$?; zukpid=
[ $code -eq 0 ] || fail "zuk-setup ended with $code"
grep -q "^zuk-setup: saved " "$work/out.txt" || fail "zuk-setup did not say it saved"
expected="$(cat "$work/before.ini")
z = ctrl"
[ "$(cat "$file")" = "$expected" ] || { diff <(echo "$expected") "$file"; fail "the file is not the old one with the binding"; }
echo "zuk-setup: Fire bound to Z; the file kept its comment, its keys and nothing of the setup's window"

# The game on that file: Z reaches it as Ctrl.
"$zuk" --data "$data" --no-audio --config "$file" --record "$work/rec.txt" >"$work/out.txt" 2>&1 &
zukpid=$!
waitwindow "$zukpid"
press Escape
xdotool keydown z; sleep 0.2; xdotool keyup z; sleep 0.3
python3 "$(dirname "$0")/../support/closewindow.py" "$window" || fail "cannot close the game's window"
for _ in $(seq 100); do kill -0 "$zukpid" 2>/dev/null || break; sleep 0.1; done
wait "$zukpid"; zukpid=
grep -q " down ctrl$" "$work/rec.txt" || fail "Z did not reach the game as Ctrl: $(grep -v ' clock \| check ' "$work/rec.txt")"
grep -q " down z$" "$work/rec.txt" && fail "Z reached the game as itself too"
echo "the game: Z arrives as Ctrl"
