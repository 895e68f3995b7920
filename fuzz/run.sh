#!/bin/sh
# Runs every fuzz target for SECONDS each over a seed corpus made from the
# game's data in DATA (a build's bin folder: star.zuk, quorva.fli, zuktool)
# and a few hand-made files. Usage: fuzz/run.sh FUZZBIN DATA [SECONDS]
# The corpus grows in FUZZBIN/../corpus/<target>; crashes are written to
# FUZZBIN/../findings/. Ends non-zero when a target found something.
set -u
fuzzbin=$1
data=$2
seconds=${3:-30}
root=$(cd "$fuzzbin/.." && pwd)
corpus=$root/corpus
findings=$root/findings
mkdir -p "$findings"

seed() { # seed TARGET NAME: standard input becomes a seed file
    mkdir -p "$corpus/$1"
    cat >"$corpus/$1/$2"
}
extract() { # extract TARGET NAME: one file of the game's library as a seed
    mkdir -p "$corpus/$1"
    "$data/zuktool" extract "$data/star.zuk" "$2" -o "$corpus/$1/$2" >/dev/null 2>&1 ||
        echo "fuzz: no $2 in $data/star.zuk" >&2
}

if [ -f "$data/star.zuk" ]; then
    seed library star.zuk <"$data/star.zuk"
    extract font LITTLE.FNT
    extract sprites SCENE.SPR
    extract sprites KRIZEL.SPR
    extract map KRIZEL.MAP
    extract pictures INFO.BLK
    extract pictures ABOUT.PAK
    extract voice SHOOT1.VOC
    extract voice LASER1.VOC
    extract music WICKED.CMF
    # zuktool's outside formats, written by zuktool from the game's data.
    extract midi WICKED.CMF
    tmp=$root/seeds.tmp
    mkdir -p "$tmp"
    "$data/zuktool" extract "$data/star.zuk" KRIZEL.MAP -o "$tmp/krizel.map" >/dev/null 2>&1 &&
        "$data/zuktool" map to-tmx "$tmp/krizel.map" "$tmp/level.tmx" >/dev/null 2>&1 &&
        seed tmx level.tmx <"$tmp/level.tmx"
    "$data/zuktool" cmf to-midi "$corpus/music/WICKED.CMF" "$tmp/wicked.mid" >/dev/null 2>&1 &&
        seed midi wicked.mid <"$tmp/wicked.mid" && seed midi wicked.ibk <"$tmp/wicked.ibk"
    "$data/zuktool" voc to-wav "$corpus/voice/SHOOT1.VOC" "$tmp/shoot1.wav" >/dev/null 2>&1 &&
        seed audio shoot1.wav <"$tmp/shoot1.wav"
    if command -v sox >/dev/null 2>&1; then
        sox "$tmp/shoot1.wav" "$tmp/shoot1.flac" 2>/dev/null && seed audio shoot1.flac <"$tmp/shoot1.flac"
        sox "$tmp/shoot1.wav" "$tmp/shoot1.ogg" 2>/dev/null && seed audio shoot1.ogg <"$tmp/shoot1.ogg"
    fi
    rm -rf "$tmp"
else
    echo "fuzz: no game data in $data (build it first: make build)" >&2
fi
[ -f "$data/quorva.fli" ] && seed fli quorva.fli <"$data/quorva.fli"

# Hand-made: the smallest files of each kind, and the edges they have.
printf '\004\000\003\000ABCDEFGHIJKL' | seed pictures tiny.blk
printf '\006\000\004\000\005\001\000\004\011\010\007\006\310\003\000\000\017\002\000\001' |
    seed pictures tiny.pak
printf '\004\003\000\001\002\003\004\005\006\007\010\011\012\013' | seed map tiny.map
printf '\001\000\377\000\000' | seed map huge.map
printf 'Creative Voice File\032\032\000\024\001\037\021\001\010\000\000\234\000\200\200\100\300\006\002\000\003\000\007\000\000\000' |
    seed voice loop.voc
printf '@0 press esc\n@10 release esc\n@20 mouse 160 100 1\n@30 shot a.png\n# note\n+5 press left\n' |
    seed script keys.txt
printf '@4294967295 press f10\n+4294967295 press e0\n@1 type hello\n' | seed script edges.txt

status=0
for target in "$fuzzbin"/fuzz_*; do
    name=${target##*/fuzz_}
    mkdir -p "$corpus/$name"
    echo "fuzz: $name for ${seconds}s"
    # Standard output is the game's own (messages of refused files).
    if ! "$target" "$corpus/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=70000 -close_fd_mask=1 -print_final_stats=1 \
        -artifact_prefix="$findings/$name-" 2>"$root/fuzz-$name.log"; then
        echo "fuzz: $name found something: see $root/fuzz-$name.log and $findings" >&2
        status=1
    fi
    grep -E 'stat::number_of_executed_units|^#[0-9]+.*DONE' "$root/fuzz-$name.log" | tail -n 2
done
exit $status
