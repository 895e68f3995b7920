#!/bin/sh
# zuktool works on the formats, and plays songs (cmf to-wav) on the
# machine's headless backend through the toolkit's FM driver: it must link
# no SDL (ldd lists no libSDL2), hold none of the window backend's code,
# and of the toolkit only the FM driver's two units.
#   zuktool-links.sh ZUKTOOL LIBZUKSDL.a LIBZUKKIT.a
set -u
export LC_ALL=C
tool=$1
sdl=$2
kit=$3
status=0
if ldd "$tool" | grep -i 'libSDL2'; then
    echo "zuktool links SDL"
    status=1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
strong() { nm -g --defined-only "$@" 2>/dev/null | awk '$2 ~ /^[TDBR]$/ {print $3}' | sort -u; }
strong "$tool" >"$work/tool"
strong "$sdl" >"$work/sdl"
shared=$(comm -12 "$work/sdl" "$work/tool")
if [ -n "$shared" ]; then
    echo "zuktool holds the window backend's code:"
    echo "$shared" | head -20
    status=1
fi
# The toolkit's units whose strong symbols turn up in the tool.
units=$(nm -A -g --defined-only "$kit" 2>/dev/null | awk '$2 ~ /^[TDBR]$/ {split($1, p, ":"); print p[2], $3}' |
    sort -k2 | join -1 2 -2 1 - "$work/tool" | awk '{print $2}' | sort -u | tr '\n' ' ')
case "$units" in
"" | "cmfplayer.cpp.o fmdriver.cpp.o " | "fmdriver.cpp.o " | "cmfplayer.cpp.o ") ;;
*)
    echo "zuktool holds toolkit units beyond the FM driver: $units"
    status=1
    ;;
esac
[ $status -eq 0 ] && echo "zuktool: no SDL, no window backend, of the toolkit only the FM driver ($units)"
exit $status
