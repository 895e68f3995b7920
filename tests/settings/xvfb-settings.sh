#!/bin/bash
# The settings file in a real window under Xvfb: the window opens at the
# size and place the file gives, host keys bound in [keys] reach the
# program as the PC keys they name (and bad bindings are warnings with
# their line), and at exit the window's size, place and fullscreen are
# written back with the user's comments and unknown keys kept.
#   xvfb-settings.sh PATH/TO/windowprobe      exit 77 (skipped) without Xvfb or xdotool
set -u
probe=${1:?usage: xvfb-settings.sh PATH/TO/windowprobe}
fail() {
    echo "FAIL: $*"
    echo "--- probe output"; cat "$work/out" 2>/dev/null
    echo "--- probe errors"; cat "$work/err" 2>/dev/null
    echo "--- settings"; cat "$work/settings.ini" 2>/dev/null
    exit 1
}
. "$(dirname "$0")/../support/xvfb.sh"
xvfbtest 1024x768x24
export XDG_CONFIG_HOME="$work/config"

cat >"$work/settings.ini" <<'INI'
# mine: keep this
[window]
width = 700   ; not too wide
height = 500
x = 30
y = 40
colour = blue
[keys]
Z = ctrl
F1 = q
Nonsense = up
X = sideways
INI

(cd "$work" && exec "$probe" --no-audio --config "$work/settings.ini" >"$work/out" 2>"$work/err") &
probepid=$!
for _ in $(seq 100); do grep -q '^ready$' "$work/out" 2>/dev/null && break; sleep 0.1; done
grep -q '^ready$' "$work/out" || fail "the probe did not come up"
window=$(xdotool search --sync --name '^windowprobe$' | head -n1)
[ -n "$window" ] || fail "no window"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3

grep -q "settings.ini:7: warning: unknown setting window.colour" "$work/err" ||
    fail "no warning for the unknown key"
grep -q "settings.ini:11: warning: keys: 'Nonsense = up': no host key" "$work/err" ||
    fail "no warning for the unknown host key"
grep -q "settings.ini:12: warning: keys: 'X = sideways': no PC key" "$work/err" ||
    fail "no warning for the unknown PC key"

eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 700 ] && [ "$HEIGHT" = 500 ] || fail "the window is ${WIDTH}x$HEIGHT, not 700x500"
[ "$X" = 30 ] && [ "$Y" = 40 ] || fail "the window is at $X,$Y, not 30,40"

# Z is bound to Ctrl: its make and break codes are Ctrl's (1D, 9D).
xdotool key --window "$window" z
sleep 0.5
grep -q "^scan 1D$" "$work/out" && grep -q "^scan 9D$" "$work/out" || fail "Z did not arrive as Ctrl"
grep -q "^scan 2C$" "$work/out" && fail "Z arrived as itself too"

# Moved and resized by the player, then fullscreen (F11), then F1 (bound
# to Q) ends the probe: the file keeps the window's own size and place
# for the next time it is a window.
xdotool windowsize --sync "$window" 800 560
xdotool windowmove --sync "$window" 50 60
sleep 0.5
xdotool key --window "$window" F11
sleep 0.5
xdotool key --window "$window" F1
for _ in $(seq 50); do kill -0 "$probepid" 2>/dev/null || break; sleep 0.1; done
wait "$probepid"
code=$?
probepid=
[ $code -eq 0 ] || fail "exit code $code"

expected="# mine: keep this
[window]
width = 800   ; not too wide
height = 560
x = 50
y = 60
colour = blue
display = 0
fullscreen = true
[keys]
Z = ctrl
F1 = q
Nonsense = up
X = sideways"
[ "$(cat "$work/settings.ini")" = "$expected" ] || {
    diff <(echo "$expected") "$work/settings.ini"
    fail "the written-back file is not the file with the new place"
}
echo "window placed, keys bound, the place written back"
