// Font sources (fnt from-text): the glyph text reader and the font writer.
#include "fuzztool.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::heapcheck balance;
    fuzz::convert({"fnt", "from-text"}, data, size, "out.fnt");
    return 0;
}
