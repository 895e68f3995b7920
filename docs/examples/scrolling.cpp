// scrolling: the tile scroll engine. A world map of 60 x 10 cells is made
// in memory, three tiles and a ship are drawn as blocks, and the window of
// 16 x 8 tiles scrolls through the world two pixels a frame with the ship
// drawn over it, until the world ends or a key is pressed.
#include <cstdio>

#include "gfx/gfx.h"
#include "platform/machine.h"
#include "scroll/map.h"
#include "scroll/scroll.h"
#include "text/font.h"

using namespace zuk;

namespace {

// A 16 x 16 tile drawn at the screen's top left, taken as a block.
block maketile(int fill, int edge, bool cross)
{
    setcolor(fill);
    bar(0, 0, 15, 15);
    setcolor(edge);
    rectangle(0, 0, 15, 15);
    if (cross) {
        line(0, 0, 15, 15);
        line(15, 0, 0, 15);
    }
    return newblock(0, 0, 15, 15);
}

} // namespace

int main(int argc, char** argv)
{
    machinestart(argc, argv, "scrolling");
    vgamode();

    // Tiles for cell values 1..3; 0 (and 201) is open space, drawn as colour 0.
    tileset[1] = maketile(6, 42, false);
    tileset[2] = maketile(2, 47, true);
    tileset[3] = maketile(8, 7, false);
    clearpage(0);
    setcolor(11);
    bar(0, 5, 19, 9);
    setcolor(9);
    bar(4, 2, 10, 12);
    objectsprites[1] = newblock(0, 0, 19, 14);

    // The world: a floor and a ceiling with hills and pillars between.
    mapwidth = 60;
    mapheight = 10;
    auto* map = static_cast<uint8_t*>(farmalloc(60 * 10));
    if (!map) outofmemory("Out of memory while allocating for a map!\n", 600);
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 60; x++) {
            int cell = 0;
            if (y == 1 || y == 8)
                cell = 3;
            else if (y >= 6 && (x / 5) % 3 == 1)
                cell = 1;
            else if (x % 11 == 6 && y >= 3 && y <= 5)
                cell = 2;
            map[y * 60 + x] = uint8_t(cell);
        }

    clearpage(0);
    settextcolor(15);
    drawtext(8, 8, "initscroll, scrollwindow, updatescroll", nullptr);
    setcolor(7);
    rectangle(31, 39, 288, 168); // around the window
    initscroll(16, 8);           // 256 x 128 pixels
    scrollwindow(0, 1, map);
    objecttable[0] = {1, 40, 40, 1};
    lastobject = 0;
    for (int frame = 0; !kbhit() && viewx < worldmaxx; frame++) {
        scrolldx = 2;
        scrolldy = 0;
        updatescroll(map);
        // The ship keeps its place in the window: it moves with the view.
        objecttable[0].x = int16_t(viewx + 40);
        objecttable[0].y = int16_t(viewy + 40 + (frame / 8) % 3);
        drawobjects();
        showwindow(32, 40);
        waitretrace();
    }
    if (kbhit()) getch();
    endscroll();
    freemap(map);
    pcexit(0);
}
