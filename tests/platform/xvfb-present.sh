#!/bin/bash
# How the window presents, measured under Xvfb:
# - the scaling filters at a size between whole multiples (the picture at
#   4:3 in 960 x 720, 3.6 output rows a picture row): the height of every
#   picture row on the screen. Nearest gives rows of 3 and 4; sharp must
#   give every row the same height within a quarter of a pixel.
# - the renderer chosen by itself: Xvfb offers no direct rendering, so its
#   OpenGL is Mesa's llvmpipe on the CPU, and the software renderer must be
#   taken without a GL renderer ever being made (the present log lists the
#   renderers made; no GL driver may be mapped into the process). The same
#   with OpenGL asked for by name shows that both checks can see one.
# - the pacing: the intervals between presents of a picture that changes
#   every frame, and the frames shown never or twice, for each pacing, from
#   the window's own present log (which says whether presents waited for a
#   refresh: Xvfb's Present extension holds swaps to a refresh of its own).
#   xvfb-present.sh PATH/TO/presentprobe      exit 77 (skipped) without Xvfb
set -u
probe=${1:?usage: xvfb-present.sh PATH/TO/presentprobe}

fail() {
    echo "FAIL: $*"
    cat "$work/err" 2>/dev/null
    exit 1
}

. "$(dirname "$0")/../support/xvfb.sh"
xvfbtest 1280x1024x24 ffmpeg python3

startprobe() {
    : >"$work/out"
    "$probe" "$@" --no-audio >"$work/out" 2>"$work/err" &
    probepid=$!
    for _ in $(seq 100); do grep -q '^ready$' "$work/out" 2>/dev/null && break; sleep 0.1; done
    grep -q '^ready$' "$work/out" || fail "the probe did not come up"
    grep -q 'running headless' "$work/err" && fail "the probe found no display"
}
endprobe() {
    for _ in $(seq 200); do kill -0 "$probepid" 2>/dev/null || break; sleep 0.1; done
    wait "$probepid"
    probepid=""
}

# ---- the filters: row heights
for filter in nearest sharp; do
    startprobe rows 100000 --scale "$filter"
    window=$(xdotool search --sync --name '^presentprobe$' | head -n1)
    xdotool windowsize --sync "$window" 960 720
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    ffmpeg -loglevel error -y -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 \
        -f rawvideo -pix_fmt gray "$work/screen.gray" || fail "screen grab failed"
    kill "$probepid"; wait "$probepid" 2>/dev/null; probepid=""
    python3 - "$work/screen.gray" "$X" "$Y" "$WIDTH" "$HEIGHT" "$filter" <<'PY' || fail "$filter rows uneven"
import sys
data = open(sys.argv[1], 'rb').read()
x0, y0, w, h, name = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
W = 1280
# The picture at 4:3 in the middle of the window.
ph = min(h, w * 3 // 4); top = y0 + (h - ph) // 2
col = x0 + w // 2
b = [data[(top + y) * W + col] / 255.0 for y in range(ph)]
per = ph / 200.0
# Each picture row's height: its share of light (white rows) or dark
# (black rows) over its band and half of each neighbour's, where a
# softened edge spills.
heights = []
for i in range(1, 199):
    lo, hi = int((i - 0.5) * per), int((i + 1.5) * per)
    light = sum(b[lo:hi])
    heights.append(light if i % 2 == 0 else (hi - lo) - light)
spread = max(heights) - min(heights)
print("%s: picture %d rows high, picture row heights %.2f..%.2f (spread %.2f, mean %.3f)"
      % (name, ph, min(heights), max(heights), spread, sum(heights) / len(heights)))
if name == "sharp" and spread > 0.25: sys.exit(1)
if name == 'nearest' and abs(spread - 1) > 0.05: sys.exit(1)  # rows of 3 and 4
PY
done

# ---- the renderer chosen without OpenGL
# made LOG: the renderers the probe made, from its present log.
made() {
    sed -n 's/^# renderers made: //p' "$1"
}
gldriver() { # the GL libraries mapped into the probe
    grep -oE '[^/ ]*(swrast_dri|libgallium|libGLX_mesa|libGL\.so)[^/ ]*$' "/proc/$probepid/maps" | sort -u | tr '\n' ' '
}
for asked in "" opengl; do
    unset SDL_RENDER_DRIVER
    [ -n "$asked" ] && export SDL_RENDER_DRIVER=$asked
    startprobe rows 100000 --present-log "$work/renderers"
    mapped=$(gldriver)
    kill "$probepid"; wait "$probepid" 2>/dev/null; probepid=""
    renderers=$(made "$work/renderers")
    echo "renderer ${asked:-chosen by itself}: made '$renderers'; GL libraries mapped: ${mapped:-none}"
    [ -n "$renderers" ] || fail "the present log names no renderer"
    if [ -z "$asked" ]; then
        [ "$renderers" = software ] || fail "a renderer other than the software one was made: $renderers"
        [ -z "$mapped" ] || fail "OpenGL was loaded: $mapped"
    else
        case " $renderers " in *" opengl "*) ;; *) fail "OpenGL asked for, but not made: $renderers" ;; esac
        [ -n "$mapped" ] || fail "OpenGL made, but no GL library seen mapped"
    fi
done
unset SDL_RENDER_DRIVER
# window.renderer: the one it names; one this SDL has not (Debian's has no
# opengles, the first version), as auto, and said.
for asked in opengl software opengles2 opengles; do
    startprobe rows 100000 --present-log "$work/renderers" --set "window.renderer=$asked"
    mapped=$(gldriver)
    kill "$probepid"; wait "$probepid" 2>/dev/null; probepid=""
    renderers=$(made "$work/renderers")
    echo "window.renderer=$asked: made '$renderers'; GL libraries mapped: ${mapped:-none}"
    case "$asked" in
    opengles)
        [ "$renderers" = opengles ] ||
            { [ "$renderers" = software ] || fail "opengles not there, and not as auto: $renderers"
              grep -q "window.renderer: no opengles renderer here; chosen as for auto" "$work/err" ||
                  fail "opengles not there, and nothing said"; } ;;
    *) [ "$renderers" = "$asked" ] || fail "$asked asked for, $renderers made" ;;
    esac
done

# ---- the pacing: intervals between presents
# A burst of load elsewhere on the machine can hold a few presents up; a
# pacing fails only when three measurements in a row break its promise.
measure() {
    python3 - "$work/log" "$pace" <<'PY'
import sys, statistics
lines = open(sys.argv[1]).read().splitlines()
note = ' '.join(l[2:] for l in lines if l.startswith('#'))
rows = [tuple(map(int, l.split())) for l in lines if l.strip() and not l.startswith('#')]
rows = rows[10:]  # the window settling
times = [t for t, f in rows]; shown = [f for t, f in rows]
iv = [(b - a) / 1000.0 for a, b in zip(times, times[1:])]
mean = statistics.mean(iv)
never = len(set(range(shown[0], shown[-1] + 1)) - set(shown))
frames = shown[-1] - shown[0] + 1
twice = sum(1 for v in iv if v > 1.5 * mean)
print("%-8s presents %d over %d frames: interval mean %.2f ms, sd %.2f, min %.2f, max %.2f;"
      " frames never shown %d (%.1f%%), shown twice %d (%s)"
      % (sys.argv[2], len(rows), frames, mean, statistics.pstdev(iv), min(iv), max(iv),
         never, 100.0 * never / frames, twice, note or "no vsync"))
# Each pacing's promise, loosely (a loaded machine makes some noise).
if sys.argv[2] == 'display' and (never > frames * 0.05 or twice > len(iv) * 0.1): sys.exit(1)
if sys.argv[2] == 'game' and twice > len(iv) * 0.1: sys.exit(1)
PY
}
for pace in game display novsync; do
    opts=(--pace "$pace")
    [ "$pace" = novsync ] && opts=(--no-vsync)
    for try in 1 2 3; do
        startprobe scroll 280 "${opts[@]}" --present-log "$work/log"
        endprobe
        measure && break
        [ $try -lt 3 ] || fail "$pace: presents uneven"
        echo "$pace: uneven this time (a busy moment?); measured again"
    done
done
echo "ok: filters and pacing measured"
