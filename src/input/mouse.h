// The mouse, through the mouse driver's interrupt.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace zuk {

// The registers of the last mouse driver call (INT 33h): the calls below
// load ax (and cx, dx) here, and read the driver's answer from it.
extern registers mouseregs;

// Pointer in screen pixels and the driver's button bits; start at 319,
// 199 and 0 (set by initmenus).
extern int16_t mousex, mousey, mousebuttons;
// 1 when a mouse was found at start-up.
extern int16_t mousepresent;

// Resets the driver: 0 when no mouse answers, else the button count.
int initmouse();
void showmouse();
void hidemouse();
// Fills mousebuttons, mousex (the driver's 0..639 halved) and mousey.
void readmouse();

} // namespace zuk
