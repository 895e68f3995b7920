// Indexed PNG pictures (readpngmemory), the reader behind every from-png
// command: libpng's errors must come back as a refusal that leaks nothing.
#include "formats/pngfile.h"

using namespace zuk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pngimage image;
    std::string error;
    if (readpngmemory(data, size, image, error)) {
        if (image.pixels.size() != size_t(image.width) * size_t(image.height)) __builtin_trap();
        volatile unsigned sum = 0;
        for (uint8_t p : image.pixels)
            sum = sum + p;
    }
    return 0;
}
