// Font files (loadfont), then text drawn and measured in the loaded font.
#include "fuzzmachine.h"
#include "text/font.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = fuzz::inputfile(data, size, ".fnt");
    fuzz::guarded([&] {
        font f = loadfont(path);
        if (!f) return;
        // Every code, the top half too, near the corners of the screen.
        char all[256];
        for (int i = 0; i < 255; i++)
            all[i] = char(i + 1);
        all[255] = 0;
        for (int mode = 0; mode < 2; mode++) {
            settextpaint(mode);
            drawtext(0, 0, all, f);
            drawtext(300, 190, "Wg\n|", f);
            drawtext(-5, -5, "Az", f);
        }
        volatile int w = textwidth(all, f) + textheight(all, f);
        (void)w;
        farfree(f);
    });
    return 0;
}
