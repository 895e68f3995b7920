// hello: the smallest complete toolkit program. It starts the machine,
// enters the 320x200x256 mode, draws with the primitives, copies a piece
// of the screen as a block, writes text in the built-in 8x8 font and waits
// for a key.
#include <cstdio>

#include "gfx/gfx.h"
#include "platform/machine.h"
#include "text/font.h"

using namespace zuk;

int main(int argc, char** argv)
{
    machinestart(argc, argv, "hello"); // --headless, --input, --shot, ...
    vgamode();                         // page = screen, clip = screen

    // A palette: a ramp of blues in entries 16..31, yellow in 14.
    uint8_t pal[768] = {};
    for (int i = 0; i < 16; i++)
        setrgb(16 + i, 0, i * 2, 20 + i * 2, pal);
    setrgb(14, 63, 58, 10, pal);
    writepalette(14, 31, pal + 14 * 3);

    clearpage(16);
    for (int y = 0; y < 200; y += 2) {
        setcolor(16 + y * 16 / 200);
        line(0, y, 319, y);
    }
    setcolor(14);
    rectangle(10, 10, 309, 189);
    bar(20, 20, 59, 59);
    setcolor(31);
    line(20, 20, 59, 59);

    // A block: the square just drawn, put down again three times, the last
    // with colour 0 transparent.
    block square = newblock(20, 20, 59, 59);
    putblock(70, 20, square, 0);
    putblock(120, 20, square, 0);
    putblock(170, 20, square, 1);
    freeblock(square);

    settextcolor(14);
    settextpaint(0); // foreground pixels only: the stripes show through
    drawtext(20, 80, "Hello from the toolkit.", nullptr);
    char size[40];
    std::snprintf(size, sizeof size, "%d x %d pixels", vgawidth, vgaheight);
    drawtext(20, 96, size, nullptr);
    drawtext(20, 170, "Press a key.", nullptr);

    waitretrace(); // the picture reaches the display
    getch();       // waits for a key (headless: the next scripted one)
    pcexit(0);     // exit routines, text mode, exit code 0
}
