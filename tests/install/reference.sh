#!/bin/bash
# The toolkit's reference as Doxygen makes it from the build's Doxyfile:
# a page for every public header (one a module), and a comment for every
# public name: a function, variable, type or macro of the headers without
# one fails, unless cmake/zukkit-undocumented.txt still lists it (the names
# that had none when the check came; a name given its comment leaves the
# list, and the check fails until it does). Members of a documented struct
# share its comment.
#   reference.sh BUILDDIR LIST      exit 77 (skipped) without doxygen
set -u
build=$1
list=$2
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
grep -v '^#' "$list" | sort -u >"$work/known"
new=$(comm -23 "$work/undocumented" "$work/known")
gone=$(comm -13 "$work/undocumented" "$work/known")
status=0
if [ -n "$new" ]; then
    echo "public names without a comment:"
    echo "$new"
    status=1
fi
if [ -n "$gone" ]; then
    echo "documented now, to be taken off $list:"
    echo "$gone"
    status=1
fi
[ $status -eq 0 ] && echo "reference: $pages module pages; every public name has its comment" \
    "but the $(wc -l <"$work/known") still listed in $(basename "$list")"
exit $status
