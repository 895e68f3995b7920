// Voice files into WAV (voc to-wav): the block decoder and the resampler, both bounded.
#include "fuzztool.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::heapcheck balance;
    fuzz::convert({"voc", "to-wav"}, data, size, "out.wav");
    return 0;
}
