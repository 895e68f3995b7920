// Sprite files (loadsprites), each sprite then drawn on the screen.
#include "fuzzmachine.h"
#include "resource/resource.h"

using namespace zuk;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::heapcheck balance;
    // A small clip window: what a picture draws is a straight copy of its
    // rows, so a few rows and columns reach every branch of the clipping,
    // and the rest of a large picture would only cost time.
    setclip(0, 0, 47, 47);
    const char* path = fuzz::inputfile(data, size);
    uint8_t pal[768];
    spriteset set = {};
    fuzz::guarded([&] {
        loadsprites(pal, path, set);
        for (int i = 1; i < spritesetsize; i++)
            if (set[i]) {
                putblock(10, 10, set[i], 1);
                putblock(-3, 40, set[i], 0);
            }
    });
    freesprites(set);
    freeblock(set[200]); // freesprites leaves the last one, as the game always did
    set[200] = nullptr;
    return 0;
}
