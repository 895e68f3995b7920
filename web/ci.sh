#!/bin/bash
# The browser build's step of .ci/run: installs the web package set, builds
# the page and runs web/check.py. Exits 77 (skipped) only where emscripten
# cannot be installed (no such package in the configured sources, or no
# way to install); anything else that fails fails the step.
set -uo pipefail
cd "$(dirname "$0")/.."
if ! scripts/install-deps web; then
    if ! apt-cache show emscripten >/dev/null 2>&1 || ! command -v emcc >/dev/null 2>&1; then
        echo "web: emscripten cannot be installed here; the browser checks are skipped" >&2
        exit 77
    fi
    exit 1
fi
exec make web-check ZUK_WERROR=ON "$@"
