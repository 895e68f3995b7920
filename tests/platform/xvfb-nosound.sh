#!/bin/bash
# No sound card: the window says so in one line and runs on; nothing of
# ALSA's own notes (eight lines of "ALSA lib ..." while SDL looks for a
# device) reaches standard error. Skipped (77) where a device opens.
#   xvfb-nosound.sh PATH/TO/presentprobe
set -u
probe=${1:?usage: xvfb-nosound.sh PATH/TO/presentprobe}
. "$(dirname "$0")/../support/xvfb.sh"
xvfbtest 640x480x24
unset SDL_AUDIODRIVER
# No sound server of the tester's either.
export XDG_RUNTIME_DIR="$work" PULSE_SERVER=none
(cd "$work" && exec timeout 4 "$probe" keys 100000 >"$work/out" 2>"$work/err")
if ! grep -q "no audio device" "$work/err"; then
    echo "skipped: a sound device opened here"
    exit 77
fi
# The line timeout's stop makes (when it comes before the probe is done) aside.
grep -v "stopped by SIGTERM" "$work/err" >"$work/said"
cat "$work/said"
lines=$(grep -c . "$work/said")
[ "$lines" -eq 1 ] || { echo "FAIL: $lines lines on standard error, not one"; exit 1; }
grep -q "^ready" "$work/out" || { echo "FAIL: the probe did not run on"; exit 1; }
echo "ok: one line without a sound device"
