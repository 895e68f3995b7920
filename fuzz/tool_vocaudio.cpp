// Any sound file into a voice file (voc from-audio) as a whole: the
// length refused from the header, the mix to mono, the resampling to the
// time constant's rate and the voice file's writer.
#include "fuzztool.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::heapcheck balance;
    fuzz::quietstderr quiet; // libmpg123's notes on damaged frames
    fuzz::convert({"voc", "from-audio"}, data, size, "out.voc");
    return 0;
}
