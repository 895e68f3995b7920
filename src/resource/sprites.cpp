// Sprite sets: a palette and up to 200 numbered images in one file,
// decoded by the sprite file's codec.
#include <cstring>

#include "formats/spritefile.h"
#include "gfx/gfx.h"
#include "resource/inside/streambytes.h"
#include "resource/resource.h"

namespace zuk {

namespace {

// Copies a sprite's pixels into its block. A block holds at most 320 x 200
// pixels (newblock keeps to the screen), so of a larger sprite only the
// top-left part that fits is kept. Pixels the file lacks stay as newblock
// captured them.
void copypixels(const uint8_t* data, const spriteentry& r, block b)
{
    std::size_t bw = std::size_t(blockwidth(b)), bh = std::size_t(blockheight(b));
    const uint8_t* from = data + r.pixels;
    uint8_t* pixels = b + 4;
    if (bw == r.width && bh == r.height) {
        std::memcpy(pixels, from, r.available);
        return;
    }
    std::size_t keep = r.width < bw ? r.width : bw;
    for (std::size_t row = 0; row < bh && row < r.height; row++) {
        std::size_t at = row * r.width;
        if (at >= r.available) return;
        std::size_t n = r.available - at < keep ? r.available - at : keep;
        std::memcpy(pixels + row * bw, from + at, n);
    }
}

} // namespace

void loadsprites(uint8_t* pal, const char* name, spriteset set)
{
    FILE* fp = openresource(name);
    if (!fp) return;
    streambytes file(fp);
    spritefileinfo info;
    // A file the codec finds faults in still loads as far as it reads.
    readspritefile(file.data(), file.size(), info);
    if (!info.tagged) {
        std::fclose(fp);
        return;
    }
    for (int i = 0; i < 256; i++)
        setrgb(i, info.palette[3 * i], info.palette[3 * i + 1], info.palette[3 * i + 2], pal);
    writepalette(0, 255, pal);
    for (const spriteentry& r : info.sprites) {
        block b = newblock(0, 0, int(r.width) - 1, int(r.height) - 1);
        copypixels(file.data(), r, b);
        set[r.number] = b;
    }
    std::fclose(fp);
}

void freesprites(spriteset set)
{
    for (int i = 1; i < maxsprites; i++) {
        if (set[i]) freeblock(set[i]);
        set[i] = nullptr;
    }
}

} // namespace zuk
