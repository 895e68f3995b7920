// The mouse driver behind interrupt 33h: reset, show, hide, read.
#include "platform/inside/backend.h"
#include "platform/machine.h"

namespace zuk {

namespace {

constexpr int drivercolumns = 640;
constexpr int driverrows = 200;
constexpr uint16_t buttoncount = 2;

// Like a real driver: the pointer is visible while the count is 0, and a
// reset leaves it hidden (-1) in the middle of the screen.
int cursorcount = -1;
int posx = drivercolumns / 2, posy = driverrows / 2;
int buttons = 0;
// Buttons pressed since the last read. Input arrives in batches at the
// pump points, so a quick click can go down and up within one batch; a PC's
// driver, fed by the mouse's own interrupt, would have shown it to a read
// in between. The next read reports such a button as down once.
int pressedsinceread = 0;

int clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

} // namespace

bool mouseinstalled()
{
    return !machineconfig().nomouse;
}

bool mousevisible()
{
    return mouseinstalled() && cursorcount == 0;
}

void mousemoved(int x, int y, int newbuttons)
{
    posx = clamp(x, 0, drivercolumns - 1);
    posy = clamp(y, 0, driverrows - 1);
    newbuttons &= 7;
    pressedsinceread |= newbuttons & ~buttons;
    buttons = newbuttons;
}

void mouseposition(int& x, int& y, int& b)
{
    x = posx;
    y = posy;
    b = buttons;
}

void int33(registers& regs)
{
    if (!mouseinstalled()) {
        // No driver: the interrupt returns at once, and a reset's ax = 0
        // stays as the answer "no mouse".
        return;
    }
    switch (regs.ax) {
    case 0:
        cursorcount = -1;
        pressedsinceread = 0;
        regs.ax = 0xFFFF;
        regs.bx = buttoncount;
        break;
    case 1:
        if (cursorcount < 0) ++cursorcount;
        break;
    case 2:
        --cursorcount;
        break;
    case 3:
        machinestep();
        currentbackend().poll();
        holdwhilepaused();
        regs.bx = uint16_t(buttons | pressedsinceread);
        pressedsinceread = 0;
        regs.cx = uint16_t(posx);
        regs.dx = uint16_t(posy);
        break;
    default:
        break;
    }
}

} // namespace zuk
