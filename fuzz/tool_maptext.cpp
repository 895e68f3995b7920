// Map sources (map from-text): the text map reader and the map writer.
#include "fuzztool.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::heapcheck balance;
    fuzz::convert({"map", "from-text"}, data, size, "out.map");
    return 0;
}
