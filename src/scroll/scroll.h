// The scroll window engine: a window onto the tile world that moves by up
// to 16 pixels a frame in each direction, with objects drawn over it.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"
#include "resource/resource.h"

// Cell value drawn as a 16x16 square of colour 0.
inline constexpr int blanktile = 201;

extern spriteset tileset;
extern spriteset objectsprites;
extern int16_t spritewidths[spritesetsize];
extern int16_t spriteheights[spritesetsize];

struct objectrecord {
    uint8_t on;      // 1: draw it
    int16_t x, y;    // world position of the sprite's top-left pixel
    int8_t sprite;   // entry of objectsprites
};
inline constexpr int objectcount = 500;
extern objectrecord objecttable[objectcount];
extern int16_t lastobject;

extern block tilepage, windowpage;
extern int16_t windowcols, windowrows, winright, winbottom;
extern int16_t viewx, viewy, worldmaxx, worldmaxy;
extern int16_t scrolldx, scrolldy;
extern int16_t finex, finey, splitx, splity, carryx, carryy;
extern int16_t leftdue, rightdue, topdue, bottomdue, edgesstale;

void initscroll(int columns, int rows);
void scrollwindow(int x, int y, uint8_t* map);
void updatescroll(uint8_t* map);
void drawobjects();
void showwindow(int x, int y);
void endscroll();
int tileat(int x, int y, const uint8_t* map);
void settile(int x, int y, int value, uint8_t* map);
void copyrect(int x1, int y1, int x2, int y2, block source, int x, int y, block destination);
