// input: the keyboard state handler and the mouse. The arrow keys, held
// (several at once), move a box; the mouse pointer is followed by a
// cross-hair, and a button held paints. Esc ends it.
#include "gfx/gfx.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "text/font.h"

using namespace zuk;

int main(int argc, char** argv)
{
    machinestart(argc, argv, "input");
    vgamode();
    bool mouse = initmouse() != 0;
    // From here the state handler sits in front of the BIOS: keystate[i]
    // is 1 while the key keyscan[i] is held. 0..4: Up, Down, Left, Right, Esc.
    installkeyboard();

    int x = 150, y = 90;
    int lastx = 0, lasty = 0, lastbuttons = 0;
    clearpage(0);
    block canvas = newblock(0, 0, 319, 199); // what the mouse painted
    while (!keystate[4]) {
        x += 2 * (keystate[3] - keystate[2]);
        y += 2 * (keystate[1] - keystate[0]);
        x = x < 0 ? 0 : x > 300 ? 300 : x;
        y = y < 12 ? 12 : y > 180 ? 180 : y;
        if (mouse) readmouse();

        setpage(canvas);
        // A stroke from where the pointer was while the button stays down.
        if (mouse && (mousebuttons & 1)) {
            setcolor(40 + (mousex / 8) % 16);
            for (int d = -1; d <= 1; d++)
                line((lastbuttons & 1) ? lastx + d : mousex + d, (lastbuttons & 1) ? lasty : mousey,
                     mousex + d, mousey);
        }
        lastx = mousex;
        lasty = mousey;
        lastbuttons = mousebuttons;
        resetpage();
        copyregion(0, 0, 319, 199, canvas, 0, 0, nullptr);
        setcolor(14);
        bar(x, y, x + 19, y + 19);
        if (mouse) {
            setcolor(15);
            line(mousex - 6, mousey, mousex + 6, mousey);
            line(mousex, mousey - 6, mousex, mousey + 6);
        }
        settextcolor(15);
        drawtext(4, 2, mouse ? "arrows move, the mouse paints, Esc ends" : "no mouse", nullptr);
        waitretrace();
    }
    removekeyboard();
    freeblock(canvas);
    pcexit(0);
}
