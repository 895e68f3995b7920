#!/bin/sh
# Makes the screenshots in this folder from headless runs of the game:
#   docs/screenshots/make-screenshots.sh [BUILD_DIR]
# (default build/). The first run walks the title, the intro and the menus;
# the second flies the committed winning route and takes a moment in each
# zone and at its end; zuktool draws the whole level.
# The game's 320x200 pictures are written at 4:3 (640x480, each pixel 1.2
# times as tall as wide, as the window and a monitor of the time show them)
# with ffmpeg, crisply (nearest neighbour).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=$(cd "${1:-$root/build}/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v ffmpeg >/dev/null || { echo "make-screenshots.sh: needs ffmpeg" >&2; exit 1; }
shots="$work/shots"
mkdir -p "$shots"

cat > "$work/menus.txt" <<SCRIPT
@300 shot $shots/intro.png
@450 press esc
@500 shot $shots/title.png
@510 press f10
@513 press right
@516 press right
@530 shot $shots/menu.png
@540 press down
@543 press enter
@560 shot $shots/options.png
@570 press esc
@600 press f10
@603 press right
@606 press right
@609 press right
@612 press right
@615 press down
@618 press enter
@640 shot $shots/about.png
@660 press space
@700 press f10
@705 press down
@710 press enter
SCRIPT
"$bin/zuk" --headless --no-audio --no-mouse --seed 1 --data "$bin" --input "$work/menus.txt"

# The route's play runs from tick 550 to 5093, when it stands at the world's
# end: the surface caverns' first cannon, the crystal caves, the base's gate
# hall under its sign, and the landing bay at the end.
# (A script's ticks only go forward, so the shots are asked for as options.)
"$bin/zuk" --headless --no-audio --no-mouse --seed 1 --data "$bin" --input "$root/tests/assets/winning.txt" \
    --shot "1300:$shots/play1.png" --shot "3500:$shots/play2.png" --shot "4300:$shots/play3.png" \
    --shot "5090:$shots/end.png"
for f in "$shots"/*.png; do
    ffmpeg -y -loglevel error -i "$f" -vf "scale=640:480:flags=neighbor" "$here/$(basename "$f")"
done
# The whole level as one picture, at its own size (16 pixels a tile).
gen=$(cd "$bin/../assets/gen" && pwd)
"$bin/zuktool" map to-png --sprites "$gen/scene.spr" "$gen/krizel.map" "$here/level.png"
ls "$here"/*.png
