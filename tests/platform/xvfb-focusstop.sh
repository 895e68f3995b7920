#!/bin/bash
# A stop signal while the window has lost the focus (the focus pause holds
# the machine still in its own wait): the run ends at once, as at any other
# point, with exit code 128 + the signal, and the window's place written
# back into the settings file. The focus goes to the root window, which
# sends the window its FocusOut as a window manager would.
#   xvfb-focusstop.sh PATH/TO/presentprobe     exit 77 (skipped) without Xvfb
set -u
probe=${1:?usage: xvfb-focusstop.sh PATH/TO/presentprobe}
fail() {
    echo "FAIL: $*"
    echo "--- probe output"; tail -n 20 "$work/out" 2>/dev/null
    echo "--- probe errors"; cat "$work/err" 2>/dev/null
    exit 1
}
. "$(dirname "$0")/../support/xvfb.sh"
xvfbtest 1280x1024x24

for sig in TERM INT HUP; do
    rm -f "$work/settings.ini" "$work/out" "$work/err"
    (cd "$work" && exec "$probe" keys 100000 --config "$work/settings.ini" >"$work/out" \
        2>"$work/err") &
    probepid=$!
    for _ in $(seq 100); do grep -q '^ready$' "$work/out" 2>/dev/null && break; sleep 0.1; done
    grep -q '^ready$' "$work/out" || fail "the probe did not come up"
    window=$(xdotool search --sync --name '^presentprobe$' | head -n1)
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    sleep 1
    last() { grep '^at ' "$work/out" | tail -n1; }
    [ -n "$(last)" ] || fail "no progress reported"

    root=$(xdotool search --maxdepth 0 --name '' 2>/dev/null | head -n1)
    [ -n "$root" ] || root=$(xwininfo -root 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
    xdotool windowfocus "$root" 2>/dev/null
    sleep 0.5
    before=$(last)
    sleep 1
    [ "$before" = "$(last)" ] || fail "the machine ran on without the focus"

    kill -"$sig" "$probepid"
    for _ in $(seq 50); do kill -0 "$probepid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$probepid" 2>/dev/null; then
        kill -KILL "$probepid"
        fail "SIG$sig in the focus pause: still running 5 s later"
    fi
    wait "$probepid"
    rc=$?
    probepid=
    code=$((128 + $(kill -l "$sig")))
    [ "$rc" = "$code" ] || fail "SIG$sig: exit code $rc, not $code"
    grep -q "stopped by SIG$sig" "$work/err" || fail "SIG$sig: no 'stopped by' message"
    grep -q '^\[window\]' "$work/settings.ini" 2>/dev/null ||
        fail "SIG$sig: the window's place was not saved"
    grep -q '^width = ' "$work/settings.ini" || fail "SIG$sig: no width saved"
    echo "ok: SIG$sig in the focus pause ended the run (exit $rc) and saved the window's place"
done
