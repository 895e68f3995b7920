#!/bin/sh
# zuktool works on the formats alone: it must link neither SDL (ldd lists
# no libSDL2) nor the machine (it holds none of zukmachine's functions).
#   zuktool-links.sh ZUKTOOL LIBZUKMACHINE.a
set -u
tool=$1
machine=$2
status=0
if ldd "$tool" | grep -i 'libSDL2'; then
    echo "zuktool links SDL"
    status=1
fi
# Strong definitions of the machine's library that turn up in the tool.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
nm -g --defined-only "$machine" 2>/dev/null | awk '$2 ~ /^[TDBR]$/ {print $3}' | sort -u >"$work/machine"
nm -g --defined-only "$tool" | awk '$2 ~ /^[TDBR]$/ {print $3}' | sort -u >"$work/tool"
shared=$(comm -12 "$work/machine" "$work/tool")
if [ -n "$shared" ]; then
    echo "zuktool holds the machine's code:"
    echo "$shared" | head -20
    status=1
fi
[ $status -eq 0 ] && echo "zuktool: no SDL, no machine"
exit $status
