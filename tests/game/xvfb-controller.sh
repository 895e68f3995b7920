#!/bin/bash
# A game controller alone, with a mouse present, under Xvfb: SDL's virtual
# controller (--pad-script) ends the introduction with Back (Esc), moves the pointer
# with the stick and the D-pad to OPTIONS, "Scroll Speed", clicks with A,
# steps the digit with the D-pad to 2 and takes it with A; then PLAY,
# "Start the game", a flight at the new speed in which the controller is
# unplugged and plugged in again, Back to end it, and QUIT.
# Screenshots of the option editor and of the flight are checked, and the
# flight's trace must scroll 2 pixels a frame.
#   xvfb-controller.sh ZUK DATADIR        exit 77 (skipped) without Xvfb
set -u
zuk=$1
data=$2
[ -x "$zuk" ] && [ -f "$data/star.zuk" ] && [ -f "$data/quorva.fli" ] ||
    { echo "skipped: no game data in $data"; exit 77; }
fail() {
    echo "FAIL: $*"
    cat "$work/out.txt" 2>/dev/null
    echo "--- what reached the game"; cat "$work/rec.txt" 2>/dev/null | grep -v ' clock \| check ' | tail -n 40
    exit 1
}
. "$(dirname "$0")/../support/xvfb.sh"
xvfbtest 1024x768x24 ffmpeg python3

# Milliseconds from start-up. The pointer is put in the top left corner
# with the stick, then the D-pad moves it on (60 pixels a second at first,
# 500 more each second): 0.4 s right is about 64 pixels, 0.19 s down about 20.
cat >"$work/pad.txt" <<'PAD'
2500 button back 1
2600 button back 0
3500 axis leftx -32767
3500 axis lefty -32767
5000 axis leftx 0
5000 axis lefty 0
5300 button dpright 1
5700 button dpright 0
6000 button dpdown 1
6190 button dpdown 0
6600 button a 1
6700 button a 0
7200 button dpup 1
7300 button dpup 0
7600 button dpup 1
7700 button dpup 0
8300 button a 1
8400 button a 0
9000 axis leftx -32767
9000 axis lefty -32767
10200 axis leftx 0
10200 axis lefty 0
10400 button dpright 1
10680 button dpright 0
11000 button dpdown 1
11190 button dpdown 0
11500 button a 1
11600 button a 0
12300 unplug
12700 plug
13500 button back 1
13800 button back 0
14500 axis leftx -32767
14500 axis lefty -32767
15700 axis leftx 0
15700 axis lefty 0
15900 button dpdown 1
16090 button dpdown 0
16400 button a 1
16500 button a 0
PAD
"$zuk" --data "$data" --no-audio --pad-script "$work/pad.txt" --record "$work/rec.txt" \
    --trace "$work/trace.jsonl" --shot "560:$work/editor.png" --shot "910:$work/flight.png" \
    >"$work/out.txt" 2>&1 &
zukpid=$!
for _ in $(seq 250); do kill -0 "$zukpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$zukpid" 2>/dev/null && fail "the game did not end after QUIT"
wait "$zukpid"; code=$?; zukpid=
[ $code -eq 0 ] || fail "exit code $code"
grep -q "no virtual controller" "$work/out.txt" && fail "no virtual controller"

for p in editor flight; do
    [ -f "$work/$p.png" ] || fail "no $p.png"
done
ffmpeg -loglevel error -y -i "$work/editor.png" -f rawvideo -pix_fmt rgb24 "$work/a.rgb"
ffmpeg -loglevel error -y -i "$work/flight.png" -f rawvideo -pix_fmt rgb24 "$work/f.rgb"
python3 - "$work" <<'PY' || fail "screenshots"
import json, sys
w = sys.argv[1]
a = open(w + '/a.rgb', 'rb').read()
f = open(w + '/f.rgb', 'rb').read()
px = lambda d, x, y: d[(y * 320 + x) * 3:(y * 320 + x) * 3 + 3]
# The editor's strip: its background (colour 20 of the game's palette)
# behind the labels on rows 180-199, where the title picture was.
strip = sum(1 for x in range(0, 320) if px(a, x, 199) == px(a, 0, 199))
assert strip > 300, "no editor strip at the bottom"
# The flight: the energy gauge full at columns 307-314, rows 22-132.
gauge = px(f, 310, 100)
assert all(px(f, 310, y) == gauge for y in range(22, 133)) and gauge != px(f, 310, 10), "no flight"
frames = [json.loads(l) for l in open(w + '/trace.jsonl') if '"frame"' in l]
steps = [b['viewx'] - a['viewx'] for a, b in zip(frames, frames[1:])]
print("flight: %d frames, view steps at the end %s" % (len(frames), sorted(set(steps[-20:]))))
assert len(frames) > 60 and set(steps[-20:]) == {2}, "the scroll speed is not 2"
PY
echo "ok: intro, OPTIONS, Scroll Speed 2 by D-pad, PLAY, a flight at speed 2, unplugged and plugged in, Back, QUIT, all by controller"
