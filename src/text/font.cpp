// Bitmap fonts and text drawing.
//
// A font is its file loaded unchanged: a 15-byte header, at byte 15 the
// position of the character table, and for every code a 16-bit position of
// its glyph record (width, height, then the bit rows, most significant bit
// leftmost). The drawing code paints whole row bytes, so a glyph's painted
// cell is 8 x bpr pixels wide while the pen advances only by its width.
#include "text/font.h"

#include <cstdio>

#include "gfx/gfx.h"
#include "platform/machine.h"
#include "resource/resource.h"

namespace zuk {

int16_t textcolor = 0, textback = 0, textpaint = 0, textpenx = 0;

namespace {

// Entering the graphics mode starts text out as opaque colour 1 on 0.
void resettext()
{
    textpaint = 2;
    textcolor = 1;
    textback = 0;
}
[[maybe_unused]] const bool resetsonmode = (onvgamode(resettext), true);

// The glyph of `code` (0..255), or an empty glyph when the font has none.
// A font in far memory is trusted only as far as its block goes: a table
// or glyph position past the end reads as "no glyph" rather than reading
// outside it. Fonts the caller keeps elsewhere are taken as they stand.
fontglyphview findglyph(int code, font f)
{
    uint32_t size = farsize(f);
    if (size == 0) size = UINT32_MAX;
    return fontglyphat(f, size, code);
}

// The paint rule shared by fonts and the built-in set.
template <void (*put)(int, int)> void paintbyte(uint8_t bits, int x, int y)
{
    for (int i = 0; i < 8; ++i) {
        bool fore = bits & (0x80 >> i);
        if (fore && textpaint != 1) {
            setcolor(textcolor);
            put(x + i, y);
        } else if (!fore && textpaint != 0) {
            setcolor(textback);
            put(x + i, y);
        }
    }
}

} // namespace

font loadfont(const char* name)
{
    FILE* file = openresource(name);
    if (!file) return nullptr;
    uint32_t size = resourcesize;
    if (farcoreleft() < size) outofmemory("Out of memory while allocating for a font!\n", size);
    uint8_t* buffer = nullptr;
    if (size <= maxfarbuffer) {
        // A request of 0 bytes still gets a buffer of its own (one byte), so
        // an empty font file is a font with no glyphs rather than null.
        buffer = static_cast<uint8_t*>(farmalloc(size ? size : 1));
        if (!buffer) outofmemory("Out of memory while allocating for a font!\n", size);
        if (size && std::fread(buffer, 1, size, file) != size) fatalgraphics("Read Failed.\n");
    }
    std::fclose(file);
    return buffer;
}

int drawchar(int code, int x, int y, font f)
{
    code &= 255;
    if (!f) {
        const uint8_t* shape = code < 128 ? builtin8x8[code] : nullptr;
        for (int r = 0; r < 8; ++r)
            paintbyte<plot>(shape ? shape[r] : 0, x, y + r);
        return 8;
    }
    fontglyphview g = findglyph(code, f);
    if (!g.rows) return 0;
    int cellright = x + 8 * static_cast<int>(g.bpr) - 1;
    int cellbottom = y + static_cast<int>(g.height) - 1;
    // The clip window lies on the page when set through setclip; the page's
    // own bounds are tested too, so fastplot never leaves the page.
    bool inside = x >= clipleft && x >= 0 && cellright <= clipright && cellright < 320 &&
                  y >= cliptop && y >= 0 && cellbottom <= clipbottom && cellbottom < 200;
    const uint8_t* row = g.rows;
    for (unsigned j = 0; j < g.height; ++j) {
        for (unsigned k = 0; k < g.bpr; ++k, ++row) {
            if (inside)
                paintbyte<fastplot>(*row, x + 8 * static_cast<int>(k), y + static_cast<int>(j));
            else
                paintbyte<plot>(*row, x + 8 * static_cast<int>(k), y + static_cast<int>(j));
        }
    }
    return static_cast<int>(g.width);
}

void drawtext(int x, int y, const char* str, font f)
{
    textpenx = static_cast<int16_t>(x);
    if (!str) return;
    for (const char* p = str; *p; ++p)
        textpenx =
            static_cast<int16_t>(textpenx + drawchar(static_cast<uint8_t>(*p), textpenx, y, f));
}

int textwidth(const char* str, font f)
{
    if (!str) return 0;
    int width = 0;
    for (const char* p = str; *p; ++p)
        width += f ? static_cast<int>(findglyph(static_cast<uint8_t>(*p), f).width) : 8;
    return width;
}

int textheight(const char* str, font f)
{
    if (!str) return 0;
    if (!f) return 8;
    unsigned height = 0;
    for (const char* p = str; *p; ++p) {
        fontglyphview g = findglyph(static_cast<uint8_t>(*p), f);
        if (g.rows && g.height > height) height = g.height;
    }
    return static_cast<int>(height);
}

void settextcolor(int c)
{
    textcolor = static_cast<int16_t>(c & 255);
}

void settextback(int c)
{
    textback = static_cast<int16_t>(c & 255);
}

void settextpaint(int mode)
{
    textpaint = static_cast<int16_t>(mode);
}

} // namespace zuk
