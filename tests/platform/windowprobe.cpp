// A small program on the machine for the backend tests: it shows a known
// picture and reports on standard output what reaches it.
//
//   mouse AX BX             the driver's answer to a reset
//   ready                   the picture is up
//   scan XX                 every byte through the vector-9 chain (hex)
//   key N                   every DOS read (getch), 0 then the scan code
//   pointer X Y B           the mouse read, when it changed
//
// The picture: a white frame round the whole screen, a green field inside
// it, and a red, a blue and a yellow square. Q ends it with exit code 0.
#include <cstdio>
#include <cstring>

#include "platform/machine.h"
#include "platform/options.h"

using namespace zuk;

using namespace zuk;

namespace {

interrupthandler previous;

void probehandler()
{
    std::printf("scan %02X\n", inportb(0x60));
    std::fflush(stdout);
    previous();
}

void fill(int x1, int y1, int x2, int y2, uint8_t colour)
{
    for (int y = y1; y <= y2; ++y)
        std::memset(vgamemory + y * vgawidth + x1, colour, size_t(x2 - x1 + 1));
}

} // namespace

int main(int argc, char** argv)
{
    // Its screenshots are named as the game's, which the window tests look for.
    machinestart(
        argc, argv,
        programinfo{.name = "windowprobe", .title = "windowprobe", .shotname = "zuk-shot"});
    registers regs{};
    int33(regs);
    std::printf("mouse %04X %04X\n", regs.ax, regs.bx);
    bool mouse = regs.ax == 0xFFFF;

    setvideomode(0x13);
    fill(0, 0, 319, 199, 15);
    fill(1, 1, 318, 198, 2);
    fill(20, 20, 59, 59, 4);      // red
    fill(140, 80, 179, 119, 1);   // blue
    fill(260, 140, 299, 179, 14); // yellow
    if (mouse) {
        regs = {};
        regs.ax = 1;
        int33(regs);
    }
    waitretrace();
    std::printf("ready\n");
    std::fflush(stdout);

    previous = getvect(9);
    setvect(9, probehandler);
    int lastx = -1, lasty = -1, lastb = -1;
    for (;;) {
        while (kbhit()) {
            int c = getch();
            std::printf("key %d\n", c);
            std::fflush(stdout);
            if (c == 'q') pcexit(0);
        }
        if (mouse) {
            regs = {};
            regs.ax = 3;
            int33(regs);
            if (regs.cx != lastx || regs.dx != lasty || regs.bx != lastb) {
                lastx = regs.cx;
                lasty = regs.dx;
                lastb = regs.bx;
                std::printf("pointer %d %d %d\n", lastx, lasty, lastb);
                std::fflush(stdout);
            }
        }
        waitretrace();
    }
}
