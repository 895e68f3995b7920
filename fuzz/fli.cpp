// FLI animations: the whole file through the player, and the same bytes
// as a run of chunks through the decoders in memory.
#include "anim/fli.h"
#include "formats/flidecode.h"
#include "fuzzmachine.h"

using namespace zuk;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::heapcheck balance;
    const char* path = fuzz::inputfile(data, size);
    fuzz::guarded([&] {
        startfli(path);
        flidelay = 0; // virtual time, but no need to count it
        playfli(path);
    });

    static uint8_t frame[fliframesize];
    uint8_t palette[768];
    const fliallocator alloc{farmalloc, farfree};
    flimemorysource in(data, size);
    uint8_t header[6];
    for (int chunk = 0; chunk < 64 && in.read(header, 6) == 6; chunk++)
        flidecodechunk(in, flidword(header), fliword(header + 4), frame, palette, alloc);

    int first = 0, last = -1;
    flidecodebrun(data, size, frame);
    flidecodelc(data, size, frame, first, last);
    return 0;
}
