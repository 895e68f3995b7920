// The curses program's second unit: every toolkit header first, then
// <curses.h>.
#include "allheaders.h"

#include <curses.h>

int otherorder()
{
    zuk::setcolor(7);
    return zuk::currentcolor == 7 && COLS == 0 ? 7 : 0;
}
