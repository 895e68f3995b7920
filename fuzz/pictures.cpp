// Block files (loadblock) and packed pictures (loadpak), each drawn.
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
    for (bool packed : {false, true})
        fuzz::guarded([&] {
            block pic = packed ? loadpak(path) : loadblock(path);
            if (!pic) return;
            putblock(0, 0, pic, 0);
            putblock(-3, 40, pic, 1);
            freeblock(pic);
        });
    return 0;
}
