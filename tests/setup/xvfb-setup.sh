#!/bin/bash
# zuk-setup in a real window under Xvfb, worked by the keyboard as a
# player without a mouse does: F10, KEYS, Fire, then Z pressed; QUIT,
# Save and quit. The settings file keeps the comment written by hand and
# the keys it had, gains the binding, and holds nothing of the setup's own
# window. Then the game, started on that file, takes Z for Ctrl (fire).
# Then the CONTROLLER page with SDL's virtual controller: X pressed (lit on
# the page) and C typed bind X to C, and the game's flight gets C from X.
# Last the mouse: SOUND, its opl row clicked, QUIT, Save and quit clicked.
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
xvfbtest 1024x768x24 ffmpeg python3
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
    findwindow "$1" || fail "no window appeared"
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

# The controller page. The virtual controller's script counts from the
# start; the keys come after it, so X is pressed when the page shows.
cat >"$work/pad.txt" <<'PAD'
9000 button x 1
9800 button x 0
PAD
cp "$file" "$work/before.ini"
start=$(date +%s%N)
"$setup" --data "$data" --no-mouse --no-audio --config "$file" --pad-script "$work/pad.txt" \
    --shot "660:$work/padlit.png" --shot "560:$work/padpage.png" >"$work/out.txt" 2>&1 &
zukpid=$!
waitwindow "$zukpid"
press F10
for _ in 1 2 3 4 5; do press Right; done
press Down
press Return
since() { echo $((($(date +%s%N) - start) / 1000000)); }
[ "$(since)" -lt 8500 ] || fail "the page was not open before the controller's press ($(since) ms)"
while [ "$(since)" -lt 10300 ]; do sleep 0.1; done
xdotool keydown c; sleep 0.2; xdotool keyup c; sleep 0.5
press Escape
press F10
press Down
press Return
for _ in $(seq 100); do kill -0 "$zukpid" 2>/dev/null || break; sleep 0.1; done
wait "$zukpid"; code=$?; zukpid=
[ $code -eq 0 ] || fail "zuk-setup ended with $code"
grep -q "no virtual controller" "$work/out.txt" && fail "no virtual controller"
expected="$(cat "$work/before.ini")

[controller]
x = c"
[ "$(cat "$file")" = "$expected" ] || { diff <(echo "$expected") "$file"; fail "the file is not the old one with X bound"; }
# The page: X's row lit (the highlight colour behind its text) while it is
# held, not before.
for p in padpage padlit; do
    ffmpeg -loglevel error -y -i "$work/$p.png" -f rawvideo -pix_fmt rgb24 "$work/$p.rgb" ||
        fail "no picture of the page ($p)"
done
lit=$(python3 - "$work/padpage.rgb" "$work/padlit.rgb" <<'PY'
import sys
def row(path):  # X's row, the left column's third: its commonest colour and its share
    d = open(path, "rb").read()
    w = len(d) // 3 // 200
    px = [d[3 * (y * w + x):3 * (y * w + x) + 3] for y in range(58, 66) for x in range(31, 158)]
    c = max(set(px), key=px.count)
    return c.hex(), px.count(c) / len(px)
(a, _), (b, share) = row(sys.argv[1]), row(sys.argv[2])
print(a, b, "%.2f" % share)
sys.exit(0 if a == "000000" and b != a and share > 0.7 else 1)
PY
) || fail "X's row is not lit while X is held: $lit"
echo "the page: X's row before and while held (commonest colour, its share): $lit"
echo "zuk-setup: the controller's X bound to C, lit on the page while held"

# The game on that file: X in a flight reaches it as Z. The menus by the
# mouse as in the record test; X is pressed now and then throughout.
{ for t in $(seq 3000 500 15000); do echo "$t button x 1"; echo "$((t + 150)) button x 0"; done; } >"$work/pad.txt"
"$zuk" --data "$data" --no-audio --config "$file" --pad-script "$work/pad.txt" \
    --record "$work/rec.txt" >"$work/out.txt" 2>&1 &
zukpid=$!
waitwindow "$zukpid"
eval "$(xdotool getwindowgeometry --shell "$window")"
outw=$WIDTH; outh=$((WIDTH * 3 / 4))
[ $outh -gt $HEIGHT ] && { outh=$HEIGHT; outw=$((HEIGHT * 4 / 3)); }
at() { echo $((X + (WIDTH - outw) / 2 + ($1 * 2 + 1) * outw / 640)) \
            $((Y + (HEIGHT - outh) / 2 + ($2 * 2 + 1) * outh / 400)); }
press Escape
xdotool mousemove --sync $(at 36 3); sleep 0.4
xdotool mousemove --sync $(at 36 18); sleep 0.4
xdotool click 1
sleep 4
press Escape
python3 "$(dirname "$0")/../support/closewindow.py" "$window" || fail "cannot close the game's window"
for _ in $(seq 100); do kill -0 "$zukpid" 2>/dev/null || break; sleep 0.1; done
wait "$zukpid"; zukpid=
grep -q " down c$" "$work/rec.txt" || fail "X did not reach the flight as C: $(grep -v ' clock \| check ' "$work/rec.txt" | tail -20)"
echo "the game: X arrives as C in a flight"

# The mouse: SOUND opened on the bar, its opl row clicked (nuked steps on
# to woody), then QUIT and Save and quit, each clicked.
"$setup" --data "$data" --no-audio --config "$file" >"$work/out.txt" 2>&1 &
zukpid=$!
waitwindow "$zukpid"
eval "$(xdotool getwindowgeometry --shell "$window")"
outw=$WIDTH; outh=$((WIDTH * 3 / 4))
[ $outh -gt $HEIGHT ] && { outh=$HEIGHT; outw=$((HEIGHT * 4 / 3)); }
go() { xdotool mousemove --sync $(at "$1" "$2"); sleep 0.4; }
# A menu opens as the pointer comes onto its title; the item is clicked.
go 120 3; go 110 65; xdotool click 1; sleep 0.6
go 12 3; go 20 20; xdotool click 1; sleep 0.6
for _ in $(seq 100); do kill -0 "$zukpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$zukpid" 2>/dev/null && fail "zuk-setup did not end on Save and quit, clicked"
wait "$zukpid"; code=$?; zukpid=
[ $code -eq 0 ] || fail "zuk-setup ended with $code"
grep -q "^zuk-setup: saved " "$work/out.txt" || fail "zuk-setup did not say it saved"
grep -q "^opl = woody$" "$file" || fail "the click on opl did not step it on to woody"
echo "zuk-setup by mouse: SOUND, opl stepped to woody, saved"
