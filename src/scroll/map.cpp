// The world map: a width byte, a height byte, then one tile byte a cell.
#include <cstdio>

#include "platform/machine.h"
#include "resource/resource.h"
#include "scroll/map.h"

int16_t mapwidth = 0, mapheight = 0;

uint8_t* loadmap(const char* name)
{
    FILE* fp = openresource(name);
    if (!fp) return nullptr;
    // The sizes are set before anything is tested, as the game expects;
    // a missing size byte reads as 0 and so fails as an empty map.
    int w = std::getc(fp);
    int h = std::getc(fp);
    mapwidth = int16_t(w == EOF ? 0 : w);
    mapheight = int16_t(h == EOF ? 0 : h);
    uint32_t size = uint32_t(mapwidth) * uint32_t(mapheight);
    if (farcoreleft() < size) {
        std::fclose(fp);
        outofmemory("Out of memory while allocating for a map!\n", size);
    }
    // A map without cells counts as a failed read.
    auto* map = size ? static_cast<uint8_t*>(farmalloc(size)) : nullptr;
    if (size && !map) {
        std::fclose(fp);
        outofmemory("Out of memory while allocating for a map!\n", size);
    }
    if (size == 0 || std::fread(map, 1, size, fp) != size) {
        std::fclose(fp);
        if (map) farfree(map);
        fatalgraphics("Read Failed (MAP).\n");
    }
    std::fclose(fp);
    return map;
}

void freemap(uint8_t* map)
{
    if (map) farfree(map);
}
