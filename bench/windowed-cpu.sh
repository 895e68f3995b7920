#!/bin/bash
# A paced windowed flight's cost beside Chocolate Doom's: the game in a real
# SDL window under Xvfb, flying the committed winning route at 70 frames a
# second, and Chocolate Doom (Debian's chocolate-doom with freedoom) playing
# its demos in a window of the same size in the same server, each one's CPU
# time (all its threads, from /proc) over SECONDS as a share of one core,
# and zuk's share as a ratio of Doom's. Both draw through SDL's software
# renderer into an image sent to the X server as it is (no OpenGL: under
# Xvfb that would be Mesa's rasterizer on the CPU). Without sound (--no-audio
# and -nosound) and with it (the Sound Blaster and its FM music chosen in
# the SOUND menu; Doom's effects and its OPL music), through SDL's dummy
# audio device, which pulls in real time; and the game's sound once more on
# the cheapest FM emulator (audio.opl=mame); at 640 x 480 and 1920 x 1200.
#
# The machine is shared: the runs of a round go one after the other
# (zuk, Doom, zuk, Doom, ...) and there are ROUNDS rounds, so that a change
# of load falls on both sides of a ratio; each ratio is given as the min,
# median and max of its rounds. Each round also starts the game with the
# renderer it chooses by itself and measures its first picture (from the
# exec to the first present in its present log) and its peak resident
# memory (VmHWM) after its flight.
#
# Nothing can hang it: every program is stopped with SIGTERM after its time
# and SIGKILL two seconds later, and the whole script ends itself after
# an hour.
#   windowed-cpu.sh BINDIR [SECONDS [ROUNDS]]
# Exit code 77 (skipped) without Xvfb or the game's data. Without Chocolate
# Doom (scripts/install-deps bench) zuk's shares alone are printed.
set -u
bindir=$(cd "$1" && pwd)
seconds=${2:-15}
rounds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
route="$here/../tests/assets/winning.txt"
command -v Xvfb >/dev/null || { echo "windowed flight: skipped, no Xvfb"; exit 77; }
command -v xdotool >/dev/null || { echo "windowed flight: skipped, no xdotool"; exit 77; }
[ -x "$bindir/zuk" ] && [ -f "$bindir/star.zuk" ] && [ -f "$route" ] ||
    { echo "windowed flight: skipped, no game, game data or route"; exit 77; }
doom=/usr/games/chocolate-doom
wad=/usr/share/games/doom/freedoom1.wad
[ -x "$doom" ] && [ -f "$wad" ] || doom=

work=$(mktemp -d)
xvfbpid=
runpid=
# stop PID: SIGTERM, then SIGKILL if it is still there two seconds later.
stop() {
    local pid=$1 i
    kill "$pid" 2>/dev/null
    for i in $(seq 20); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
cleanup() {
    [ -n "$runpid" ] && stop "$runpid"
    [ -n "$watchdog" ] && kill "$watchdog" 2>/dev/null
    [ -n "$xvfbpid" ] && stop "$xvfbpid"
    rm -rf "$work"
}
watchdog=
firstlog=
trap cleanup EXIT
trap 'exit 1' INT TERM
# The watchdog: a run that somehow never returns ends the script. Its
# sleep is its own child, ended with it, and holds none of our outputs.
(
    trap 'kill $sleeper 2>/dev/null; exit 0' TERM
    sleep 3600 &
    sleeper=$!
    wait $sleeper && kill -TERM $$ 2>/dev/null
) >/dev/null 2>&1 </dev/null &
watchdog=$!
. "$here/../tests/support/xvfb.sh"
startxvfb 2048x1280x24 || { echo "windowed flight: skipped, Xvfb did not start"; exit 77; }

# The route as it is, and with the Sound Blaster chosen after the intro.
cp "$route" "$work/plain.txt"
awk '{ print } /^@450 / { print "@460 press f10\n@465 press right\n@470 press right\n@475 press right\n@480 press down\n@490 press enter" }' \
    "$route" >"$work/sb.txt"
# Doom's settings go to a home of its own: nothing of the user's is read or
# written. Its screen is filled (no letterbox) as zuk's 4:3 fills 640 x 480.
mkdir -p "$work/home"

ticks() { # utime + stime of a process, in clock ticks
    awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null
}
hz=$(getconf CLK_TCK)

# The first picture: the exec's time and the first present's, both on the
# monotonic clock, the present seen by polling the present log every
# millisecond; prints milliseconds. Runs beside the program as it starts.
firstpicture() {
    python3 - "$work/started" "$work/present.txt" <<'PY' 2>/dev/null
import os, sys, time
for _ in range(2000):
    if os.path.exists(sys.argv[1]):
        break
    time.sleep(0.001)
started = float(open(sys.argv[1]).read())
deadline = time.monotonic() + 20
while time.monotonic() < deadline:
    try:
        with open(sys.argv[2]) as f:
            if any(line[:1].isdigit() for line in f):
                print(round((time.monotonic() - started) * 1000, 1))
                sys.exit(0)
    except OSError:
        pass
    time.sleep(0.001)
PY
}

# run LABEL WARMUP COMMAND...: runs it, measures SECONDS of it after WARMUP
# seconds, stops it; sets share (% of a core) and peak (VmHWM in kB).
share=
peak=
run() {
    local label=$1 warmup=$2
    shift 2
    # The exec's moment on the monotonic clock, for the first picture.
    python3 -c 'import os, sys, time
open(sys.argv[1], "w").write(repr(time.monotonic()))
os.execvp(sys.argv[2], sys.argv[2:])' "$work/started" "$@" >"$work/out.txt" 2>&1 &
    runpid=$!
    sleep "$warmup"
    local t0 t1
    t0=$(ticks $runpid)
    sleep "$seconds"
    t1=$(ticks $runpid)
    peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$runpid/status" 2>/dev/null)
    stop $runpid
    runpid=
    share=
    if [ -z "$t0" ] || [ -z "$t1" ]; then
        echo "  $label: it did not run" >&2
        sed 's/^/    /' "$work/out.txt" | tail -n 20 >&2
        return 1
    fi
    share=$(awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", (b - a) * 100 / hz / s }')
}

# zuk RENDERER SCRIPT W H [OPTIONS]: a flight; RENDERER software, or empty
# for the game's own choice.
zuk() {
    local renderer=$1 script=$2 w=$3 h=$4
    shift 4
    unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
    [ "$renderer" = software ] && export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
    rm -f "$work/trace.txt"
    # The play starts at tick 551, about 8 s in; the flight lasts over a minute.
    # No window manager gives the window the focus: it must not pause for that.
    SDL_AUDIODRIVER=dummy run "zuk ${w}x$h" 10 "$bindir/zuk" --data "$bindir" --config "$work/settings.ini" \
        --no-mouse --no-focus-pause --seed 1 --input "$script" --trace "$work/trace.txt" \
        ${firstlog:+--present-log "$work/present.txt"} --set "window.width=$w" --set "window.height=$h" "$@" || return 1
    local frames
    frames=$(grep -c '"frame"' "$work/trace.txt" 2>/dev/null)
    if [ "${frames:-0}" -lt $((seconds * 60)) ]; then
        echo "  zuk ${w}x$h: no flight to measure (${frames:-0} frames played)" >&2
        share=
        return 1
    fi
}

# doom W H [OPTIONS]: its demos, in the same software renderer.
doomrun() {
    local w=$1 h=$2
    shift 2
    HOME="$work/home" SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy \
        run "Doom ${w}x$h" 3 "$doom" -iwad "$wad" -window -width "$w" -height "$h" "$@"
}

# The figures of every round, one line each: NAME VALUE.
results="$work/results.txt"
: >"$results"
note() { echo "$1 $2" >>"$results"; }

for round in $(seq "$rounds"); do
    echo "windowed flight: round $round of $rounds (load $(cut -d' ' -f1-3 /proc/loadavg))"
    for size in 640x480 1920x1200; do
        w=${size%x*}
        h=${size#*x}
        zq= zs= ds=
        zuk software "$work/plain.txt" "$w" "$h" --no-audio && zq=$share && note "zuk-quiet-$size" "$zq"
        if [ -n "$doom" ] && doomrun "$w" "$h" -nosound; then
            note "doom-quiet-$size" "$share"
            [ -n "$zq" ] && note "ratio-quiet-$size" "$(awk -v a="$zq" -v b="$share" 'BEGIN { printf "%.3f", a / b }')"
        fi
        zs=
        zuk software "$work/sb.txt" "$w" "$h" && zs=$share && note "zuk-sound-$size" "$zs"
        if [ -n "$doom" ] && doomrun "$w" "$h"; then
            ds=$share
            note "doom-sound-$size" "$ds"
            [ -n "$zs" ] && note "ratio-sound-$size" "$(awk -v a="$zs" -v b="$ds" 'BEGIN { printf "%.3f", a / b }')"
        fi
        # The same with the cheapest FM emulator the settings offer.
        if zuk software "$work/sb.txt" "$w" "$h" --set audio.opl=mame; then
            note "zuk-sound-mame-$size" "$share"
            [ -n "$doom" ] && [ -n "$ds" ] &&
                note "ratio-sound-mame-$size" "$(awk -v a="$share" -v b="$ds" 'BEGIN { printf "%.3f", a / b }')"
        fi
        ds=
        zq=
    done
    # The game's own choice of renderer: its first picture and its memory.
    rm -f "$work/started" "$work/present.txt"
    firstpicture >"$work/first.txt" &
    fp=$!
    firstlog=1
    if zuk "" "$work/sb.txt" 640 480; then
        note "zuk-auto-sound-640x480" "$share"
        [ -n "$peak" ] && note "auto-peak-MB" "$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')"
    fi
    firstlog=
    wait $fp 2>/dev/null
    [ -s "$work/first.txt" ] && note "auto-first-picture-ms" "$(cat "$work/first.txt")"
done

echo "windowed flight: $rounds interleaved rounds of $seconds s; shares in % of a core, ratios zuk / Doom"
printf '  %-36s %8s %8s %8s\n' figure min median max
for name in ratio-quiet-640x480 ratio-quiet-1920x1200 ratio-sound-640x480 ratio-sound-1920x1200 \
    ratio-sound-mame-640x480 ratio-sound-mame-1920x1200 zuk-sound-mame-640x480 zuk-sound-mame-1920x1200 \
    zuk-quiet-640x480 doom-quiet-640x480 zuk-sound-640x480 doom-sound-640x480 \
    zuk-quiet-1920x1200 doom-quiet-1920x1200 zuk-sound-1920x1200 doom-sound-1920x1200 \
    zuk-auto-sound-640x480 auto-first-picture-ms auto-peak-MB; do
    awk -v n="$name" '$1 == n { print $2 }' "$results" | sort -g | awk -v n="$name" '
        { v[NR] = $1 }
        END {
            if (NR == 0) { printf "  %-36s %8s\n", n, "(none)"; exit }
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "  %-36s %8.3g %8.3g %8.3g\n", n, v[1], m, v[NR]
        }'
done
[ -n "$doom" ] || echo "windowed flight: no Chocolate Doom to compare with (scripts/install-deps bench)"
