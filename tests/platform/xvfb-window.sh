#!/bin/bash
# The SDL backend in a real window: under Xvfb, starts the probe program,
# types keys and moves the pointer with xdotool (real X input events), and
# checks that the keys reach the vector-9 chain as PC set-1 bytes (E0
# before the grey arrows), that the mouse lands on the driver's 640 x 200
# range, that the window shows the picture at 4:3 (also letterboxed after
# a resize), that the pointer is drawn over the picture and not into it,
# and that F12 writes a screenshot.
#
#   xvfb-window.sh PATH/TO/windowprobe        exit 77 (skipped) without Xvfb
set -u
probe=${1:?usage: xvfb-window.sh PATH/TO/windowprobe}

fail() {
    echo "FAIL: $*"
    echo "--- probe output"; cat "$work/out" 2>/dev/null
    echo "--- probe errors"; cat "$work/err" 2>/dev/null
    exit 1
}

. "$(dirname "$0")/../support/xvfb.sh"
xvfbtest 1280x1024x24 ffmpeg python3

startprobe() {
    : >"$work/out"
    (cd "$work" && exec "$probe" --no-audio --set "screenshots.folder=$work" "$@" >"$work/out" 2>"$work/err") &
    probepid=$!
    for _ in $(seq 100); do grep -q '^ready$' "$work/out" 2>/dev/null && break; sleep 0.1; done
    grep -q '^ready$' "$work/out" || fail "the probe did not come up"
    grep -q 'running headless' "$work/err" && fail "the probe found no display"
    window=$(xdotool search --sync --name '^windowprobe$' | head -n1)
    [ -n "$window" ] || fail "no window"
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    sleep 0.3
}
endprobe() {
    for _ in $(seq 50); do kill -0 "$probepid" 2>/dev/null || break; sleep 0.1; done
    wait "$probepid"
    code=$?
    probepid=""
}
startprobe

# The picture at 4:3: the white frame's bounding box in a grab of the
# screen, then the pixel under the pointer's fill.
grab() {
    ffmpeg -loglevel error -y -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 \
        -f rawvideo -pix_fmt rgb24 "$work/screen.rgb" || fail "screen grab failed"
}
measure() {
    python3 - "$work/screen.rgb" "$@" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
W, H = 1280, 1024
def px(x, y):
    i = (y * W + x) * 3
    return tuple(data[i:i + 3])
what = sys.argv[2]
if what == 'frame':
    xs, ys = [], []
    for y in range(0, H, 1):
        row = data[y * W * 3:(y + 1) * W * 3]
        for x in range(W):
            if row[x * 3] == 255 and row[x * 3 + 1] == 255 and row[x * 3 + 2] == 255:
                xs.append(x); ys.append(y)
    if not xs:
        print('none'); sys.exit()
    print(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
else:
    print('%d,%d,%d' % px(int(sys.argv[3]), int(sys.argv[4])))
EOF
}
checkaspect() {
    grab
    read -r fx fy fw fh <<<"$(measure frame)"
    [ "$fx" != none ] || fail "no picture on the screen"
    python3 -c "import sys; w,h=$fw,$fh; sys.exit(0 if abs(w/h - 4/3) < 0.01 else 1)" \
        || fail "picture $fw x $fh is not 4:3"
    echo "picture at $fx,$fy size $fw x $fh"
}
checkaspect
x0=$fx; y0=$fy; w0=$fw; h0=$fh

# Keys: each sent alone, then the set-1 bytes and the DOS reads that came
# of it. The list holds every key the game, the menus and the text field
# use; Shift and the letter may be let go of in either order.
checkkeys() {
    python3 - "$work/out" "$@" <<'EOF' || fail "keys did not arrive as set-1 bytes"
import sys
lines = open(sys.argv[1]).read().split('\n')
scans = [l[5:] for l in lines if l.startswith('scan ')]
keys = [l[4:] for l in lines if l.startswith('key ')]
want_scans, want_keys = sys.argv[2].split(), sys.argv[3].split()
ok = scans[:-2] == want_scans[:-2] and sorted(scans[-2:]) == sorted(want_scans[-2:]) \
    and keys == want_keys
if not ok:
    print('scans', scans, '\nwanted', want_scans)
    print('keys', keys, '\nwanted', want_keys)
sys.exit(0 if ok else 1)
EOF
}
xdotool key --delay 50 a Up KP_Up Down Left Right Home End Insert Delete BackSpace Escape \
    Return KP_Enter space Tab F1 F10 Control_L Alt_L minus KP_Add KP_Subtract 0 9 p \
    shift+b
sleep 0.8
checkkeys "1E 9E  E0 48 E0 C8  48 C8  E0 50 E0 D0  E0 4B E0 CB  E0 4D E0 CD  E0 47 E0 C7 \
           E0 4F E0 CF  E0 52 E0 D2  E0 53 E0 D3  0E 8E  01 81  1C 9C  E0 1C E0 9C  39 B9 \
           0F 8F  3B BB  44 C4  1D 9D  38 B8  0C 8C  4E CE  4A CA  0B 8B \
           0A 8A  19 99  2A 30 B0 AA" \
          "97  0 72  0 72  0 80  0 75  0 77  0 71  0 79  0 82  0 83  8  27  13  13  32  9 \
           0 59  0 68  45  43  45  48  57  112  66"

# The mouse: a quarter of the way in is the driver's (160, 50), the
# middle of the picture is (320, 100).
xdotool mousemove --sync $((x0 + w0 / 4)) $((y0 + h0 / 4))
sleep 0.3
grep -q '^pointer 160 50 0$' "$work/out" || fail "pointer not at 160 50"
xdotool mousemove --sync $((x0 + w0 / 2)) $((y0 + h0 / 2))
xdotool mousedown 1
sleep 0.3
xdotool mouseup 1
sleep 0.3
grep -q '^pointer 320 100 1$' "$work/out" || fail "no left button at 320 100"
[ "$(grep '^pointer' "$work/out" | tail -n1)" = "pointer 320 100 0" ] || fail "the button was not let go"
# The arrow's fill: a few picture pixels below and right of its tip.
grab
under=$(measure at $((x0 + w0 / 2 + 2 * w0 / 320)) $((y0 + h0 / 2 + 6 * h0 / 200)))
[ "$under" = "255,255,255" ] || fail "no pointer drawn over the picture (found $under)"

# F12: a screenshot of the picture itself, without the pointer.
xdotool key F12
sleep 0.5
shot="$work/zuk-shot-0001.png"
[ -f "$shot" ] || fail "F12 wrote no screenshot"
ffmpeg -loglevel error -y -i "$shot" -f rawvideo -pix_fmt rgb24 "$work/shot.rgb" || fail "bad PNG"
# At 4:3 as the window shows it: 640 x 480, each pixel 2 wide, rows 2 or 3
# tall; picture pixel (x, y) is at (2x, (480y + 240) / 200).
python3 - "$work/shot.rgb" <<'EOF' || fail "the screenshot is not the picture at 4:3"
import sys
d = open(sys.argv[1], 'rb').read()
assert len(d) == 640 * 480 * 3, len(d)
px = lambda x, y: tuple(d[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3])
at = lambda x, y: px(2 * x + 1, (480 * y + 240) // 200)
assert px(0, 0) == (255, 255, 255) and px(639, 479) == (255, 255, 255)
assert at(30, 30) == (170, 0, 0)
assert at(162, 106) == (0, 0, 170), at(162, 106)  # under the pointer: still the picture
# Rows keep their order and number: the red square's 40 rows, 96 tall.
reds = sum(1 for y in range(480) if px(2 * 40, y) == (170, 0, 0))
assert reds == 96, reds
EOF

# Letterboxing: a wide window keeps the picture at 4:3 in its middle.
xdotool windowsize --sync "$window" 1000 500
sleep 0.5
checkaspect
[ "$fh" -ge 495 ] && [ "$fh" -le 500 ] || fail "letterboxed picture is $fh tall, not the window's 500"

xdotool key q
endprobe
[ "$code" -eq 0 ] || fail "exit code $code after q"

# A recorded session replays in the headless backend; a quit request
# (closing the window) ends the program at once with code 0.
startprobe --record "$work/session.txt"
xdotool key --delay 80 x Left Return
sleep 0.4
grep -v '^scan' "$work/out" >"$work/live.txt"
python3 "$(dirname "$0")/../support/closewindow.py" "$window" || fail "cannot close the window"
endprobe
[ "$code" -eq 0 ] || fail "exit code $code after a quit request"
grep -q 'down left' "$work/session.txt" || fail "nothing recorded: $(cat "$work/session.txt")"
"$probe" --headless --no-audio --input "$work/session.txt" 2>/dev/null | grep -v '^scan' \
    >"$work/replay.txt"
diff "$work/live.txt" "$work/replay.txt" >/dev/null \
    || fail "the replay differs: $(diff "$work/live.txt" "$work/replay.txt")"
echo "ok: keys, mouse, pointer, 4:3 picture, letterboxing, F12, quit and --record in a real window"
