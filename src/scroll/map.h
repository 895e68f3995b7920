// The world map: a grid of tile numbers, mapwidth x mapheight, row by row.
#pragma once

#include <cstdint>

namespace zuk {

// The loaded map's width and height in tiles (set by loadmap).
extern int16_t mapwidth, mapheight;

// A fresh copy of the map file's cells in a new far buffer, or null (no
// library named and no such disk file).
uint8_t* loadmap(const char* name);
void freemap(uint8_t* map);

} // namespace zuk
