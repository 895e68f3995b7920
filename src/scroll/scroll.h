// The scroll window engine: a window onto the tile world that moves by up
// to 16 pixels a frame in each direction, with objects drawn over it.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"
#include "resource/resource.h"

namespace zuk {

// Cell value drawn as a 16x16 square of colour 0.
inline constexpr int blanktile = 201;

// Tiles for cell values 1..200 (16x16 blocks) and the object images; the
// caller fills both before initscroll. A cell value with no block (0, an
// empty entry, 202..255) is drawn like blanktile.
extern spriteset tileset;
extern spriteset objectsprites;
// Sizes of the objectsprites blocks 1..199 as they were at initscroll.
extern int16_t spritewidths[spritesetsize];
extern int16_t spriteheights[spritesetsize];

// One object drawn over the tiles by drawobjects: whether it is on, where
// it is in the world (pixels) and which of objectsprites it shows.
struct objectrecord {
    uint8_t on;    // 1: draw it
    int16_t x, y;  // world position of the sprite's top-left pixel
    int8_t sprite; // entry of objectsprites; a negative value draws nothing
};
inline constexpr int objectcount = 500;       // the records of objecttable
extern objectrecord objecttable[objectcount]; // the objects, drawn in index order (later on top)
// Highest record drawobjects visits (0 at start); values above 499 stop at
// the table's end.
extern int16_t lastobject;

// The two 320x200 pages: the tile page (the view in wrap-around order,
// the four edge buffers beside it) and the window page (the view in normal
// order with the objects), and the engine's state.
extern block tilepage, windowpage;
extern int16_t windowcols, windowrows, winright, winbottom;
extern int16_t viewx, viewy, worldmaxx, worldmaxy;
// The step the next updatescroll applies; it leaves the last pass's step.
extern int16_t scrolldx, scrolldy;
extern int16_t finex, finey, splitx, splity, carryx, carryy;
extern int16_t leftdue, rightdue, topdue, bottomdue, edgesstale;

// Makes the pages for a window of columns x rows tiles (2..17 x 2..10,
// else fatal "\nInvalid scroll window in call to initscroll!"), computes
// the world's limits from mapwidth and mapheight and caches the object
// sizes. Leaves the tile page as the drawing page. Called again without
// endscroll, it releases the earlier pages.
void initscroll(int columns, int rows);
// Puts the view at tile (x, y) and draws the window area from the map;
// outside the world it is fatal ("\nError: Coordinates outside world in
// scrollwindow."). The next updatescroll assembles the window page.
void scrollwindow(int x, int y, uint8_t* map);
// Moves the view by (scrolldx, scrolldy), each limited to -16..16 and to
// the world, and assembles the window page: afterwards it shows the world
// from (viewx, viewy), winright + 1 by winbottom + 1 pixels.
void updatescroll(uint8_t* map);
// Draws the visible "on" records 0..lastobject over the window page,
// colour 0 transparent, cut at the window's edges.
void drawobjects();
// Copies the window page to the screen with its top-left corner at (x, y);
// only the part that lies on the screen is copied.
void showwindow(int x, int y);
// Releases the pages; the screen is the drawing page again, the clip
// window the whole screen.
void endscroll();
// The cell under world pixel (x, y); 0 (open space) outside the map.
int tileat(int x, int y, const uint8_t* map);
// Stores value into the cell under (x, y) and draws it into the tile page;
// the window shows it after the next updatescroll. Outside the map nothing
// happens.
void settile(int x, int y, int value, uint8_t* map);
// Copies rows y1..y2, columns x1..x2 of a 320-wide page (null: the screen)
// to (x, y) of another, with no clipping: the caller keeps both inside.
void copyrect(int x1, int y1, int x2, int y2, block source, int x, int y, block destination);

} // namespace zuk
