#!/bin/bash
# A real SDL window under Xvfb: the intro is ended with Esc, then the
# pointer, moved by xdotool, rests on the PLAY title (the list drops down)
# and clicks "Start the game" with a zero-length click (press and release in
# one batch of events, as xdotool's click and a touchpad tap send them): a
# flight must start. Esc ends it; the same kind of click on the QUIT item
# must end the game with exit code 0.
# Exit code 77 (skipped) when Xvfb, xdotool or the game's data are missing.
#   xvfb-menu-click.sh ZUK DATADIR
set -u
zuk=$1
data=$2
[ -x "$zuk" ] && [ -f "$data/star.zuk" ] && [ -f "$data/quorva.fli" ] ||
    { echo "skipped: no game data in $data"; exit 77; }

. "$(dirname "$0")/../support/xvfb.sh"
xvfbtest 1024x768x24

# The game keeps its settings: in a folder of the test's own, not the user's.
export XDG_CONFIG_HOME="$work/config"
# --record keeps what reached the game, shown when the check fails.
"$zuk" --data "$data" --no-audio --record "$work/session.txt" --trace "$work/trace.jsonl" \
    >"$work/out.txt" 2>&1 &
zukpid=$!

window=
# A sanitized build on a busy machine can take seconds to open it.
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --pid "$zukpid" 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    grep -q "not built in" "$work/out.txt" && { echo "skipped: no window backend in this build"; exit 77; }
    kill -0 "$zukpid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window appeared"; cat "$work/out.txt"; exit 1; }

# Where a game pixel is on the screen: the 320x200 picture is shown at 4:3
# in the middle of the window.
eval "$(xdotool getwindowgeometry --shell "$window")"
winx=$X
winy=$Y
outw=$WIDTH
outh=$((WIDTH * 3 / 4))
if [ $outh -gt $HEIGHT ]; then
    outh=$HEIGHT
    outw=$((HEIGHT * 4 / 3))
fi
offx=$(((WIDTH - outw) / 2))
offy=$(((HEIGHT - outh) / 2))
at() {  # game x, game y -> window x y
    echo $((winx + offx + ($1 * 2 + 1) * outw / 640)) $((winy + offy + ($2 * 2 + 1) * outh / 400))
}

xdotool mousemove --sync $(at 160 150)
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 2  # the title's reveal
xdotool key Escape
sleep 1
# Rest on a title, then go down onto its first item and click it. The
# item's band holds y 18 for any font 5 to 10 pixels high.
pick() {
    xdotool mousemove --sync $(at $1 3)
    sleep 0.5
    xdotool mousemove --sync $(at $1 18)
    sleep 0.5
    xdotool click 1
}
pick 36 # PLAY: "Start the game"
sleep 1.5
# Held a while: the flight reads the key's state once a frame, so a press
# and release between two frames would go unseen, as on the PC. The end of
# the flight puts its trace in place.
xdotool keydown Escape
sleep 0.3
xdotool keyup Escape
frames=0
for _ in $(seq 50); do
    frames=$(grep -c '"frame"' "$work/trace.jsonl" 2>/dev/null)
    [ "${frames:-0}" -ge 20 ] && break
    sleep 0.1
done
if [ "${frames:-0}" -lt 20 ]; then
    echo "a zero-length click on \"Start the game\" started no flight (${frames:-0} frames)"
    cat "$work/out.txt"
    echo "--- what reached the game"
    cat "$work/session.txt"
    exit 1
fi
echo "flight started by a zero-length click: $frames frames"
pick 12 # QUIT

for _ in $(seq 100); do
    kill -0 "$zukpid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$zukpid" 2>/dev/null; then
    echo "the game did not end after the QUIT item was clicked"
    cat "$work/out.txt"
    echo "--- what reached the game"
    cat "$work/session.txt"
    exit 1
fi
wait "$zukpid"
code=$?
zukpid=
[ $code -eq 0 ] || { echo "exit code $code"; cat "$work/out.txt"; exit 1; }
echo "QUIT picked with the pointer: exit code 0"
