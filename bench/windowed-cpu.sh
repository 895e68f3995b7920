#!/bin/bash
# A paced windowed flight's cost: the game in a real SDL window under Xvfb,
# flying the committed winning route at 70 frames a second, its CPU time
# (all its threads, from /proc) over 25 s of flight as a share of one core.
# The SDL software renderer without a sound card and with the Sound
# Blaster and its FM music (the SOUND menu's item chosen before the play,
# audio through SDL's dummy device, which pulls in real time); the same two
# with OpenGL, which under Xvfb is Mesa's llvmpipe rasterizer on the CPU;
# and the renderer the game chooses by itself. The machine's load is printed
# beside every figure: the share is of a core shared with whatever else runs.
#   windowed-cpu.sh BINDIR [SECONDS]
# Exit code 77 (skipped) without Xvfb or the game's data.
set -u
bindir=$(cd "$1" && pwd)
seconds=${2:-25}
here=$(cd "$(dirname "$0")" && pwd)
route="$here/../tests/assets/winning.txt"
command -v Xvfb >/dev/null || { echo "windowed flight: skipped, no Xvfb"; exit 77; }
[ -x "$bindir/zuk" ] && [ -f "$bindir/star.zuk" ] && [ -f "$route" ] ||
    { echo "windowed flight: skipped, no game, game data or route"; exit 77; }

work=$(mktemp -d)
xvfbpid=
zukpid=
cleanup() {
    [ -n "$zukpid" ] && kill "$zukpid" 2>/dev/null
    [ -n "$xvfbpid" ] && kill "$xvfbpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
. "$here/../tests/support/xvfb.sh"
startxvfb 1024x768x24 || { echo "windowed flight: skipped, Xvfb did not start"; exit 77; }

# The route as it is, and with the Sound Blaster chosen after the intro.
cp "$route" "$work/plain.txt"
awk '{ print } /^@450 / { print "@460 press f10\n@465 press right\n@470 press right\n@475 press right\n@480 press down\n@490 press enter" }' \
    "$route" >"$work/sb.txt"

ticks() { # utime + stime of a process, in clock ticks
    awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null
}
hz=$(getconf CLK_TCK)

# fly LABEL RENDERER SCRIPT [OPTIONS]: prints the share of a core.
fly() {
    local label=$1 renderer=$2 script=$3
    shift 3
    # SDL's software renderer draws into the window's surface, which SDL
    # itself would otherwise put on the screen through OpenGL: told not to,
    # it goes to the X server as an image, all on the CPU. No renderer
    # named: the game chooses.
    unset SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
    case $renderer in
    software) export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 ;;
    ?*) export SDL_RENDER_DRIVER=$renderer ;;
    esac
    SDL_AUDIODRIVER=dummy "$bindir/zuk" --data "$bindir" --no-mouse --seed 1 --input "$script" \
        --trace "$work/trace.txt" "$@" \
        >"$work/out.txt" 2>&1 &
    zukpid=$!
    # The play starts at tick 551, about 8 s in; the flight lasts over a minute.
    sleep 10
    local t0 t1 load
    t0=$(ticks $zukpid)
    sleep "$seconds"
    t1=$(ticks $zukpid)
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    local frames
    frames=$(grep -c '"frame"' "$work/trace.txt" 2>/dev/null)
    kill $zukpid 2>/dev/null
    wait $zukpid 2>/dev/null
    zukpid=
    if [ -z "$t0" ] || [ -z "$t1" ] || [ "${frames:-0}" -lt $((seconds * 60)) ]; then
        echo "windowed flight, $label: no flight to measure (${frames:-0} frames played)"
        sed 's/^/  /' "$work/out.txt"
        return
    fi
    awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$seconds" -v l="$label" -v load="$load" \
        'BEGIN { printf "windowed flight, %-48s %5.1f %% of a core over %d s (load %s)\n", l ":", (b - a) * 100 / hz / s, s, load }'
}

fly "software renderer, no sound card" software "$work/plain.txt" --no-audio
fly "software renderer, Sound Blaster + FM music" software "$work/sb.txt"
fly "OpenGL (llvmpipe), no sound card" opengl "$work/plain.txt" --no-audio
fly "OpenGL (llvmpipe), Sound Blaster + FM music" opengl "$work/sb.txt"
fly "the game's own choice, Sound Blaster + FM music" "" "$work/sb.txt"
