#!/bin/bash
# A real SDL window under Xvfb: the intro is ended with Esc, then the
# pointer, moved and clicked by xdotool, rests on the QUIT title (the list
# drops down) and clicks its item; the game must end with exit code 0.
# Exit code 77 (skipped) when Xvfb, xdotool or the game's data are missing.
#   xvfb-menu-click.sh ZUK DATADIR
set -u
zuk=$1
data=$2
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
[ -x "$zuk" ] && [ -f "$data/star.zuk" ] && [ -f "$data/quorva.fli" ] ||
    { echo "skipped: no game data in $data"; exit 77; }

work=$(mktemp -d)
xvfbpid=
zukpid=
cleanup() {
    [ -n "$zukpid" ] && kill "$zukpid" 2>/dev/null
    [ -n "$xvfbpid" ] && kill "$xvfbpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display number of our own: Xvfb picks a free one and writes it to a fd.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfbpid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
exec 3>&-
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")

SDL_AUDIODRIVER=dummy "$zuk" --data "$data" --no-audio >"$work/out.txt" 2>&1 &
zukpid=$!

window=
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$zukpid" 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    grep -q "not built in" "$work/out.txt" && { echo "skipped: no window backend in this build"; exit 77; }
    sleep 0.1
done
[ -n "$window" ] || { echo "no window appeared"; cat "$work/out.txt"; exit 1; }

# Where a game pixel is in the window: the 320x200 picture is shown at 4:3
# in the middle of the window.
eval "$(xdotool getwindowgeometry --shell "$window")"
outw=$WIDTH
outh=$((WIDTH * 3 / 4))
if [ $outh -gt $HEIGHT ]; then
    outh=$HEIGHT
    outw=$((HEIGHT * 4 / 3))
fi
offx=$(((WIDTH - outw) / 2))
offy=$(((HEIGHT - outh) / 2))
at() {  # game x, game y -> window x y
    echo $((offx + ($1 * 2 + 1) * outw / 640)) $((offy + ($2 * 2 + 1) * outh / 400))
}

xdotool mousemove --window "$window" $(at 160 150)
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 2  # the title's reveal
xdotool key --window "$window" Escape
sleep 1
# Rest on the QUIT title, then go down onto its one item and click it. The
# item's band holds y 18 for any font 5 to 10 pixels high.
xdotool mousemove --window "$window" $(at 12 3)
sleep 0.5
xdotool mousemove --window "$window" $(at 12 18)
sleep 0.5
xdotool click --window "$window" 1

for _ in $(seq 100); do
    kill -0 "$zukpid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$zukpid" 2>/dev/null; then
    echo "the game did not end after the QUIT item was clicked"
    cat "$work/out.txt"
    exit 1
fi
wait "$zukpid"
code=$?
zukpid=
[ $code -eq 0 ] || { echo "exit code $code"; cat "$work/out.txt"; exit 1; }
echo "QUIT picked with the pointer: exit code 0"
