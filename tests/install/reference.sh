#!/bin/bash
# The toolkit's reference as Doxygen makes it from the build's Doxyfile:
# a page for every public header (one a module), and a comment for every
# public name: a function, variable, type, enumeration, class or macro of
# the headers without one fails, each named. Members of a documented struct
# share its comment.
#   reference.sh BUILDDIR           exit 77 (skipped) without doxygen
set -u
build=$1
command -v doxygen >/dev/null || { echo "skipped: doxygen is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
{
    cat "$build/Doxyfile"
    echo "OUTPUT_DIRECTORY = $work/out"
    echo "WARN_LOGFILE = $work/warnings.log"
} | doxygen - >"$work/doxygen.log" 2>&1 || { cat "$work/doxygen.log"; fail "doxygen failed"; }
headers=$(sed -n 's/^INPUT *= *//p' "$build/Doxyfile" | tr ' ' '\n' | grep -v '\.dox$' |
    while read -r dir; do ls "$dir"/*.h; done | wc -l)
pages=$(ls "$work"/out/html/*_8h.html | wc -l)
[ "$pages" -ge "$headers" ] || fail "$pages module pages for $headers public headers"
# The names without a comment: "Member NAME (kind) of namespace zuk",
# "Member NAME (macro definition) of file F", "Compound zuk::NAME".
grep 'is not documented' "$work/warnings.log" |
    sed -n -e 's/.*Member \(.*\) (\([a-z ]*\)) of \(namespace zuk\|file [^ ]*\) is not documented.*/\1 (\2)/p' \
        -e 's/.*Compound \(zuk::[^ ]*\) is not documented.*/\1 (compound)/p' | sort -u >"$work/undocumented"
# Doxygen must have looked at the names at all: a run that warned of
# nothing because it read nothing would pass.
grep -q 'class="memname"' "$work"/out/html/*_8h.html || fail "no declaration on any module page"
if [ -s "$work/undocumented" ]; then
    echo "public names without a comment:"
    cat "$work/undocumented"
    fail "$(wc -l <"$work/undocumented") public names without a comment"
fi
echo "reference: $pages module pages; every public name has its comment"
