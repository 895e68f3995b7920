#!/bin/sh
# A program built on the toolkit is told only of what the machine does: its
# --help, --help-man and --help-settings name nothing of the game (its
# flights, weapons, menus or name), and its screenshots are its own.
#   nogame.sh HELLO
set -u
hello=$1
status=0
for option in --help --help-man --help-settings; do
    out=$("$hello" "$option") || { echo "$option failed"; status=1; }
    words=$(printf '%s\n' "$out" | grep -n -i -E 'zuk|flight|bomb|fire|INFO picture|option editor|intro|enem|ship')
    if [ -n "$words" ]; then
        echo "hello $option speaks of the game:"
        printf '%s\n' "$words"
        status=1
    fi
done
"$hello" --help | grep -q "Keys in the window:" || { echo "hello --help lost the window's keys"; status=1; }
[ $status -eq 0 ] && echo "hello: no word of the game"
exit $status
