# Sourced by the tests that need a real X display. startxvfb WxHxD starts
# an Xvfb of its own and sets DISPLAY and xvfbpid; it returns 1 when none
# could be started. The server's log is $work/xvfb.log when $work is set.
#
# Xvfb -displayfd takes the first number without a lock file in /tmp, but
# X clients try the abstract socket @/tmp/.X11-unix/XN first, and that one
# lives in the network namespace: a server of another user (or of a
# container that has its own /tmp) on the same number would answer our
# clients, and vanish under them when its owner ends it. So a number is
# taken only when neither socket nor lock is there, and is ours only when
# the lock holds our server's pid and a client gets through.
startxvfb() {
    local screen=$1 log n
    log=${work:+$work/xvfb.log}
    [ -n "$log" ] || log=$(mktemp)
    for n in $(shuf -i 100-899 -n 40); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        grep -q "/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && continue
        # -noreset: a server resets when its last client leaves, and a
        # client that connects during the reset (the game, just after the
        # probe below) is refused.
        Xvfb ":$n" -screen 0 "$screen" -nolisten tcp -noreset >"$log" 2>&1 &
        xvfbpid=$!
        # Two tests may pick the same free number at once; the one whose
        # server wrote the lock file (it holds the server's pid) has it,
        # the other sees someone else's socket and must try again, not
        # share a server that ends with the other test.
        local i owner=
        for i in $(seq 100); do
            kill -0 "$xvfbpid" 2>/dev/null || break
            owner=$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")
            [ -n "$owner" ] && [ "$owner" != "$xvfbpid" ] && break
            [ "$owner" = "$xvfbpid" ] && [ -e "/tmp/.X11-unix/X$n" ] && break
            sleep 0.1
        done
        if [ "$owner" = "$xvfbpid" ] && [ -e "/tmp/.X11-unix/X$n" ] &&
            kill -0 "$xvfbpid" 2>/dev/null; then
            # The socket is there before the server answers: wait until a
            # client gets through, or SDL falls back to a driver without a
            # display. A busy machine can take seconds.
            for i in $(seq 300); do
                if DISPLAY=":$n" xdotool getmouselocation >/dev/null 2>&1; then
                    export DISPLAY=":$n"
                    [ -n "${work:-}" ] || rm -f "$log"
                    return 0
                fi
                kill -0 "$xvfbpid" 2>/dev/null || break
                sleep 0.1
            done
        fi
        kill "$xvfbpid" 2>/dev/null
        wait "$xvfbpid" 2>/dev/null
        xvfbpid=
    done
    cat "$log"
    [ -n "${work:-}" ] || rm -f "$log"
    return 1
}

# ownhome DIR: DIR (made fresh) is the home and holds the XDG folders, so
# that the window programs read no settings file of the tester's and write
# their window's place into none (they do at exit).
ownhome() {
    local home=$1
    rm -rf "$home"
    mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.local/state"
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        XDG_CACHE_HOME=$home/.cache XDG_STATE_HOME=$home/.local/state \
        XDG_DATA_DIRS=$home/usr/share XDG_CONFIG_DIRS=$home/etc/xdg
    unset XDG_PICTURES_DIR
}

# findwindow PID: $window, the program's first visible window, once it
# shows (a sanitized build on a busy machine can take seconds to open it);
# fails when none shows in 30 s or the program ends first.
findwindow() {
    window=
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n1)
        [ -n "$window" ] && return 0
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# The start every window test shares. xvfbtest SCREEN [TOOL...] skips the
# test (exit 77) when Xvfb, xdotool or a TOOL is missing or no server
# starts; makes the scratch folder $work, removed at exit with the server
# and the program under test ($zukpid or $probepid); and gives the window
# backend X (everything else runs with the dummy video driver), a silent
# audio device, and a sanitizer that does not count Mesa's own allocations
# as leaks.
xvfbtest() {
    local screen=$1 tool
    shift
    for tool in Xvfb xdotool "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
    done
    work=$(mktemp -d)
    ownhome "$work/home"
    xvfbpid=
    zukpid=
    probepid=
    trap xvfbcleanup EXIT
    startxvfb "$screen" || { echo "skipped: Xvfb did not start"; exit 77; }
    unset SDL_VIDEODRIVER
    export SDL_AUDIODRIVER=dummy
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

xvfbcleanup() {
    [ -n "${zukpid:-}" ] && kill "$zukpid" 2>/dev/null
    [ -n "${probepid:-}" ] && kill "$probepid" 2>/dev/null
    [ -n "${xvfbpid:-}" ] && kill "$xvfbpid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
