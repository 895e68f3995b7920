// WAV files into voice files (voc from-wav), the WAV reader and the resampler.
#include "fuzztool.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::heapcheck balance;
    fuzz::convert({"voc", "from-wav"}, data, size, "out.voc");
    return 0;
}
