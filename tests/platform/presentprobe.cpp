// A small program for measuring how the window presents: it shows a
// picture that changes every frame (a bar one pixel further on each frame,
// like the play's scroll) or a still one of alternating black and white
// rows (to measure the scaling filter), for a number of frames, then ends.
//
//   presentprobe scroll|rows|keys FRAMES [machine options...]
//
// It prints "ready" once the first picture is up, and "frames N ticks T"
// at the end. "keys" scrolls too, and prints "key C" for every key read
// and "at frame F tick T samples S" every seventh frame (S: the audio
// samples mixed so far).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/machine.h"
#include "platform/options.h"

using namespace zuk;

using namespace zuk;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: presentprobe scroll|rows FRAMES [options]\n");
        return 2;
    }
    std::string pattern = argv[1];
    long count = std::atol(argv[2]);
    std::vector<char*> rest = {argv[0]};
    for (int i = 3; i < argc; ++i)
        rest.push_back(argv[i]);
    rest.push_back(nullptr);
    // Its screenshots are named as the game's, which the window tests look for.
    machinestart(
        int(rest.size()) - 1, rest.data(),
        programinfo{.name = "presentprobe", .title = "presentprobe", .shotname = "zuk-shot"});
    setvideomode(0x13);
    if (pattern == "rows")
        for (int y = 0; y < vgaheight; y += 2)
            std::memset(vgamemory + y * vgawidth, 15, vgawidth);
    waitretrace();
    std::printf("ready\n");
    std::fflush(stdout);
    uint32_t first = displaytick();
    for (long f = 0; f < count; ++f) {
        if (pattern == "keys") {
            while (kbhit())
                std::printf("key %d\n", getch());
            if (f % 7 == 0)
                std::printf("at frame %ld tick %u samples %llu\n", f, unsigned(displaytick()),
                            (unsigned long long)audiorendered());
            std::fflush(stdout);
        }
        if (pattern != "rows") {
            std::memset(vgamemory, 1, vgasize);
            for (int y = 0; y < vgaheight; ++y)
                std::memset(vgamemory + y * vgawidth + (f * 2) % (vgawidth - 16), 15, 16);
        }
        waitretrace();
    }
    std::printf("frames %ld ticks %u\n", count, unsigned(displaytick() - first));
    pcexit(0);
}
