#!/bin/sh
# Makes the screenshots in this folder from headless runs of the game:
#   docs/screenshots/make-screenshots.sh [BUILD_DIR]
# (default build/). The first run walks the title, the intro and the menus;
# the second flies the committed winning route and takes three moments of it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=$(cd "${1:-$root/build}/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/menus.txt" <<SCRIPT
@300 shot $here/intro.png
@450 press esc
@500 shot $here/title.png
@510 press f10
@513 press right
@516 press right
@530 shot $here/menu.png
@540 press down
@543 press enter
@560 shot $here/options.png
@570 press esc
@600 press f10
@603 press right
@606 press right
@609 press right
@612 press right
@615 press down
@618 press enter
@640 shot $here/about.png
@660 press space
@700 press f10
@705 press down
@710 press enter
SCRIPT
"$bin/zuk" --headless --no-audio --no-mouse --seed 1 --data "$bin" --input "$work/menus.txt"

# The route's play runs from tick 551 to about 4030: three moments of it.
{
    cat "$root/tests/assets/winning.txt"
    echo "@1000 shot $here/play1.png"
    echo "@2200 shot $here/play2.png"
    echo "@3400 shot $here/play3.png"
} > "$work/play.txt"
"$bin/zuk" --headless --no-audio --no-mouse --seed 1 --data "$bin" --input "$work/play.txt"
ls "$here"/*.png
