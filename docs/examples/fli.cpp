// fli: the FLI animation player. Forty frames of a ball bouncing over a
// striped floor are written with the FLI encoder (the first frame packed
// whole, the others as changes to the one before), then played straight
// into video memory, twice; a key during a play ends that play.
#include <cmath>
#include <string>
#include <vector>

#include "anim/fli.h"
#include "formats/fliwriter.h"
#include "gfx/gfx.h"
#include "platform/machine.h"
#include "text/font.h"

using namespace zuk;

int main(int argc, char** argv)
{
    machinestart(argc, argv, "fli");
    vgamode();

    uint8_t pal[768] = {};
    for (int i = 0; i < 16; i++) {
        pal[3 * (16 + i) + 2] = uint8_t(20 + i * 2); // blue stripes
        pal[3 * (32 + i) + 0] = uint8_t(63);         // a red to yellow ball
        pal[3 * (32 + i) + 1] = uint8_t(i * 4);
    }
    fliwriter writer(4); // 4/70 s a frame
    std::vector<uint8_t> frame(320 * 200);
    for (int f = 0; f < 40; f++) {
        int cx = 20 + f * 7, cy = 150 - int(110 * std::fabs(std::sin(f * 0.25)));
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                int dx = x - cx, dy = y - cy;
                int d2 = dx * dx + dy * dy;
                uint8_t c = y >= 170 ? uint8_t(16 + ((x + y) / 8) % 16) : 0;
                if (d2 < 400) c = uint8_t(32 + d2 * 16 / 400);
                frame[std::size_t(y) * 320 + x] = c;
            }
        writer.addframe(frame.data(), pal);
    }
    std::string error;
    if (!writer.save("bounce.fli", error)) fatal("%s", error.c_str());

    // The frames decode straight into video memory; the file is read
    // through the library when one is named, from disk otherwise.
    fliframebuffer = vgamemory;
    playfli("bounce.fli");
    playfli("bounce.fli");
    settextcolor(15);
    settextpaint(0);
    drawtext(8, 8, "playfli, twice: a key to end", nullptr);
    waitretrace();
    getch();
    pcexit(0);
}
