#!/bin/bash
# The audio device lost and found again, in the window backend (SDL's dummy
# video and audio drivers, asked for by name): every second the device
# counts as lost (--lose-audio 1), is closed and the default one opened
# again. The probe must run on at its pace, and the mix must have gone on
# with machine time throughout: samples keep up with the ticks.
#   audioloss.sh PATH/TO/presentprobe
set -u
probe=${1:?usage: audioloss.sh PATH/TO/presentprobe}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$probe" keys 280 --lose-audio 1 \
    >"$work/out" 2>"$work/err" || { echo "FAIL: the probe ended with $?"; cat "$work/err"; exit 1; }
grep -q "audio device is gone" "$work/err" || { echo "FAIL: no loss"; cat "$work/err"; exit 1; }
reopened=$(grep -c "default device again" "$work/err")
[ "$reopened" -ge 2 ] || { echo "FAIL: reopened $reopened times"; cat "$work/err"; exit 1; }
python3 - "$work/out" "$reopened" <<'PY'
import sys
rows = [l.split() for l in open(sys.argv[1]) if l.startswith('at ')]
pts = [(int(r[2]), int(r[4]), int(r[6])) for r in rows]
# Seven frames between reports: more than three times that in ticks is a
# stall.
gaps = [b[1] - a[1] for a, b in zip(pts, pts[1:])]
f, t, s = pts[-1]
print("device lost and reopened %s times: %d frames in %d ticks, %d samples (%.0f a tick),"
      " the longest gap %d ticks" % (sys.argv[2], f, t, s, s / t, max(gaps)))
ok = max(gaps) <= 21 and 0.9 * 630 <= s / t <= 1.1 * 630
sys.exit(0 if ok else 1)
PY
