#!/bin/bash
# The Debian package as Debian's own checkers see it: lintian finds no
# error and no warning in it, nor the smaller faults once mended (sections
# strip leaves behind, a second licence file beside the copyright file);
# the copyright file parses in the machine-readable format and names the
# licences of what the package ships; the changelog's latest entry is the
# package's version; the AppStream metadata validates with appstreamcli.
#   lintian.sh BUILDDIR       a package cpack makes from the build the tests run
#   lintian.sh --package DEB  a package `make package` made, held to Debian's
#                             hardening too
# Exit code 77 (skipped) without lintian, dpkg-deb or cpack.
#
# What lintian still says, on purpose (informational tags only):
#   arch-dep-package-has-big-usr-share  the data is 5 MB beside 1 MB of
#       programs; a separate zuk-data package only pays off in an archive
#       that carries many architectures.
#   spelling-error-in-binary defaullt  not a word of the program: the
#       compiler keeps a 63-byte help text as four 16-byte pieces for vector
#       copies, the last overlapping the third by its "l".
#   hardening-no-fortify-functions, hardening-no-bindnow  only in the first
#       form: the tests' build has the project's own flags; `make package`
#       builds with dpkg-buildflags'.
#   no-symbols-control-file  libzukkit0 has a shlibs file; a symbols file
#       (every exported name with the version it came in) waits for a
#       second release to tell versions apart.
# The toolkit's packages (libzukkit0, libzukkit-dev), made beside the
# game's, are held to the same.
set -u
usage="usage: lintian.sh BUILDDIR | --package DEB"
for tool in lintian cpack dpkg-deb dpkg-shlibdeps file; do
    command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

mended="binary-has-unneeded-section|extra-license-file"
if [ "${1:?$usage}" = --package ]; then
    deb=$(realpath "${2:?$usage}")
    mended="$mended|hardening-[a-z-]*"
else
    cpack --config "$1/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log"; fail "cpack failed"; }
    deb=$(ls "$work"/out/zuk_*.deb 2>/dev/null | head -n1)
    [ -n "$deb" ] || { cat "$work/cpack.log"; fail "no zuk_*.deb was made"; }
fi

kit=$(ls "$(dirname "$deb")"/libzukkit0_*.deb "$(dirname "$deb")"/libzukkit-dev_*.deb 2>/dev/null)
if [ "${1}" != --package ]; then
    [ "$(echo "$kit" | wc -w)" = 2 ] || { cat "$work/cpack.log"; fail "no libzukkit0 and libzukkit-dev packages"; }
fi
# --fail-on none: the exit code then says only whether lintian ran.
# shellcheck disable=SC2086
lintian --fail-on none --display-info --pedantic "$deb" $kit >"$work/lintian" 2>"$work/lintian.err" ||
    { cat "$work/lintian" "$work/lintian.err"; fail "lintian did not run"; }
cat "$work/lintian"
grep -E "^(E|W): |^I: [^ ]+ ($mended)( |$)" "$work/lintian" >"$work/bad" &&
    fail "lintian: $(tr '\n' ';' <"$work/bad")"

dpkg-deb -x "$deb" "$work/root"
doc=$work/root/usr/share/doc/zuk
version=$(dpkg-deb -f "$deb" Version)
[ "$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
    fail "the changelog's latest entry is not version $version"

# The Debian Python is the one that holds python3-debian.
if /usr/bin/python3 -c "import debian.copyright" 2>/dev/null; then
    /usr/bin/python3 - "$doc/copyright" <<'EOF' || fail "the copyright file (above)"
import sys
from debian.copyright import Copyright

with open(sys.argv[1]) as f:
    c = Copyright(f, strict=True)
expect = {
    "usr/games/zuk": "Expat",
    "usr/share/zuk/star.zuk": "Expat",
    "usr/games/zuktool": "Expat and BSD-3-clause",
}
for path, want in expect.items():
    got = c.find_files_paragraph(path).license.synopsis
    if got != want:
        sys.exit(f"{path}: licence {got!r}, expected {want!r}")
named = {p.license.synopsis for p in c.all_license_paragraphs()}
for name in ("Expat", "BSD-3-clause"):
    if name not in named:
        sys.exit(f"no text for the licence {name}")
EOF
else
    echo "python3-debian not installed: the copyright file's format not checked"
fi

# A plain appstreamcli validate, with no warning, of the metadata as
# installed; then of the same made for a published homepage, with the
# committed screenshots served from it (here on this machine): each
# address must answer and each picture be there.
if command -v appstreamcli >/dev/null; then
    metainfo="$work/root/usr/share/metainfo/org.example.zuk.metainfo.xml"
    appstreamcli validate "$metainfo" >"$work/as.log" 2>&1 || { cat "$work/as.log"; fail "appstreamcli validate"; }
    grep -q "^[EW]:" "$work/as.log" && { cat "$work/as.log"; fail "appstreamcli validate: a warning"; }
    source=$(cd "$(dirname "$0")/../.." && pwd)
    mkdir -p "$work/site/screenshots"
    cp "$source"/docs/screenshots/*.png "$work/site/screenshots/"
    echo '<html><body>ZUK</body></html>' >"$work/site/index.html"
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    (cd "$work/site" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
    server=$!
    trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
    for _ in $(seq 50); do python3 -c "import urllib.request as u; u.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break; sleep 0.1; done
    cmake -DZUK_METAINFO_IN="$source/dist/org.example.zuk.metainfo.xml.in" -DZUK_METAINFO_OUT="$work/web.xml" \
        -DZUK_APPID=org.example.zuk -DZUK_VERSION=0 -DZUK_HOMEPAGE="http://127.0.0.1:$port" \
        -P "$source/cmake/ZukMetainfo.cmake" || fail "cannot make the metadata with a homepage"
    grep -q "screenshots/play1.png</image>" "$work/web.xml" || fail "the screenshots are not in the metadata"
    appstreamcli validate "$work/web.xml" >"$work/as.log" 2>&1 || { cat "$work/as.log"; fail "appstreamcli validate, served"; }
    # What is left are notes that the test's server speaks plain http.
    grep "^[EW]:" "$work/as.log" && fail "appstreamcli validate, served: a warning"
    echo "appstreamcli validate: no warning, with no homepage and with one serving the screenshots"
else
    echo "appstreamcli not installed: not checked"
fi
echo "lintian finds no error and no warning in $(basename "$deb")"
