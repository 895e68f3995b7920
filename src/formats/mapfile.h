// World maps: a width byte, a height byte, then one tile byte a cell, row
// by row. Bytes in, bytes out: the game's loadmap and zuktool map read and
// write through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/report.h"

namespace zuk {

// A map file as read: its size bytes and where its cells lie in the input.
struct mapinfo {
    unsigned width = 0;  // 0 when the byte is not there
    unsigned height = 0; // likewise
    const uint8_t* cells = nullptr;
    std::size_t available = 0; // cell bytes the file holds (beyond its size too)
    std::size_t cellcount() const { return std::size_t(width) * height; }
};

// Faults: shorter than the two size bytes, no cells (width or height 0),
// fewer cells than the size asks for; warning: bytes after the last cell.
formatreport readmapfile(const uint8_t* data, std::size_t size, mapinfo& map);

// A map file: the width and height bytes, then the width x height cells
// row by row.
std::vector<uint8_t> encodemap(unsigned width, unsigned height, const uint8_t* cells);

} // namespace zuk
