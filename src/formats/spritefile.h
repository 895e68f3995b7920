// Sprite files: 2 bytes not interpreted, the 13-byte tag, the 768-byte
// palette (6-bit levels), the signed 16-bit count, then one record a
// number: a 16-bit flag, and when it is 1 a 16-bit width, a 16-bit height
// and the pixels row by row. Bytes in, bytes out: the game's loadsprites
// and zuktool spr read and write through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "formats/report.h"

namespace zuk {

// The tag at offset 2 (compared in any case).
inline constexpr char spritetag[] = " Sprite File ";

inline constexpr int spritetagsize = 13;      // the tag's bytes, without a terminator
inline constexpr int spritecountoffset = 783; // where the count is: 2 + 13 + 768 palette bytes
inline constexpr int maxsprites = 200;        // the highest sprite number a file gives the game

// One sprite of a file as readspritefile finds it: its number (1..200),
// its size in pixels, where its pixels start in the file's bytes and how
// many of them the file holds (fewer than width x height when cut short).
struct spriteentry {
    int number = 0;
    unsigned width = 0;
    unsigned height = 0;
    std::size_t pixels = 0;    // offset of the first pixel
    std::size_t available = 0; // of its width x height pixels, those the file holds
};

// What readspritefile finds in a sprite file: the tag, the palette, the
// count as stored and the sprites (see spriteentry) in file order.
struct spritefileinfo {
    // Whether the tag is there (any case): without it the game loads
    // nothing at all.
    bool tagged = false;
    uint8_t palette[768] = {}; // levels as stored; bytes not there read as 0
    int count = 0;             // as stored (signed), 0 when not there
    std::vector<spriteentry> sprites;
};

// Reads a sprite file as the game does: palette and count bytes that are
// missing read as 0; the records of numbers 1..200 (no further) until one
// cannot be read whole, each sprite with the pixels that are there. The
// report's faults: too short for a whole header, no tag, a record or
// sprite cut short, a size outside 1..320 x 1..200; its warning: a count
// above 200.
formatreport readspritefile(const uint8_t* data, std::size_t size, spritefileinfo& info);

// A sprite file from a palette and numbered sprites (1..200, each
// width x height pixels); numbers up to the highest that are absent get a
// record with flag 0.
struct spriteimage {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> pixels;
};
// encodespritefile(palette, sprites): `palette` is 768 bytes of 6-bit
// levels; returns the file's bytes, readable back by readspritefile.
std::vector<uint8_t> encodespritefile(const uint8_t* palette,
                                      const std::map<int, spriteimage>& sprites);

} // namespace zuk
