// Lines, rectangles, bars and page clearing, in the current colour.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "gfx/gfx.h"
#include "gfx/linestep.h"

namespace zuk {

namespace {

inline void clippedpoint(int x, int y)
{
    if (x >= clipleft && x <= clipright && y >= cliptop && y <= clipbottom)
        page[y * 320 + x] = currentcolor;
}

} // namespace

void line(int x1, int y1, int x2, int y2)
{
    if (y1 == y2 && y1 >= cliptop && y1 <= clipbottom) {
        if (x1 > x2) std::swap(x1, x2);
        if (x1 < clipleft) x1 = clipleft;
        if (x2 > clipright) x2 = clipright;
        if (x2 - x1 + 1 > 0) std::memset(page + y1 * 320 + x1, currentcolor, size_t(x2 - x1 + 1));
        return;
    }
    if (x1 == x2 && x1 >= clipleft && x1 <= clipright) {
        if (y1 > y2) std::swap(y1, y2);
        if (y1 < cliptop) y1 = cliptop;
        if (y2 > clipbottom) y2 = clipbottom;
        for (int y = y1; y <= y2; y++)
            page[y * 320 + x1] = currentcolor;
        return;
    }

    // General stepping, each pixel clipped on its own.
    stepline(x1, y1, x2, y2, clippedpoint);
}

void rectangle(int x1, int y1, int x2, int y2)
{
    line(x1, y1, x2, y1);
    line(x2, y2, x1, y2);
    line(x1, y1, x1, y2);
    line(x2, y1, x2, y2);
}

void bar(int x1, int y1, int x2, int y2)
{
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Rows outside the clip window draw nothing; skipping them up front
    // saves walking a long general-stepping line pixel by pixel.
    int first = y1 < cliptop ? cliptop : y1;
    int last = y2 > clipbottom ? clipbottom : y2;
    for (int y = first; y <= last; y++)
        line(x1, y, x2, y);
}

void clearpage(int colour)
{
    std::memset(page, uint8_t(colour), 64000);
}

} // namespace zuk
