#!/bin/bash
# A session recorded in a real window under Xvfb, with every fifth frame
# held up 40 ms (--stall, so that the window drops frames as a busy desktop
# makes it), replays headless to the same trace and the same last picture:
# the seed and the options come from the recording, the input comes at the
# program's own steps. A recording whose seed is changed replays otherwise,
# and the replay says where it left the recording.
#   xvfb-record.sh ZUK DATADIR        exit 77 (skipped) without Xvfb
set -u
zuk=$1
data=$2
[ -x "$zuk" ] && [ -f "$data/star.zuk" ] && [ -f "$data/quorva.fli" ] ||
    { echo "skipped: no game data in $data"; exit 77; }
fail() {
    echo "FAIL: $*"
    cat "$work/out.txt" 2>/dev/null
    exit 1
}
. "$(dirname "$0")/../support/xvfb.sh"
xvfbtest 1024x768x24 ffmpeg python3

"$zuk" --data "$data" --no-audio --stall 5:40 --record "$work/rec.txt" \
    --trace "$work/window.jsonl" --shot "end:$work/window.png" >"$work/out.txt" 2>&1 &
zukpid=$!
findwindow "$zukpid" || fail "no window appeared"
eval "$(xdotool getwindowgeometry --shell "$window")"
outw=$WIDTH; outh=$((WIDTH * 3 / 4))
[ $outh -gt $HEIGHT ] && { outh=$HEIGHT; outw=$((HEIGHT * 4 / 3)); }
at() { echo $((X + (WIDTH - outw) / 2 + ($1 * 2 + 1) * outw / 640)) \
            $((Y + (HEIGHT - outh) / 2 + ($2 * 2 + 1) * outh / 400)); }
hold() { xdotool keydown "$@"; sleep "$secs"; xdotool keyup "$@"; }

xdotool mousemove --sync $(at 160 150)
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 2
xdotool key Escape
sleep 1
xdotool mousemove --sync $(at 36 3); sleep 0.4
xdotool mousemove --sync $(at 36 18); sleep 0.4
xdotool click 1
sleep 0.5
secs=1.5 hold Right Control_L
secs=0.6 hold Up Alt_L
secs=1 hold Down Control_L
secs=0.3 hold Escape
sleep 0.5
xdotool mousemove --sync $(at 100 100)
sleep 0.3
python3 "$(dirname "$0")/../support/closewindow.py" "$window" || fail "cannot close the window"
for _ in $(seq 100); do kill -0 "$zukpid" 2>/dev/null || break; sleep 0.1; done
wait "$zukpid"; code=$?; zukpid=
[ $code -eq 0 ] || fail "the window's run ended with $code"
frames=$(grep -c '"frame"' "$work/window.jsonl")
clocks=$(grep -c ' clock ' "$work/rec.txt")
echo "recorded: $frames play frames, $clocks clock lines (late frames and polls)"
[ "$frames" -gt 100 ] || fail "only $frames play frames"

"$zuk" --headless --data "$data" --input "$work/rec.txt" --trace "$work/replay.jsonl" \
    --shot "end:$work/replay.png" >"$work/replay.out" 2>&1
code=$?
[ $code -eq 0 ] || fail "the replay ended with $code: $(cat "$work/replay.out")"
grep -q "left the recording" "$work/replay.out" && fail "the replay diverged: $(cat "$work/replay.out")"
cmp -s "$work/window.jsonl" "$work/replay.jsonl" ||
    fail "the traces differ: $(diff "$work/window.jsonl" "$work/replay.jsonl" | head -5)"
for p in window replay; do
    ffmpeg -loglevel error -y -i "$work/$p.png" -f rawvideo -pix_fmt rgb24 "$work/$p.rgb" ||
        fail "no last picture from the $p"
done
cmp -s "$work/window.rgb" "$work/replay.rgb" || fail "the last pictures differ"
echo "replayed: the same $frames frames and the same last picture"

# Another seed: the turrets fire otherwise, and the replay says where.
sed 's/^option --seed .*/option --seed 12345/' "$work/rec.txt" >"$work/other.txt"
"$zuk" --headless --data "$data" --input "$work/other.txt" >"$work/other.out" 2>&1
grep -q "left the recording: at step [0-9]* (line [0-9]* of" "$work/other.out" ||
    fail "a replay with another seed did not say where it left: $(cat "$work/other.out")"
echo "another seed: $(grep -o 'at step.*tick [0-9]*)' "$work/other.out")"
# A key press lost from the recording: the flight goes otherwise from there.
awk '!done && / down right$/ { done = 1; next } { print }' "$work/rec.txt" >"$work/lost.txt"
"$zuk" --headless --data "$data" --input "$work/lost.txt" >"$work/lost.out" 2>&1
grep -q "left the recording: at step" "$work/lost.out" ||
    fail "a replay without a key press did not say where it left: $(cat "$work/lost.out")"
echo "a key press lost: $(grep -o 'at step.*tick [0-9]*)' "$work/lost.out")"
