#!/bin/bash
# sox, a second reader of voice files, reads the game's four effects from
# the library: each is 8-bit mono at 22,222 Hz, a tenth of a second to two
# seconds long, and loud (peaks normalised).
#   sox-reads-effects.sh ZUKTOOL LIBRARY
# Exit code 77 (skipped) without sox.
set -u
zuktool=$1
library=$2
command -v sox >/dev/null || { echo "skipped: no sox"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for name in expl1 expl2 shoot1 laser1; do
    "$zuktool" extract "$library" "$name.voc" -o "$work/$name.voc" || { status=1; continue; }
    info=$(sox --i "$work/$name.voc") || { echo "$name.voc: sox cannot read it"; status=1; continue; }
    rate=$(sox --i -r "$work/$name.voc")
    channels=$(sox --i -c "$work/$name.voc")
    bits=$(sox --i -b "$work/$name.voc")
    stat=$(sox "$work/$name.voc" -n stat 2>&1)
    seconds=$(echo "$stat" | awk '/Length \(seconds\)/ {print $3}')
    peak=$(echo "$stat" | awk '/Maximum amplitude/ {print $3}')
    echo "$name.voc: $rate Hz, $channels channel, $bits bits, $seconds s, peak $peak"
    [ "${rate%.*}" = 22222 ] && [ "$channels" = 1 ] && [ "$bits" = 8 ] || { echo "$name.voc: wrong form"; status=1; }
    awk -v s="$seconds" -v p="$peak" 'BEGIN { exit !(s >= 0.1 && s <= 2.0 && p >= 0.5) }' ||
        { echo "$name.voc: length or level out of range"; status=1; }
done
exit $status
