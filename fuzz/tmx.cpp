// Tiled maps (map from-tmx): XML, CSV, base64 and zlib or gzip layers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/codec/codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    codec::levelmap map;
    std::string error;
    if (codec::readtmx(std::string(reinterpret_cast<const char*>(data), size), map, error) &&
        map.cells.size() != std::size_t(map.width) * std::size_t(map.height))
        __builtin_trap();
    return 0;
}
