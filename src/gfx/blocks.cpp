// Block images: capture, draw, free, and the full-screen copies.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "formats/bytes.h"
#include "gfx/gfx.h"
#include "gfx/linestep.h"
#include "gfx/rowcopy.h"
#include "platform/machine.h"

namespace zuk {

namespace {

inline int clampto(int v, int max)
{
    return v < 0 ? 0 : (v > max ? max : v);
}

// Pixels of a 320x200 picture: the video memory for null, else the block's.
inline bool fullscreen(block b)
{
    return !b || (blockwidth(b) == 320 && blockheight(b) == 200);
}

inline uint8_t* pixelsof(block b)
{
    return b ? b + 4 : vgamemory;
}

} // namespace

int blockwidth(block b)
{
    return le16(b);
}

int blockheight(block b)
{
    return le16(b + 2);
}

block newblock(int x1, int y1, int x2, int y2)
{
    x1 = clampto(x1, 319);
    x2 = clampto(x2, 319);
    y1 = clampto(y1, 199);
    y2 = clampto(y2, 199);
    int width = std::abs(x1 - x2) + 1;
    int height = std::abs(y1 - y2) + 1;
    uint32_t size = uint32_t(width * height + 4);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);

    static const char report[] = "Out of memory while allocating for a newblock!\n";
    if (farcoreleft() < size) outofmemory(report, size);
    auto* b = static_cast<block>(farmalloc(size));
    if (!b) outofmemory(report, size);
    b[0] = uint8_t(width);
    b[1] = uint8_t(width >> 8);
    b[2] = uint8_t(height);
    b[3] = uint8_t(height >> 8);
    for (int r = 0; r < height; r++)
        std::memcpy(b + 4 + r * width, page + (y1 + r) * 320 + x1, size_t(width));
    return b;
}

void putblock(int x, int y, block b, int mode)
{
    if (!b || (mode != 0 && mode != 1)) return;
    int w = blockwidth(b);
    int h = blockheight(b);
    // Clipping moves the source offset, the visible width and the row
    // range once; the rows are then straight copies.
    long source = 0;
    int visible = x + w > clipright ? clipright + 1 - x : w;
    int lastrow = y + h - 1;
    if (lastrow > clipbottom) lastrow = clipbottom;
    if (y < cliptop) {
        source += long(cliptop - y) * w;
        y = cliptop;
    }
    if (x < clipleft) {
        source += clipleft - x;
        visible -= clipleft - x;
        x = clipleft;
    }
    if (visible <= 0 || y > lastrow) return;

    uint8_t* destination = page + y * 320 + x;
    if (mode == 0)
        rowcopy::rows(destination, b + 4 + source, size_t(visible), lastrow - y + 1, 320,
                      size_t(w));
    else
        rowcopy::transparentrows(destination, b + 4 + source, size_t(visible), lastrow - y + 1, 320,
                                 size_t(w));
}

void freeblock(block b)
{
    if (b) farfree(b);
}

void copyline(int x1, int y1, int x2, int y2, block source)
{
    if (!source || blockwidth(source) != 320 || blockheight(source) != 200) return;
    const uint8_t* pixels = source + 4;
    stepline(x1, y1, x2, y2, [pixels](int x, int y) {
        if (x >= clipleft && x <= clipright && y >= cliptop && y <= clipbottom)
            page[y * 320 + x] = pixels[y * 320 + x];
    });
}

void copyregion(int x1, int y1, int x2, int y2, block source, int dx, int dy, block destination)
{
    if (!fullscreen(source)) return;
    if (x1 < 0 || y1 < 0 || x1 > 319 || y1 > 199) return;
    // Every picture this copies between is 320x200; a destination of any
    // other size would be written past its end, so it is left alone.
    if (!fullscreen(destination)) return;
    int columns = std::abs(x1 - x2) + 1;
    int rows = std::abs(y1 - y2) + 1;
    // The region runs from the first corner; it is kept inside the source
    // so that a second corner beyond the edge cannot read past it.
    if (columns > 320 - x1) columns = 320 - x1;
    if (rows > 200 - y1) rows = 200 - y1;
    if (dx + columns - 1 > clipright) columns = clipright - dx + 1;
    if (clipbottom - dy + 1 < rows) rows = clipbottom - dy + 1;
    long from = long(y1) * 320 + x1;
    if (dy < cliptop) {
        from += long(cliptop - dy) * 320;
        rows -= cliptop - dy;
        dy = cliptop;
    }
    if (dx < clipleft) {
        from += clipleft - dx;
        columns -= clipleft - dx;
        dx = clipleft;
    }
    if (rows <= 0 || columns <= 0) return;
    const uint8_t* src = pixelsof(source);
    uint8_t* dst = pixelsof(destination);
    for (int r = 0; r < rows; r++)
        std::memmove(dst + (dy + r) * 320 + dx, src + from + r * 320, size_t(columns));
}

} // namespace zuk
