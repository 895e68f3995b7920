# Sourced by the web build's scripts: emscripten as Debian ships it, run by
# Debian's python3 and whichever node is on PATH, with Debian's acorn.
EMSDK_PYTHON=/usr/bin/python3
export EMSDK_PYTHON
acorn=$(dpkg -L node-acorn 2>/dev/null | grep -m1 -E '/(node_modules|nodejs)/acorn$' || true)
if [ -n "$acorn" ]; then
    NODE_PATH=$(dirname "$acorn")${NODE_PATH:+:$NODE_PATH}
    export NODE_PATH
fi
