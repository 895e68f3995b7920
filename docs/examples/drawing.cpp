// drawing: the primitives of gfx/gfx.h on the 320x200x256 screen. A fan of
// lines in a colour ramp, nested rectangles, bars cut by a clip window and
// a row of plotted points; a key ends it.
#include "gfx/gfx.h"
#include "platform/machine.h"
#include "text/font.h"

using namespace zuk;

int main(int argc, char** argv)
{
    machinestart(argc, argv, "drawing");
    vgamode();

    // A ramp from red to blue in entries 32..63, white in 15. Levels are
    // the DAC's six bits, 0..63.
    uint8_t pal[768] = {};
    for (int i = 0; i < 32; i++)
        setrgb(32 + i, 63 - i * 2, 8, i * 2, pal);
    setrgb(15, 63, 63, 63, pal);
    writepalette(0, 255, pal);
    clearpage(0);

    // Lines include both ends and are clipped to the clip window.
    for (int i = 0; i < 32; i++) {
        setcolor(32 + i);
        line(0, 199, 150, 20 + i * 5);
    }
    for (int i = 0; i < 8; i++) {
        setcolor(32 + i * 4);
        rectangle(170 + i * 5, 20 + i * 4, 309 - i * 5, 90 - i * 4);
    }

    // Inside a clip window only the part of each bar within it is filled;
    // the white frame shows the window's edges.
    setclip(180, 110, 299, 179);
    for (int i = 0; i < 6; i++) {
        setcolor(33 + i * 5);
        bar(150 + i * 22, 100 + i * 8, 195 + i * 22, 192 - i * 4);
    }
    setclip(0, 0, 319, 199);
    setcolor(15);
    rectangle(179, 109, 300, 180);

    // plot tests the clip window, fastplot does not.
    for (int x = 0; x < 320; x += 4)
        plot(x, 196);

    settextcolor(15);
    settextpaint(0);
    drawtext(8, 4, "line, rectangle, bar, plot, setclip", nullptr);
    waitretrace();
    getch();
    pcexit(0);
}
