// Block files (loadblock) and packed pictures (loadpak), each drawn.
#include "fuzzmachine.h"
#include "resource/resource.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = fuzz::inputfile(data, size, ".pic");
    for (bool packed : {false, true})
        fuzz::guarded([&] {
            block pic = packed ? loadpak(path) : loadblock(path);
            if (!pic) return;
            putblock(0, 0, pic, 0);
            putblock(-3, 190, pic, 1);
            freeblock(pic);
        });
    return 0;
}
