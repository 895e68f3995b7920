#!/bin/sh
# Runs every fuzz target over its seeds in fuzz/corpus/<target> and what it
# found before in FUZZBIN/../corpus/<target>, then prints one line a target:
# executions, coverage (libFuzzer's edges and features), time, findings.
#
#   fuzz/run.sh FUZZBIN [SECONDS] [JOBS] [RUNS]
#
# SECONDS (default 30) bounds each target's time; RUNS, when given, is the
# number of executions to reach instead (SECONDS then bounds it too; 0 for
# no bound). JOBS targets run side by side (default 1); FUZZTARGETS and
# FUZZDEADLINE (below) choose targets and end them all by a time. Crashes, leaks,
# timeouts and far-heap imbalances go to FUZZBIN/../findings/, each
# target's output to FUZZBIN/../fuzz-<target>.log. Ends non-zero when a
# target found something. Replay a finding: FUZZBIN/fuzz_<target> FILE
# (ZUK_FUZZ_VERBOSE=1 shows the messages of zuktool's commands).
set -u
fuzzbin=$(cd "$1" && pwd)
seconds=${2:-30}
jobs=${3:-1}
runs=${4:-}
seeds=$(cd "$(dirname "$0")" && pwd)/corpus
root=$(cd "$fuzzbin/.." && pwd)
findings=$root/findings
mkdir -p "$findings"

one() { # one TARGET: runs it, leaves its log and exit status
    name=$1
    mkdir -p "$root/corpus/$name"
    budget=$seconds
    if [ -n "${FUZZDEADLINE:-}" ]; then
        left=$((FUZZDEADLINE - $(date +%s)))
        [ "$left" -lt 1 ] && left=1
        { [ "$budget" -eq 0 ] || [ "$left" -lt "$budget" ]; } && budget=$left
    fi
    limit="-max_total_time=$budget"
    [ -n "$runs" ] && limit="-runs=$runs -max_total_time=$budget"
    echo "fuzz: $name (${runs:+$runs runs, }${budget}s at most)"
    # Standard output is the game's own (messages of refused files). Files
    # of at most 64 KiB: the far-buffer limit, past which every loader
    # refuses before reading.
    # shellcheck disable=SC2086
    "$fuzzbin/fuzz_$name" "$root/corpus/$name" "$seeds/$name" $limit -timeout=10 \
        -rss_limit_mb=2048 -max_len=65536 -close_fd_mask=1 -print_final_stats=1 \
        -artifact_prefix="$findings/$name-" >"$root/fuzz-$name.log" 2>&1
    echo $? >"$root/fuzz-$name.status"
}

# A pool of JOBS: each target starts as soon as one before it ends.
# FUZZTARGETS names the targets and their order (default: all, by name);
# FUZZDEADLINE (seconds since the epoch) ends every run by then.
if [ "${FUZZONE:-}" ]; then
    one "$FUZZONE"
    exit 0
fi
targets=${FUZZTARGETS:-}
if [ -z "$targets" ]; then
    for t in "$fuzzbin"/fuzz_*; do
        targets="$targets ${t##*/fuzz_}"
    done
fi
export FUZZDEADLINE
for name in $targets; do echo "$name"; done |
    xargs -P "$jobs" -I{} env FUZZONE={} "$0" "$fuzzbin" "$seconds" "$jobs" "$runs"

status=0
printf '%-16s %12s %8s %8s %8s  %s\n' target executions edges features seconds result
for name in $targets; do
    log=$root/fuzz-$name.log
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
    edges=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    features=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
    took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
    result=clean
    if [ "$(cat "$root/fuzz-$name.status")" != 0 ]; then
        result="FOUND something: see $log and $findings"
        status=1
    fi
    printf '%-16s %12s %8s %8s %8s  %s\n' "$name" "${execs:-?}" "${edges:-?}" "${features:-?}" \
        "${took:-?}" "$result"
done
exit $status
