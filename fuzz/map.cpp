// World maps (loadmap): every cell the sizes promise is read.
#include "scroll/map.h"
#include "fuzzmachine.h"

using namespace zuk;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Set up before the guarded call, so its check runs after freemap; a fatal end in loadmap
    // skips freemap, and the far heap must still balance.
    fuzz::heapcheck balance;
    const char* path = fuzz::inputfile(data, size);
    fuzz::guarded([&] {
        uint8_t* map = loadmap(path);
        volatile unsigned sum = 0;
        for (int i = 0; i < mapwidth * mapheight; i++)
            sum = sum + map[i];
        freemap(map);
    });
    return 0;
}
