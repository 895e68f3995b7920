#!/bin/bash
# A new player's first steps on a bare Debian 12: a minimal root made with
# debootstrap, holding nothing but a copy of the source tree. In it, a user
# without root or sudo is told what to run; then, for a user with sudo, the
# README's play command builds the game with only the play packages
# installed and plays a short scripted session (headless: there is no
# display in here), and as root the README's test command passes. Last, the
# Debian package that `make package` makes passes lintian (hardening too),
# installs with apt-get, the user plays it by the menu's command (`zuk`,
# found in /usr/games), and it purges without leaving a file behind.
# The toolkit's packages, libzukkit0 and libzukkit-dev, install the same
# way; the little game they ship (examples/starcatch), copied out to the
# user's home alone, builds from them with CMake and with pkg-config,
# shared and static, and plays its script; they purge without a trace.
#
#   bare-debian.sh SRCDIR [WORKDIR]
#
# Needs root (debootstrap, chroot, mounts) and network to the Debian mirror
# (MIRROR, default http://deb.debian.org/debian); without root or
# debootstrap it is skipped (exit code 77). WORKDIR (outside SRCDIR;
# default: a new folder under /var/tmp) holds the root and is removed at
# the end unless KEEP_ROOT=1.
set -eu
src=$(cd "${1:?usage: bare-debian.sh SRCDIR [WORKDIR]}" && pwd)
mirror=${MIRROR:-http://deb.debian.org/debian}
jobs=${JOBS:-6}

if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: the bare Debian test needs root (debootstrap, chroot)"
    exit 77
fi
if ! command -v debootstrap >/dev/null 2>&1; then
    echo "skipped: debootstrap is not installed"
    exit 77
fi

work=$(realpath -m "${2:-$(mktemp -d /var/tmp/zuk-bare.XXXXXX)}")
# The source tree is copied into the root: a root inside the tree would be
# copied into itself, with /proc, /sys and /dev mounted in it.
case $work/ in
"$src"/*)
    echo "FAIL: WORKDIR $work is inside SRCDIR $src; give one outside it"
    exit 2
    ;;
esac
mkdir -p "$work"
root=$work/root
mounted=()
cleanup() {
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
    # Never remove a tree that still has something mounted in it (/dev!).
    if grep -q " $root/" /proc/mounts; then
        echo "left $work in place: something is still mounted in it"
    elif [ "${KEEP_ROOT:-0}" != 1 ]; then
        rm -rf "$work"
    fi
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
step() {
    echo "== $(date -u +%T) $*"
}

step "debootstrap bookworm (minbase) into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log"; fail "debootstrap did not finish"; }
for m in proc sys dev dev/pts; do
    mkdir -p "$root/$m"
    case $m in
    proc) mount -t proc proc "$root/proc" ;;
    sys) mount -t sysfs sysfs "$root/sys" ;;
    dev) mount --bind /dev "$root/dev" ;;
    dev/pts) mount --bind /dev/pts "$root/dev/pts" ;;
    esac || { echo "skipped: cannot mount $m in the root (no privilege for mounts here)"; exit 77; }
    mounted+=("$root/$m")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"

# Nothing of the build machine comes along: only the tracked files and
# the history, as a fresh clone has them.
step "copying the source tree"
mkdir -p "$root/home/player/zuk"
tar -C "$src" --exclude='./build*' -cf - . | tar -C "$root/home/player/zuk" -xf -

in_root() {
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        /bin/bash -c "$1"
}

in_root "command -v make" >/dev/null && fail "the bare root already has make"
in_root "command -v sudo" >/dev/null && fail "the bare root already has sudo"

step "a user with neither root nor sudo"
in_root "useradd -M -d /home/player player && chown -R player /home/player"
set +e
message=$(in_root "cd /home/player/zuk && su player -s /bin/sh -c './zuk.sh play'" 2>&1)
code=$?
set -e
[ $code -ne 0 ] || fail "./zuk.sh play as a plain user without sudo succeeded"
echo "$message"
[ "$(echo "$message" | grep -c .)" -eq 1 ] || fail "more than one line for a user without sudo"
echo "$message" | grep -q "as root" || fail "the message does not say to run it as root"

# The play command as a user with sudo (install-deps goes through sudo,
# where the environment it exports does not pass), the test command as
# root: both ways of installing the packages are taken.
step "the README's play command, as a user with sudo"
in_root "apt-get update -qq && apt-get install -y -qq --no-install-recommends sudo >/dev/null &&
    echo 'player ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/player" ||
    fail "could not give the user sudo"
in_root "cd /home/player/zuk && su player -s /bin/sh -c \"./zuk.sh play JOBS=$jobs \
    ARGS='--headless --no-mouse --no-audio --input tests/install/session.txt'\" </dev/null" ||
    fail "./zuk.sh play did not build and play the session"
for p in xvfb libgtest-dev ffmpeg help2man; do
    if in_root "dpkg-query -W -f='\${Status}' $p 2>/dev/null | grep -q 'install ok installed'"; then
        fail "playing installed $p, which only the tests or packaging need"
    fi
done
[ -x "$root/home/player/zuk/build/bin/zuk" ] || fail "no game was built"
[ ! -e "$root/home/player/zuk/build/bin/test_platform" ] || fail "playing built the tests"

step "the README's test command, as root"
in_root "cd /home/player/zuk && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./zuk.sh test JOBS=$jobs" ||
    fail "./zuk.sh test failed in the bare root"

step "the package: made, looked over by lintian, installed with apt-get, played, purged"
in_root "cd /home/player/zuk && ./zuk.sh package JOBS=$jobs" >"$work/package.log" 2>&1 ||
    { tail -30 "$work/package.log"; fail "./zuk.sh package failed"; }
in_root "cd /home/player/zuk && tests/install/lintian.sh --package build/package/zuk_*.deb" ||
    fail "lintian finds fault with the package"
in_root "cd /home/player/zuk && apt-get install -y ./build/package/zuk_*.deb" >"$work/apt.log" 2>&1 ||
    { tail -30 "$work/apt.log"; fail "apt-get could not install the package"; }
# A login shell, as a desktop session gives the user: its PATH holds /usr/games.
in_root "su - player -c 'cd /tmp && zuk --headless --no-mouse --no-audio \
    --input /home/player/zuk/tests/install/session.txt'" ||
    fail "the installed zuk did not play the session for the user"
[ -s "$root/tmp/menu.png" ] || fail "the installed zuk took no screenshot"
[ "$(in_root "man -w zuk")" = /usr/share/man/man6/zuk.6.gz ] || fail "man does not find zuk(6)"
in_root "apt-get purge -y zuk" >"$work/apt.log" 2>&1 ||
    { tail -30 "$work/apt.log"; fail "apt-get could not purge the package"; }
for f in usr/games/zuk usr/share/zuk usr/share/doc/zuk usr/share/applications/org.example.zuk.desktop; do
    [ ! -e "$root/$f" ] || fail "purging the package left /$f"
done

step "the toolkit's packages: installed with apt-get, Star Catch built from them alone, purged"
in_root "cd /home/player/zuk && apt-get install -y ./build/package/libzukkit0_*.deb \
    ./build/package/libzukkit-dev_*.deb" >"$work/apt.log" 2>&1 ||
    { tail -30 "$work/apt.log"; fail "apt-get could not install libzukkit0 and libzukkit-dev"; }
# Built by the user, from the packaged copy of the game: nothing of the
# source tree is in reach of its build.
cat >"$root/tmp/starcatch.sh" <<'EOF_SC'
set -eu
rm -rf /tmp/sc && mkdir /tmp/sc && cd /tmp/sc
cp -r /usr/share/doc/libzukkit-dev/examples/starcatch game
play() {
    "$@" --headless --input game/starcatch.in --seed 2 >out.txt
    echo "$1: $(tail -n1 out.txt)"
    grep -q 'score 0, best 2' out.txt
}
for s in OFF ON; do
    cmake -S game -B cmake-$s -DZUKKIT_STATIC=$s >/dev/null
    cmake --build cmake-$s >/dev/null
    play cmake-$s/starcatch
done
# shellcheck disable=SC2046
c++ -std=c++20 game/starcatch.cpp $(pkg-config --cflags --libs zukkit) -o pc-shared
play ./pc-shared
# shellcheck disable=SC2046
c++ -std=c++20 game/starcatch.cpp $(pkg-config --cflags --libs zukkit-static) -o pc-static
play ./pc-static
readelf -d pc-shared | grep -q 'NEEDED.*libzukkit\.so\.0'
! readelf -d pc-static | grep -q 'NEEDED.*libzukkit'
EOF_SC
in_root "su - player -c 'bash /tmp/starcatch.sh'" ||
    fail "Star Catch did not build and play from the installed packages"
in_root "rm -rf /tmp/sc /tmp/starcatch.sh && apt-get purge -y libzukkit-dev libzukkit0" >"$work/apt.log" 2>&1 ||
    { tail -30 "$work/apt.log"; fail "apt-get could not purge the toolkit's packages"; }
left=$(in_root "find /usr /etc /var /opt \\( -name 'libzukkit*' -o -name 'zukkit*' \\) 2>/dev/null")
[ -z "$left" ] || fail "purging the toolkit's packages left: $left"
step "done"
