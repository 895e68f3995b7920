// Standard MIDI Files into songs (cmf from-midi) as a whole: the reader,
// the tempo map, the channel and drum mapping and the song's writer.
#include "fuzztool.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::heapcheck balance;
    // Half the inputs (by their last byte) are cut at two seconds, which
    // takes the other path through the events.
    if (size && data[size - 1] & 1)
        fuzz::convert({"cmf", "from-midi", "--length", "2"}, data, size, "out.cmf");
    else
        fuzz::convert({"cmf", "from-midi"}, data, size, "out.cmf");
    return 0;
}
