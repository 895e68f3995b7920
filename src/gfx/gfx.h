// The graphics core: the screen mode, the drawing state every drawing
// operation works on, the palette, the primitives and block images. (The
// picture files are loaded through the resource library: resource.h.)
#pragma once

#include <cstdint>

namespace zuk {

// A block: 16-bit width, 16-bit height (low byte first), then the pixels
// row by row. Referred to by the address of its first header byte.
using block = uint8_t*;

// ---------------------------------------------------------------- drawing state

// First pixel of the drawing page; the pixel (x, y) is page[y * 320 + x].
extern uint8_t* page;
// The inclusive clip window.
extern int16_t clipleft, cliptop, clipright, clipbottom;
// Colour written by plot, fastplot and the primitives.
extern uint8_t currentcolor;

// Enters the 320x200x256 mode: page = video memory, clip window = the
// screen, then runs the routines registered with onvgamode (the text
// module's resets the text state: textpaint 2, textcolor 1, textback 0).
void vgamode();
// Registers a routine that vgamode() runs after setting the mode. Modules
// above the graphics core whose state a mode change resets register here,
// so that the core need not know them.
void onvgamode(void (*routine)());
// Makes a 320x200 block the drawing page; any other block is ignored.
void setpage(block b);
// Makes the video memory the drawing page again.
void resetpage();
// The clip window (x1, y1)-(x2, y2), each bound clamped on its own side.
void setclip(int x1, int y1, int x2, int y2);
void setcolor(int colour);
// currentcolor at (x, y) when the point lies in the clip window.
void plot(int x, int y);
// currentcolor at (x, y) with no test: callers keep the point on the page.
void fastplot(int x, int y);

// ---------------------------------------------------------------- palette

// One entry of a 768-byte palette buffer; levels above 63 become 63.
void setrgb(int index, int red, int green, int blue, uint8_t* pal);
// DAC registers first..last from / into the buffer's entries 0, 1, ...
void writepalette(int first, int last, const uint8_t* pal);
void readpalette(int first, int last, uint8_t* pal);

// ---------------------------------------------------------------- primitives

// Both ends included, clipped. The general stepping lags: its error sum
// starts at 0.
void line(int x1, int y1, int x2, int y2);
void rectangle(int x1, int y1, int x2, int y2);
void bar(int x1, int y1, int x2, int y2);
// Fills the whole 320x200 page, ignoring the clip window.
void clearpage(int colour);

// ---------------------------------------------------------------- blocks

// A new block holding a region of the drawing page (corners in any order,
// clamped to the screen). Out of memory is fatal.
block newblock(int x1, int y1, int x2, int y2);
// Draws a block at (x, y), clipped: mode 0 opaque, mode 1 colour 0
// transparent, any other mode nothing.
void putblock(int x, int y, block b, int mode);
void freeblock(block b);
int blockwidth(block b);
int blockheight(block b);
// Copies the pixels of a 320x200 source on the line (x1, y1)-(x2, y2)
// onto the page at the same places, clipped.
void copyline(int x1, int y1, int x2, int y2, block source);
// Copies the region from (x1, y1), |x1 - x2| + 1 by |y1 - y2| + 1, of a
// 320x200 source to (dx, dy) of a 320-wide destination, clipped to the
// clip window. A null source or destination is the video memory.
void copyregion(int x1, int y1, int x2, int y2, block source, int dx, int dy, block destination);

} // namespace zuk
