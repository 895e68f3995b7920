// Picture files: block files (".blk": a 16-bit width, a 16-bit height, then
// the pixels row by row, the block's own bytes) and packed pictures
// (".pak": the same header, then run-length records of two bytes c, v: c > 0
// is a run of c pixels of colour v; 0, 1 ends the picture; 0, v >= 2 is a
// literal stretch of the v bytes that follow; 0, 0 does nothing).
// Bytes in, bytes out: the game's loaders (resource/pictures.cpp) and
// zuktool blk and pak decode and encode through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/report.h"

namespace zuk {

inline constexpr int pictureheadersize = 4; // the header's bytes: width and height, 16 bits each

// The header of a file of `size` bytes; bytes that are not there read as 0.
struct pictureheader {
    unsigned width = 0;
    unsigned height = 0;
    std::size_t pixels() const { return std::size_t(width) * height; }
};
// readpictureheader(data, size): the width and height at the file's start;
// returns the two 16-bit little-endian words, a byte past `size` read as 0.
pictureheader readpictureheader(const uint8_t* data, std::size_t size);

// Decodes into `pixels` (room for header.pixels() bytes, set beforehand to
// what missing pixels should be), as the game loads: a block file gives the
// pixels it holds; a packed picture's records that run past the last pixel
// are read but their extra pixels dropped, and a file that ends before its
// end record gives what it has. The report tells every such departure.
// A null `pixels` only checks the file (a block file's header can ask for
// more than is sensible to allocate before the check).
formatreport decodeblk(const uint8_t* data, std::size_t size, uint8_t* pixels);
formatreport decodepak(const uint8_t* data, std::size_t size, uint8_t* pixels);

// Files that the decoders read back unchanged.
std::vector<uint8_t> encodeblk(unsigned width, unsigned height, const uint8_t* pixels);
// Runs of 2 or more equal pixels become runs (up to 255 a record); what
// lies between them goes out as literal stretches of 2..255 bytes. A
// stretch of one pixel would read as the end record, so it becomes a run
// of 1.
std::vector<uint8_t> encodepak(unsigned width, unsigned height, const uint8_t* pixels);

} // namespace zuk
