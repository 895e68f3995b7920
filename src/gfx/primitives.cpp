// Lines, rectangles, bars and page clearing, in the current colour.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "gfx/gfx.h"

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
        for (int y = y1; y <= y2; y++) page[y * 320 + x1] = currentcolor;
        return;
    }

    // General stepping. The error sum starts at 0, not at half a step, so
    // the minor coordinate lags behind the ideal line; the far end is still
    // reached exactly after n steps.
    int dx = x2 - x1, dy = y2 - y1;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int ax = std::abs(dx), ay = std::abs(dy);
    int n = ax > ay ? ax : ay;
    int x = x1, y = y1, error = 0;
    if (ax == n) {
        for (int i = 0; i <= n; i++) {
            clippedpoint(x, y);
            error += ay;
            x += sx;
            if (error >= n) {
                error -= n;
                y += sy;
            }
        }
    } else {
        for (int i = 0; i <= n; i++) {
            clippedpoint(x, y);
            error += ax;
            if (error >= n) {
                error -= n;
                x += sx;
            }
            y += sy;
        }
    }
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
    for (int y = first; y <= last; y++) line(x1, y, x2, y);
}

void clearpage(int colour)
{
    std::memset(page, uint8_t(colour), 64000);
}
