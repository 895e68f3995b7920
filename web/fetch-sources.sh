#!/bin/bash
# Fetches the Debian source packages of the libraries the browser build
# compiles to wasm into DIR (web/build.sh passes build/web-deps), with an
# apt configuration of its own: a deb-src list made from the system's
# Debian sources, and apt's state and cache under DIR. The system's apt
# sources and state are not touched. Each package is fetched once; the
# versions are written to DIR/versions.txt (package version, one a line).
set -euo pipefail
mkdir -p "$1"
dir=$(cd "$1" && pwd)
packages="libsdl2 zlib libpng1.6 libinih libsamplerate adplug"
apt=$dir/apt
src=$dir/src
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$apt/etc" "$src"

# The system's Debian sources (deb822 or one-line form) as deb-src entries:
# the same mirror, suites and keyring, main only.
list=$apt/sources.list.d/debian-src.sources
if [ ! -s "$list" ]; then
    : >"$list.new"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v out="$list.new" '
            function flush() {
                if (uris ~ /debian/ && uris !~ /security/ && suites != "")
                    printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n\n", uris, suites, (key == "" ? "/usr/share/keyrings/debian-archive-keyring.gpg" : key) >> out
                uris = ""; suites = ""; key = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
            /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
            /^Signed-By:/ { sub(/^Signed-By:[ \t]*/, ""); key = $0 }
            END { flush() }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        # deb [options] URI SUITE COMPONENTS...
        sed -n -E 's/^deb[ \t]+(\[[^]]*\][ \t]+)?([^ \t]*debian[^ \t]*)[ \t]+([^ \t]+)[ \t].*/\2 \3/p' "$f" |
            grep -v security | while read -r uri suite; do
            printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\n' "$uri" "$suite" >>"$list.new"
        done
    done
    if [ ! -s "$list.new" ]; then
        # No Debian mirror configured: Debian's own.
        printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' >"$list.new"
    fi
    mv "$list.new" "$list"
fi

opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::Etc::Parts=$apt/etc" -o "Dir::State=$apt" -o "Dir::State::Lists=$apt/lists"
    -o "Dir::State::status=$apt/status" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
: >>"$apt/status"
: >>"$apt/sources.list"

need=""
for p in $packages; do
    ls -d "$src/$p"-*/ >/dev/null 2>&1 || need="$need $p"
done
if [ -n "$need" ]; then
    echo "web: fetching the Debian source packages of$need"
    apt-get "${opts[@]}" -qq update
    # shellcheck disable=SC2086
    (cd "$src" && apt-get "${opts[@]}" -qq source $need >/dev/null)
fi

: >"$dir/versions.txt.new"
for p in $packages; do
    dsc=$(ls "$src/${p}_"*.dsc | tail -n 1)
    version=$(sed -n 's/^Version: //p' "$dsc")
    echo "$p $version" >>"$dir/versions.txt.new"
done
mv "$dir/versions.txt.new" "$dir/versions.txt"
