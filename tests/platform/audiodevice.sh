#!/bin/bash
# The output chosen in audio.device, in the window backend (SDL's dummy
# drivers, asked for by name; the dummy driver opens only its default
# output): one that is not there is said once, even when the device is
# lost and looked for again, and the default one plays; unset, nothing is
# said. Either way the mix keeps up with the ticks.
#   audiodevice.sh PATH/TO/presentprobe
set -u
probe=${1:?usage: audiodevice.sh PATH/TO/presentprobe}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
run() { # name: what the probe printed in $work/out, $work/err
    "$probe" keys 210 --lose-audio 1 --set "audio.device=$1" >"$work/out" 2>"$work/err" ||
        { echo "FAIL: the probe ended with $? (audio.device '$1')"; cat "$work/err"; exit 1; }
    samples=$(awk '/^at /{s = $7; t = $5} END {printf "%d", s / t}' "$work/out")
    [ "$samples" -ge 567 ] && [ "$samples" -le 693 ] ||
        { echo "FAIL: $samples samples a tick with audio.device '$1'"; cat "$work/err"; exit 1; }
}
run "Speakers that are not there"
said=$(grep -cF "audio.device: no output 'Speakers that are not there' here; the default one plays" "$work/err")
[ "$said" -eq 1 ] || { echo "FAIL: said $said times"; cat "$work/err"; exit 1; }
grep -q "no audio device" "$work/err" && { echo "FAIL: ran without sound"; cat "$work/err"; exit 1; }
echo "an output not there: said once, the default one plays ($samples samples a tick)"
run ""
grep -qF "audio.device:" "$work/err" && { echo "FAIL: unset, yet said"; cat "$work/err"; exit 1; }
echo "unset: the default one, nothing said ($samples samples a tick)"
