#!/bin/bash
# The game's window under a real window manager (openbox or icewm, which
# put a frame round it), on a 1280x1024 Xvfb screen:
# - five starts in a row open the window at the same place and write the
#   same place back to the settings file, before and after the player moves
#   it;
# - a place off the screen (x = -500, y = -500, 1200 x 900) is brought back
#   onto it, whole, and kept so;
# - in a flight, Pause then Esc ends the pause and the flight goes on; the
#   next Esc ends it.
#   xvfb-wm.sh ZUK DATADIR WM      exit 77 (skipped) without Xvfb or WM
set -u
zuk=$1
data=$2
wm=$3
[ -x "$zuk" ] && [ -f "$data/star.zuk" ] && [ -f "$data/quorva.fli" ] ||
    { echo "skipped: no game data in $data"; exit 77; }
fail() {
    echo "FAIL ($wm): $*"
    echo "--- settings"; cat "$settings" 2>/dev/null
    echo "--- game"; tail -n 20 "$work/out.txt" 2>/dev/null
    exit 1
}
. "$(dirname "$0")/../support/xvfb.sh"
xvfbtest 1280x1024x24 "$wm" xprop python3
settings="$XDG_CONFIG_HOME/zuk/settings.ini"

"$wm" >"$work/wm.log" 2>&1 &
wmpid=$!
trap 'kill $wmpid 2>/dev/null; xvfbcleanup' EXIT
# The manager is up when it names itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || fail "$wm did not come up: $(cat "$work/wm.log")"

# Starts the game and waits for its window: $window, and its picture's
# place $X,$Y (the client area, inside the frame) once it stays put.
start() {
    "$zuk" --data "$data" --no-audio "$@" >"$work/out.txt" 2>&1 &
    zukpid=$!
    findwindow "$zukpid" || fail "no window appeared"
    local last= now
    for _ in $(seq 30); do
        sleep 0.2
        now=$(xdotool getwindowgeometry --shell "$window" | tr '\n' ' ')
        [ "$now" = "$last" ] && break
        last=$now
    done
    eval "$(xdotool getwindowgeometry --shell "$window")"
}
stop() {
    python3 "$(dirname "$0")/../support/closewindow.py" "$window" || fail "cannot close the window"
    for _ in $(seq 100); do kill -0 "$zukpid" 2>/dev/null || break; sleep 0.1; done
    wait "$zukpid"
    local code=$?
    zukpid=
    [ $code -eq 0 ] || fail "the game ended with $code"
}
saved() { sed -n "s/^$1 = //p" "$settings"; }

mkdir -p "$(dirname "$settings")"
printf '; my window\n[window]\nwidth = 640\nheight = 480\nx = 100\ny = 80\n' >"$settings"
places=
for n in 1 2 3 4 5; do
    start
    places="$places $X,$Y"
    stop
    [ "$(saved x),$(saved y)" = "100,80" ] || fail "start $n: written back as $(saved x),$(saved y), not 100,80"
done
echo "five starts at 100,80: the picture at$places"
[ "$(echo $places | tr ' ' '\n' | sort -u | wc -l)" -eq 1 ] || fail "the window moved between starts:$places"

# Moved by the player: the new place is kept as exactly.
start
xdotool windowmove --sync "$window" 300 200 2>/dev/null || xdotool windowmove "$window" 300 200
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
moved="$X,$Y"
stop
kept="$(saved x),$(saved y)"
places=
for n in 1 2 3 4 5; do
    start
    places="$places $X,$Y"
    stop
    [ "$(saved x),$(saved y)" = "$kept" ] || fail "start $n after the move: written as $(saved x),$(saved y), not $kept"
done
echo "moved (the picture at $moved, the file $kept); five starts: the picture at$places"
for place in $places; do
    [ "$place" = "$moved" ] || fail "after the move the window came back at $place, not $moved"
done

# Off the screen: brought back, whole, and kept there.
printf '[window]\nwidth = 1200\nheight = 900\nx = -500\ny = -500\n' >"$settings"
start
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 1024 ] ||
    fail "the window is at $X,$Y ${WIDTH}x$HEIGHT, not on the 1280x1024 screen"
first="$X,$Y"
stop
start
[ "$X,$Y" = "$first" ] || fail "brought back to $first, then opened at $X,$Y"
stop
echo "off the screen: brought back to $first ($(saved x),$(saved y) in the file), and kept"

# Pause, then Esc, in a flight: the flight goes on.
printf '[window]\nwidth = 640\nheight = 480\nx = 100\ny = 80\n' >"$settings"
start --trace "$work/trace.jsonl"
outw=$WIDTH; outh=$((WIDTH * 3 / 4))
[ $outh -gt $HEIGHT ] && { outh=$HEIGHT; outw=$((HEIGHT * 4 / 3)); }
at() { echo $((X + (WIDTH - outw) / 2 + ($1 * 2 + 1) * outw / 640)) \
            $((Y + (HEIGHT - outh) / 2 + ($2 * 2 + 1) * outh / 400)); }
xdotool mousemove --sync $(at 160 150)
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 1.5
xdotool key Escape
sleep 1
xdotool mousemove --sync $(at 36 3); sleep 0.4
xdotool mousemove --sync $(at 36 18); sleep 0.4
xdotool click 1
sleep 1
frames() { grep -c '"frame"' "$work/trace.jsonl" 2>/dev/null; }
[ "$(frames)" -gt 0 ] || fail "no flight started"
# A second of flight, Pause, Esc held as a player presses it (a tap
# between two frames is seen by none), three seconds, Esc again. The
# trace is written in blocks: it is read whole once the flight has ended.
sleep 1
xdotool key Pause
sleep 1
xdotool keydown Escape; sleep 0.3; xdotool keyup Escape
sleep 3
xdotool keydown Escape; sleep 0.3; xdotool keyup Escape
sleep 1
ended=$(frames)
sleep 1
[ "$(frames)" = "$ended" ] || fail "the flight did not end at the second Esc"
# The flight's length in the machine's ticks (which stand still while it
# is paused): the two seconds before the pause and the three after it
# (about 370), not the two before alone (about 160): more than 280.
read -r first last <<<"$(sed -n 's/.*"frame":[0-9]*,"tick":\([0-9]*\),.*/\1/p' "$work/trace.jsonl" |
    sed -n '1p;$p' | tr '\n' ' ')"
ticks=$((last - first))
[ "$ticks" -gt 280 ] || fail "Pause then Esc: the flight lasted $ticks ticks ($ended frames): Esc ended it"
echo "Pause then Esc: the flight went on, $ticks ticks and $ended frames until the second Esc"
stop
echo "ok ($wm): the place kept over five starts, brought back from off the screen; Pause then Esc flies on"
