// CMF songs: started through the FM driver as the game starts them, then
// played on by the driver's timer tick until they end (or for a while).
#include <cstring>

#include "fuzzmachine.h"
#include "platform/audio.h"
#include "sound/cmfplayer.h"
#include "sound/fmdriver.h"

using namespace zuk;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine(true);
    initfmdriver();
    if (!fmdriverinstalled()) {
        std::fprintf(stderr, "music fuzzer: the FM driver did not install\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::heapcheck balance;
    // The song lies in a far block of its own size, as the game loads it.
    auto* file = static_cast<uint8_t*>(farmalloc(uint32_t(size ? size : 1)));
    if (size) std::memcpy(file, data, size);
    startmusic(file);
    audiolock();
    for (int tick = 0; tick < 20000 && cmfplaying(); tick++)
        cmftick();
    audiounlock();
    resetfmdriver();
    farfree(file);
    return 0;
}
