// Sprite sets: a palette and up to 200 numbered images in one file.
#include <cstring>

#include "gfx/gfx.h"
#include "resource/resource.h"

namespace {

// A missing byte reads as 0, so a file cut short gives absent records.
int readbyte(FILE* fp)
{
    int c = std::getc(fp);
    return c == EOF ? 0 : c;
}

bool readword(FILE* fp, unsigned& value)
{
    uint8_t b[2];
    if (std::fread(b, 1, 2, fp) != 2) return false;
    value = unsigned(b[0]) | unsigned(b[1]) << 8;
    return true;
}

bool sametag(const uint8_t* tag)
{
    for (int i = 0; i < spritetagsize; i++) {
        int a = tag[i], b = uint8_t(spritetag[i]);
        if (a >= 'A' && a <= 'Z') a += 'a' - 'A';
        if (b >= 'A' && b <= 'Z') b += 'a' - 'A';
        if (a != b) return false;
    }
    return true;
}

// Reads a sprite's width x height pixels into its block. A block holds at
// most 320 x 200 pixels (newblock keeps to the screen), so of a larger
// sprite only the top-left part that fits is kept; the rest of its bytes
// are skipped so that the records after it are read from their own place.
void readpixels(FILE* fp, block b, unsigned width, unsigned height)
{
    unsigned bw = unsigned(blockwidth(b)), bh = unsigned(blockheight(b));
    uint8_t* pixels = b + 4;
    if (bw == width && bh == height) {
        std::size_t got = std::fread(pixels, 1, std::size_t(width) * height, fp);
        (void)got; // a short read leaves the rest as newblock captured it
        return;
    }
    for (unsigned row = 0; row < height; row++) {
        unsigned keep = row < bh ? (width < bw ? width : bw) : 0;
        if (keep && std::fread(pixels + std::size_t(row) * bw, 1, keep, fp) != keep) return;
        if (width > keep && std::fseek(fp, long(width - keep), SEEK_CUR) != 0) return;
    }
}

} // namespace

void loadsprites(uint8_t* pal, const char* name, spriteset set)
{
    FILE* fp = openresource(name);
    if (!fp) return;
    uint8_t head[2 + spritetagsize] = {};
    if (std::fread(head, 1, sizeof head, fp) != sizeof head || !sametag(head + 2)) {
        std::fclose(fp);
        return;
    }
    for (int i = 0; i < 256; i++) {
        int r = readbyte(fp);
        int g = readbyte(fp);
        int b = readbyte(fp);
        setrgb(i, r, g, b, pal);
    }
    writepalette(0, 255, pal);

    unsigned word = 0;
    int count = readword(fp, word) ? int16_t(word) : 0;
    // The set has room for sprite numbers up to 200; records past that
    // are not read.
    if (count > maxsprites) count = maxsprites;
    for (int i = 1; i <= count; i++) {
        unsigned flag = 0, width = 0, height = 0;
        if (!readword(fp, flag)) break;
        if (flag != 1) continue;
        if (!readword(fp, width) || !readword(fp, height)) break;
        block b = newblock(0, 0, int(width) - 1, int(height) - 1);
        readpixels(fp, b, width, height);
        set[i] = b;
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
