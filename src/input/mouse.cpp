// The mouse, through the mouse driver's interrupt 33h.
#include "input/mouse.h"

namespace zuk {

registers mouseregs;
// The menu module's start-up sets these again; they also hold before it.
int16_t mousex = 319;
int16_t mousey = 199;
int16_t mousebuttons = 0;
int16_t mousepresent = 0;

int initmouse()
{
    mouseregs.ax = 0;
    int33(mouseregs);
    if (mouseregs.ax == 0) return 0;
    // The button count as a signed word: a driver answering FFFFh reads as
    // -1, which the caller counts as no mouse.
    return static_cast<int16_t>(mouseregs.bx);
}

void showmouse()
{
    mouseregs.ax = 1;
    int33(mouseregs);
}

void hidemouse()
{
    mouseregs.ax = 2;
    int33(mouseregs);
}

void readmouse()
{
    mouseregs.ax = 3;
    int33(mouseregs);
    mousebuttons = static_cast<int16_t>(mouseregs.bx);
    // The driver counts 640 columns in the 320-wide mode.
    mousex = static_cast<int16_t>(static_cast<uint16_t>(mouseregs.cx) >> 1);
    mousey = static_cast<int16_t>(mouseregs.dx);
}

} // namespace zuk
