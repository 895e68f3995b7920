// The scroll window engine.
//
// The tile page keeps the view in wrap-around order: moving the view by a
// few pixels only moves the split point and copies the newly exposed band
// in from an edge buffer. The edge buffers are one tile thick because a
// pass never moves past the next tile boundary (a longer step is finished
// by a second pass), so the band to expose always lies inside one tile
// column or row of the map. Tiles are drawn from the map only into an edge
// buffer, and only when a new column or row begins to enter.
#include "scroll/scroll.h"

#include <cstring>

#include "gfx/rowcopy.h"
#include "platform/machine.h"
#include "scroll/map.h"

namespace zuk {

spriteset tileset;
spriteset objectsprites;
int16_t spritewidths[spritesetsize];
int16_t spriteheights[spritesetsize];

objectrecord objecttable[objectcount];
int16_t lastobject = 0;

block tilepage = nullptr;
block windowpage = nullptr;
int16_t windowcols, windowrows, winright, winbottom;
int16_t viewx, viewy, worldmaxx, worldmaxy;
int16_t scrolldx, scrolldy;
int16_t finex, finey, splitx, splity, carryx, carryy;
int16_t leftdue, rightdue, topdue, bottomdue, edgesstale;

namespace {

// Floor division by 16, as an arithmetic shift: (0 - 1) / 16 is -1.
int tilediv(int v)
{
    return v >> 4;
}

uint8_t* pixels(block b)
{
    return b ? b + 4 : vgamemory;
}

bool insidemap(int column, int row)
{
    return column >= 0 && row >= 0 && column < mapwidth && row < mapheight;
}

// A cell is drawn from its tileset entry; the blank value, and any value
// that has no block (0, an empty entry, 202..255), are a square of colour 0,
// so the window never shows stale pixels where a tile is missing.
void drawcell(int t, int px, int py)
{
    if (t != blanktile && t > 0 && t < spritesetsize && tileset[t]) {
        putblock(px, py, tileset[t], 0);
        return;
    }
    setcolor(0);
    bar(px, py, px + 15, py + 15);
}

void drawmapcell(const uint8_t* map, int column, int row, int px, int py)
{
    if (!insidemap(column, row)) return;
    drawcell(map[row * mapwidth + column], px, py);
}

// A column edge buffer at page column x: the map column c, its first pixel
// row lined up with the view's first row.
void drawcolumnedge(const uint8_t* map, int c, int x)
{
    setclip(x, 0, x + 15, winbottom);
    int y0 = -(viewy & 15);
    int r0 = tilediv(viewy);
    for (int k = 0; k <= windowrows + 1; k++)
        drawmapcell(map, c, r0 + k, x, y0 + 16 * k);
    setclip(0, 0, 319, 199);
}

void drawrowedge(const uint8_t* map, int r, int y)
{
    setclip(0, y, winright, y + 15);
    int x0 = -(viewx & 15);
    int c0 = tilediv(viewx);
    for (int k = 0; k <= windowcols + 1; k++)
        drawmapcell(map, c0 + k, r, x0 + 16 * k, y);
    setclip(0, 0, 319, 199);
}

// One axis of a pass (sub-steps 2..4 of the move): keeps the view in the
// world, stops at a tile boundary with the rest carried over, and moves the
// split point. `crossdue` are the flags of the buffers lying across this
// axis, due again when a new tile begins to enter.
void moveaxis(int16_t& step, int16_t& view, int16_t worldmax, int16_t& fine, int16_t& carry,
              int16_t whole, int16_t& split, int16_t last, int16_t& due1, int16_t& due2)
{
    if (view + step < 0)
        step = -view;
    else if (view + step > worldmax)
        step = worldmax - view;

    if (fine + step > 16 && fine != 16) {
        step = 16 - fine;
        fine = 16;
        carry = whole - step;
    } else if (fine + step < 0 && fine != 0) {
        step = -fine;
        fine = 0;
        carry = whole - step;
    } else {
        fine += step;
        if (fine < 0) {
            fine += 16;
            due1 = due2 = 1;
        }
        if (fine > 16) {
            fine -= 16;
            due1 = due2 = 1;
        }
    }

    view += step;
    split += step;
    if (step < 0 && split < 0) split += last + 1;
    if (step > 0 && split > last) split -= last + 1;
}

int16_t limit16(int v)
{
    return static_cast<int16_t>(v < -16 ? -16 : v > 16 ? 16 : v);
}

void scrollpass(uint8_t* map)
{
    setpage(tilepage);
    scrolldx = limit16(scrolldx);
    scrolldy = limit16(scrolldy);
    if (carryx != 0 || carryy != 0) {
        scrolldx = carryx;
        scrolldy = carryy;
    }
    carryx = carryy = 0;
    int16_t sx = scrolldx;
    int16_t sy = scrolldy;

    if (scrolldx != 0) {
        topdue = bottomdue = 1;
        moveaxis(scrolldx, viewx, worldmaxx, finex, carryx, sx, splitx, winright, leftdue,
                 rightdue);
    }
    if (scrolldy != 0) {
        leftdue = rightdue = 1;
        moveaxis(scrolldy, viewy, worldmaxy, finey, carryy, sy, splity, winbottom, topdue,
                 bottomdue);
    }

    // Edge buffers due, from the positions after the move.
    if ((scrolldx > 0 && rightdue == 1) || edgesstale == 1) {
        if (edgesstale != 1) rightdue = 0;
        drawcolumnedge(map, tilediv(viewx - 1) + windowcols, winright + 19);
    }
    if ((scrolldx < 0 && leftdue == 1) || edgesstale == 1) {
        if (edgesstale != 1) leftdue = 0;
        drawcolumnedge(map, tilediv(viewx), winright + 3);
    }
    if ((scrolldy > 0 && bottomdue == 1) || edgesstale == 1) {
        if (edgesstale != 1) bottomdue = 0;
        drawrowedge(map, tilediv(viewy - 1) + windowrows, winbottom + 19);
    }
    if ((scrolldy < 0 && topdue == 1) || edgesstale == 1) {
        if (edgesstale != 1) topdue = 0;
        drawrowedge(map, tilediv(viewy), winbottom + 3);
    }

    // The newly exposed bands, from the edge buffers into the wrap-around
    // area: a column band is split where the rows wrap, a row band where
    // the columns wrap.
    int a = scrolldx < 0 ? -scrolldx : scrolldx;
    int b = scrolldy < 0 ? -scrolldy : scrolldy;
    if (scrolldx != 0) {
        int s, d;
        if (scrolldx > 0) {
            s = winright + 19 + finex - a;
            d = splitx - a;
            if (d < 0) d += winright + 1;
        } else {
            s = winright + 3 + finex;
            d = splitx;
        }
        copyrect(s, 0, s + a - 1, winbottom - splity, tilepage, d, splity, tilepage);
        if (splity > 0)
            copyrect(s, winbottom - splity + 1, s + a - 1, winbottom, tilepage, d, 0, tilepage);
    }
    if (scrolldy != 0) {
        int s, e;
        if (scrolldy > 0) {
            s = winbottom + 19 + finey - b;
            e = splity - b;
            if (e < 0) e += winbottom + 1;
        } else {
            s = winbottom + 3 + finey;
            e = splity;
        }
        copyrect(0, s, winright - splitx, s + b - 1, tilepage, splitx, e, tilepage);
        if (splitx > 0)
            copyrect(winright - splitx + 1, s, winright, s + b - 1, tilepage, 0, e, tilepage);
    }

    // The window page in normal order, from the four parts of the
    // wrap-around area.
    if (carryx == 0 && carryy == 0) {
        int X = splitx, Y = splity, R = winright, B = winbottom;
        // Each row of the window whole, its two pieces one after the other:
        // the line where they meet is then written once. The window's top
        // rows go last, so that showwindow finds them in the cache.
        const uint8_t* tiles = pixels(tilepage);
        uint8_t* window = pixels(windowpage);
        const size_t left = static_cast<size_t>(R - X + 1), right = static_cast<size_t>(X);
        if (Y > 0)
            rowcopy::joinedrows(window + (B - Y + 1) * 320, tiles + X, left, tiles, right, Y);
        rowcopy::joinedrows(window, tiles + Y * 320 + X, left, tiles + Y * 320, right, B - Y + 1);
    }
}

} // namespace

void initscroll(int columns, int rows)
{
    if (columns > 17 || rows > 10 || columns < 2 || rows < 2)
        fatal("\nInvalid scroll window in call to initscroll!");
    winright = static_cast<int16_t>(16 * columns - 1);
    winbottom = static_cast<int16_t>(16 * rows - 1);
    scrolldx = scrolldy = 0;

    // A second initscroll without endscroll: the new pages are taken from
    // the drawing page first (which may be the old tile page), then the
    // old ones are released instead of being lost.
    block oldwindow = windowpage;
    block oldtiles = tilepage;
    windowpage = newblock(0, 0, 319, 199);
    tilepage = newblock(0, 0, 319, 199);
    freeblock(oldwindow);
    freeblock(oldtiles);

    setpage(tilepage);
    clearpage(0);

    windowcols = static_cast<int16_t>(columns);
    windowrows = static_cast<int16_t>(rows);
    worldmaxx = static_cast<int16_t>(16 * mapwidth - 16 * columns);
    worldmaxy = static_cast<int16_t>(16 * mapheight - 16 * rows);

    for (int i = 1; i <= 199; i++) {
        if (objectsprites[i]) {
            spritewidths[i] = static_cast<int16_t>(blockwidth(objectsprites[i]));
            spriteheights[i] = static_cast<int16_t>(blockheight(objectsprites[i]));
        }
    }
}

void scrollwindow(int x, int y, uint8_t* map)
{
    if (16 * x > worldmaxx || 16 * y > worldmaxy || x < 0 || y < 0)
        fatal("\nError: Coordinates outside world in scrollwindow.");
    setpage(tilepage);
    finex = finey = splitx = splity = 0;
    leftdue = rightdue = topdue = bottomdue = 1;
    for (int i = 0; i < windowcols; i++)
        for (int j = 0; j < windowrows; j++)
            drawmapcell(map, x + i, y + j, 16 * i, 16 * j);
    viewx = static_cast<int16_t>(16 * x);
    viewy = static_cast<int16_t>(16 * y);
}

void updatescroll(uint8_t* map)
{
    // The first pass stops on a tile boundary; from there the rest of the
    // step fits within the next tile, so a second pass always finishes it.
    do
        scrollpass(map);
    while (carryx != 0 || carryy != 0);
    edgesstale = 0;
}

void drawobjects()
{
    setpage(windowpage);
    setclip(0, 0, winright, winbottom);
    int last = lastobject > objectcount - 1 ? objectcount - 1 : lastobject;
    for (int i = 0; i <= last; i++) {
        const objectrecord& o = objecttable[i];
        int s = o.sprite;
        // A sprite byte of 128..255 reads as negative: no such entry.
        if (o.on != 1 || s < 0 || !objectsprites[s]) continue;
        if (o.x < viewx + winright && o.y < viewy + winbottom && o.x + spritewidths[s] > viewx &&
            o.y + spriteheights[s] > viewy)
            putblock(o.x - viewx, o.y - viewy, objectsprites[s], 1);
    }
}

void showwindow(int x, int y)
{
    // Only the part of the window that lies on the screen is copied, so a
    // position too far right or down cannot write past the video memory.
    int x1 = 0, y1 = 0, x2 = winright, y2 = winbottom;
    if (x < 0) {
        x1 = -x;
        x = 0;
    }
    if (y < 0) {
        y1 = -y;
        y = 0;
    }
    if (x + (x2 - x1) > 319) x2 = x1 + 319 - x;
    if (y + (y2 - y1) > 199) y2 = y1 + 199 - y;
    if (x2 < x1 || y2 < y1) return;
    copyrect(x1, y1, x2, y2, windowpage, x, y, nullptr);
}

void endscroll()
{
    freeblock(windowpage);
    freeblock(tilepage);
    windowpage = tilepage = nullptr;
    setclip(0, 0, 319, 199);
    resetpage();
}

// Outside the map there is open space: probes that wander off the world
// (a shot past the last column, a bomb below the last row, a push-back run
// along a wall at the world's edge) read 0, which no rule treats as solid.
int tileat(int x, int y, const uint8_t* map)
{
    int c = tilediv(x), r = tilediv(y);
    if (!insidemap(c, r)) return 0;
    return map[r * mapwidth + c];
}

void settile(int x, int y, int value, uint8_t* map)
{
    int c = tilediv(x), r = tilediv(y);
    // A cell outside the map does not exist: nothing to store or show.
    if (!insidemap(c, r)) return;
    map[r * mapwidth + c] = static_cast<uint8_t>(value);
    int px = 16 * c - viewx;
    int py = 16 * r - viewy;
    setpage(tilepage);
    int X = splitx, Y = splity, R = winright, B = winbottom;
    int t = static_cast<uint8_t>(value);
    setclip(X, Y, R, B);
    drawcell(t, px + X, py + Y);
    if (X > 0) {
        setclip(0, Y, X - 1, B);
        drawcell(t, px + X - R - 1, py + Y);
    }
    if (Y > 0) {
        setclip(X, 0, R, Y - 1);
        drawcell(t, px + X, py + Y - B - 1);
    }
    if (X > 0 && Y > 0) {
        setclip(0, 0, X - 1, Y - 1);
        drawcell(t, px + X - R - 1, py + Y - B - 1);
    }
    edgesstale = 1;
}

void copyrect(int x1, int y1, int x2, int y2, block source, int x, int y, block destination)
{
    int width = x2 - x1 + 1;
    if (width <= 0) return;
    const uint8_t* from = pixels(source) + y1 * 320 + x1;
    uint8_t* to = pixels(destination) + y * 320 + x;
    rowcopy::rows(to, from, static_cast<size_t>(width), y2 - y1 + 1);
}

} // namespace zuk
