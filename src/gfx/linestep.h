// The line stepping that line() and copyline() share: from (x1, y1) to
// (x2, y2), both ends included, calling point(x, y) for each pixel. The
// error sum starts at 0, not at half a step, so the minor coordinate lags
// behind the ideal line instead of being rounded to the nearest pixel, and
// the far end is still reached exactly after n steps.
#pragma once

#include <cstdlib>

namespace zuk {

// stepline(x1, y1, x2, y2, point): calls point(x, y) max(|dx|, |dy|) + 1
// times, from the first end to the second; returns nothing. See also line.
template <typename F> inline void stepline(int x1, int y1, int x2, int y2, F point)
{
    int dx = x2 - x1, dy = y2 - y1;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int ax = std::abs(dx), ay = std::abs(dy);
    int n = ax > ay ? ax : ay;
    int x = x1, y = y1, error = 0;
    if (ax == n) {
        for (int i = 0; i <= n; i++) {
            point(x, y);
            error += ay;
            x += sx;
            if (error >= n) {
                error -= n;
                y += sy;
            }
        }
    } else {
        for (int i = 0; i <= n; i++) {
            point(x, y);
            error += ax;
            if (error >= n) {
                error -= n;
                x += sx;
            }
            y += sy;
        }
    }
}

} // namespace zuk
