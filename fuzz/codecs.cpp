// The byte-level codecs of the game's formats, straight on the input: fonts,
// maps, block files and packed pictures, sprite files. Whatever a reader
// gives must lie inside the input, and what reads cleanly must come back the
// same through its encoder.
#include <cstring>
#include <vector>

#include "formats/fontfile.h"
#include "formats/mapfile.h"
#include "formats/picturefile.h"
#include "formats/spritefile.h"

using namespace zuk;

namespace {

bool inside(const uint8_t* p, std::size_t n, const uint8_t* data, std::size_t size)
{
    return n == 0 || (p >= data && p + n <= data + size);
}

void fonts(const uint8_t* data, std::size_t size)
{
    std::vector<fontglyphview> glyphs;
    formatreport report = readfontfile(data, size, glyphs);
    for (const fontglyphview& g : glyphs)
        if (g.rows && !inside(g.rows, std::size_t(g.height) * g.bpr, data, size)) __builtin_trap();
    for (int code = -1; code <= 128; code++) {
        fontglyphview g = fontglyphat(data, uint32_t(size), code);
        if (g.rows && !inside(g.rows, std::size_t(g.height) * g.bpr, data, size)) __builtin_trap();
    }
    (void)report.ok();
}

void maps(const uint8_t* data, std::size_t size)
{
    mapinfo map;
    if (!readmapfile(data, size, map).ok()) return;
    if (!inside(map.cells, map.cellcount(), data, size)) __builtin_trap();
    std::vector<uint8_t> again = encodemap(map.width, map.height, map.cells);
    if (std::memcmp(again.data(), data, again.size()) != 0) __builtin_trap();
}

void pictures(const uint8_t* data, std::size_t size)
{
    pictureheader h = readpictureheader(data, size);
    // The check alone for pictures too large to hold; the far-buffer
    // limit keeps the real ones small.
    std::vector<uint8_t> pixels(h.pixels() <= (1u << 16) ? h.pixels() : 0);
    uint8_t* out = h.pixels() <= (1u << 16) ? pixels.data() : nullptr;
    if (decodeblk(data, size, out).ok() && out) {
        std::vector<uint8_t> again = encodeblk(h.width, h.height, out);
        if (again.size() > size || std::memcmp(again.data(), data, again.size()) != 0)
            __builtin_trap();
    }
    if (decodepak(data, size, out).ok() && out) {
        std::vector<uint8_t> again = encodepak(h.width, h.height, out), back(pixels.size());
        if (!decodepak(again.data(), again.size(), back.data()).ok() || back != pixels)
            __builtin_trap();
    }
}

void sprites(const uint8_t* data, std::size_t size)
{
    spritefileinfo info;
    readspritefile(data, size, info);
    for (const spriteentry& s : info.sprites)
        if (s.available && !inside(data + s.pixels, s.available, data, size)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fonts(data, size);
    maps(data, size);
    pictures(data, size);
    sprites(data, size);
    return 0;
}
