// PNG files of indexed pictures: screenshots, and the tool's conversions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuk {

// An 8-bit indexed PNG as read: its size, colour indexes and palette.
struct pngimage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height colour indexes
    uint8_t palette[768] = {};   // 8-bit levels, red, green, blue
    int colours = 0;             // entries the file's palette holds
};

// Writes an 8-bit indexed PNG. `palette6` holds 256 entries of 6-bit DAC
// levels, widened to 8 bits as (c << 2) | (c >> 4). Written through the
// safe writer (host/safefile.h), so a failed write leaves no
// half-written file; "-" is standard output.
bool writepngindexed(const std::string& path, int width, int height, const uint8_t* pixels,
                     const uint8_t* palette6, std::string& error);

// The same picture as the bytes of a PNG file, for callers that write it
// themselves (a set of files that must appear together).
bool encodepngindexed(int width, int height, const uint8_t* pixels, const uint8_t* palette6,
                      std::vector<uint8_t>& out, std::string& error);

// Reads a palette-indexed PNG (bit depths 1, 2, 4 or 8; unpacked to one
// byte a pixel). Anything else is refused with a message in `error`.
// Files past `pngfilelimit` bytes are refused unread.
bool readpngindexed(const std::string& path, pngimage& image, std::string& error);
bool readpngmemory(const uint8_t* data, std::size_t size, pngimage& image, std::string& error);
inline constexpr std::size_t pngfilelimit = 32u << 20;

} // namespace zuk
