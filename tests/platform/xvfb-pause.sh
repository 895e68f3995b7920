#!/bin/bash
# The Pause key in a real window under Xvfb: the probe scrolls a picture
# and reports its frame, its display tick and the audio samples mixed (the
# dummy audio driver pulls them in real time). Paused for three seconds of
# real time, nothing may advance; the window shows the pause mark over the
# picture (a screenshot with F12 after the pause has no mark: it is drawn
# over the picture, not into it); the key that ends the pause is read by
# nobody, the next one is.
#   xvfb-pause.sh PATH/TO/presentprobe      exit 77 (skipped) without Xvfb
set -u
probe=${1:?usage: xvfb-pause.sh PATH/TO/presentprobe}
fail() {
    echo "FAIL: $*"
    echo "--- probe output"; tail -n 20 "$work/out" 2>/dev/null
    echo "--- probe errors"; cat "$work/err" 2>/dev/null
    exit 1
}
. "$(dirname "$0")/../support/xvfb.sh"
xvfbtest 1280x1024x24 ffmpeg python3

# F12's picture square (320 x 200, as in video memory), as read below.
(cd "$work" && exec "$probe" keys 100000 --set "screenshots.folder=$work" --set screenshots.aspect=square \
    >"$work/out" 2>"$work/err") &
probepid=$!
for _ in $(seq 100); do grep -q '^ready$' "$work/out" 2>/dev/null && break; sleep 0.1; done
grep -q '^ready$' "$work/out" || fail "the probe did not come up"
window=$(xdotool search --sync --name '^presentprobe$' | head -n1)
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1
last() { grep '^at ' "$work/out" | tail -n1; }
[ -n "$(last)" ] || fail "no progress reported"

xdotool key Pause
sleep 0.5
before=$(last)
sleep 3
after=$(last)
[ "$before" = "$after" ] || fail "the machine moved on while paused: '$before' then '$after'"
read -r _ _ frame _ tick _ samples <<<"$after"
echo "paused at frame $frame, tick $tick, $samples samples; 3 s later the same"

# The mark: two white bars in a dark square at the picture's top right.
ffmpeg -loglevel error -y -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 "$work/screen.rgb" || fail "screen grab failed"
python3 - "$work/screen.rgb" "$X" "$Y" "$WIDTH" "$HEIGHT" <<'PY' || fail "no pause mark"
import sys
d = open(sys.argv[1], 'rb').read()
x0, y0, w, h = map(int, sys.argv[2:6])
ph = min(h, w * 3 // 4); pw = ph * 4 // 3
px0 = x0 + (w - pw) // 2; py0 = y0 + (h - ph) // 2
size = max(12, ph // 10)
bx, by = px0 + pw - size - size // 3, py0 + size // 3
def px(x, y):
    i = (y * 1280 + x) * 3
    return tuple(d[i:i + 3])
bar = px(bx + size // 5 + size // 10, by + size // 2)
gap = px(bx + size // 2, by + size // 2)
print("pause mark: bar", bar, "between the bars", gap)
sys.exit(0 if bar == (255, 255, 255) and max(gap) < 128 else 1)
PY

xdotool key a
sleep 0.5
resumed=$(last)
[ "$resumed" != "$after" ] || fail "the key did not end the pause"
read -r _ _ _ _ tick2 _ _ <<<"$resumed"
# Half a second after the pause, not three and a half: the clock stood still.
[ $((tick2 - tick)) -lt 70 ] || fail "the clock ran on through the pause: tick $tick, then $tick2"
xdotool key b
sleep 0.5
keys=$(grep '^key ' "$work/out" | tr '\n' ' ')
[ "$keys" = "key 98 " ] || fail "keys read: '$keys' (the key that ended the pause must not be read)"
xdotool key F12
sleep 0.5
ffmpeg -loglevel error -y -i "$work/zuk-shot-0001.png" -f rawvideo -pix_fmt rgb24 "$work/shot.rgb"
python3 - "$work/shot.rgb" <<'PY' || fail "the screenshot carries the mark"
import sys
d = open(sys.argv[1], 'rb').read()
# The scrolled picture is blue with one white bar; no white near the top
# right corner where the mark was, unless the bar is there.
whites = sum(1 for y in range(8, 20) for x in range(290, 312)
             if d[(y * 320 + x) * 3:(y * 320 + x) * 3 + 3] == b'\xff\xff\xff')
bar = sum(1 for x in range(290, 312) if d[(30 * 320 + x) * 3:(30 * 320 + x) * 3 + 3] == b'\xff\xff\xff')
sys.exit(0 if whites == bar * 12 else 1)
PY
echo "ok: paused for 3 s with nothing moving, the mark over the picture, the ending key read by nobody"
