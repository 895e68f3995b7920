// The world map: a width byte, a height byte, then one tile byte a cell,
// decoded by the map file's codec.
#include <cstdio>
#include <cstring>

#include "formats/mapfile.h"
#include "platform/machine.h"
#include "resource/inside/streambytes.h"
#include "resource/resource.h"
#include "scroll/map.h"

namespace zuk {

int16_t mapwidth = 0, mapheight = 0;

uint8_t* loadmap(const char* name)
{
    FILE* fp = openresource(name);
    if (!fp) return nullptr;
    streambytes file(fp);
    mapinfo info;
    readmapfile(file.data(), file.size(), info);
    // The sizes are set before anything is tested, as the game expects;
    // a missing size byte reads as 0 and so fails as an empty map.
    mapwidth = int16_t(info.width);
    mapheight = int16_t(info.height);
    uint32_t size = uint32_t(info.cellcount());
    if (farcoreleft() < size) {
        std::fclose(fp);
        outofmemory("Out of memory while allocating for a map!\n", size);
    }
    // A map without cells, or with fewer than its size asks for, counts as
    // a failed read.
    auto* map = size ? static_cast<uint8_t*>(farmalloc(size)) : nullptr;
    if (size && !map) {
        std::fclose(fp);
        outofmemory("Out of memory while allocating for a map!\n", size);
    }
    if (size == 0 || info.available < size) {
        std::fclose(fp);
        if (map) farfree(map);
        fatalgraphics("Read Failed (MAP).\n");
    }
    std::memcpy(map, info.cells, size);
    std::fclose(fp);
    return map;
}

void freemap(uint8_t* map)
{
    if (map) farfree(map);
}

} // namespace zuk
