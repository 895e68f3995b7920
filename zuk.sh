#!/bin/sh
# The first command on a bare Debian 12, where not even make is there yet:
# installs the packages the target needs (scripts/install-deps), then runs
# it with make. `./zuk.sh play` builds and starts the game, `./zuk.sh test`
# runs every test, `./zuk.sh install [PREFIX=DIR]` installs the game (in
# /usr/local by default) and `./zuk.sh uninstall` removes that install,
# `./zuk.sh web` builds the browser page and `./zuk.sh serve` serves it;
# other make targets and variables pass through, as in
# `./zuk.sh play ARGS="--square"`.
set -e
cd "$(dirname "$0")"
target=${1:-play}
[ $# -gt 0 ] && shift
case $target in
# Removing an install needs nothing installed.
uninstall) exec make uninstall "$@" ;;
play) set_name=play ;;
package | install) set_name=package ;;
# the browser build
web | web-check | web-bench | serve) set_name=web ;;
*) set_name=test ;;
esac
scripts/install-deps "$set_name"
exec make "$target" "$@"
