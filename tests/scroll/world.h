// A small world for the scroll engine's tests, built in memory: tiles whose
// every pixel differs from its neighbours (so a band one pixel off shows),
// object sprites with transparent holes, a map, and a plain reference
// renderer that draws the view tile by tile and object by object.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "platform/machine.h"
#include "scroll/map.h"
#include "scroll/scroll.h"

using namespace zuk;

namespace world {

// Tile t's pixel (x, y): never 0, and different for each tile and place.
inline uint8_t tilepixel(int t, int x, int y)
{
    return static_cast<uint8_t>(1 + (t * 37 + x * 7 + y * 19 + ((x * y) & 5)) % 254);
}

// A w x h block of the given pixels, made from the screen as loaders do.
template <class F> block makeblock(int w, int h, F pixel)
{
    resetpage();
    block b = newblock(0, 0, w - 1, h - 1);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            b[4 + y * w + x] = pixel(x, y);
    return b;
}

inline void freeset(spriteset set)
{
    for (int i = 0; i < spritesetsize; i++) {
        freeblock(set[i]);
        set[i] = nullptr;
    }
}

// Tiles 1..40 except 7 and 30, which are left without a block.
inline void maketiles()
{
    freeset(tileset);
    for (int t = 1; t <= 40; t++)
        if (t != 7 && t != 30)
            tileset[t] = makeblock(16, 16, [t](int x, int y) { return tilepixel(t, x, y); });
}

// Sprites 1..12 of assorted sizes with colour-0 holes; 5 is left empty.
inline void makesprites()
{
    freeset(objectsprites);
    for (int s = 1; s <= 12; s++) {
        if (s == 5) continue;
        int w = 3 + s * 3, h = 2 + s * 2;
        objectsprites[s] = makeblock(w, h, [s](int x, int y) {
            return static_cast<uint8_t>((x + y) % 4 == 0 ? 0 : 200 + s);
        });
    }
}

struct worldmap {
    std::vector<uint8_t> cells;
    int width = 0, height = 0;
    uint8_t* data() { return cells.data(); }
};

// A map of random cells: mostly tiles with blocks, some blanks (201), some
// values without a block (0, 7, 30, 230).
inline worldmap randommap(int width, int height, std::mt19937& rng)
{
    static const uint8_t odd[] = {201, 201, 201, 0, 7, 30, 230};
    worldmap m;
    m.width = width;
    m.height = height;
    m.cells.resize(static_cast<size_t>(width * height));
    for (auto& c : m.cells) {
        int r = static_cast<int>(rng() % 10);
        c = r < 8 ? static_cast<uint8_t>(1 + rng() % 40) : odd[rng() % sizeof odd];
    }
    mapwidth = static_cast<int16_t>(width);
    mapheight = static_cast<int16_t>(height);
    return m;
}

// The world pixel (wx, wy) as the map's cells show it.
inline uint8_t worldpixel(const worldmap& m, int wx, int wy)
{
    int t = m.cells[static_cast<size_t>((wy >> 4) * m.width + (wx >> 4))];
    if (t < 1 || t > 200 || !tileset[t]) return 0;
    block b = tileset[t];
    return b[4 + (wy & 15) * 16 + (wx & 15)];
}

// The window as it should look: every view pixel from its tile, then the
// visible objects in index order, colour 0 transparent, cut at the edges.
inline std::vector<uint8_t> reference(const worldmap& m, bool objects)
{
    int w = winright + 1, h = winbottom + 1;
    std::vector<uint8_t> out(static_cast<size_t>(w * h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            out[static_cast<size_t>(y * w + x)] = worldpixel(m, viewx + x, viewy + y);
    if (!objects) return out;
    int last = lastobject > objectcount - 1 ? objectcount - 1 : lastobject;
    for (int i = 0; i <= last; i++) {
        const objectrecord& o = objecttable[i];
        int s = o.sprite;
        if (o.on != 1 || s < 0 || !objectsprites[s]) continue;
        block b = objectsprites[s];
        int bw = blockwidth(b), bh = blockheight(b);
        // Visible by the engine's rule: it starts left of the window's last
        // column and above its last row, and reaches into the view.
        if (!(o.x < viewx + winright && o.y < viewy + winbottom && o.x + bw > viewx &&
              o.y + bh > viewy))
            continue;
        for (int y = 0; y < bh; y++)
            for (int x = 0; x < bw; x++) {
                int vx = o.x + x - viewx, vy = o.y + y - viewy;
                uint8_t c = b[4 + y * bw + x];
                if (c && vx >= 0 && vy >= 0 && vx < w && vy < h)
                    out[static_cast<size_t>(vy * w + vx)] = c;
            }
    }
    return out;
}

inline std::vector<uint8_t> windowpixels()
{
    int w = winright + 1, h = winbottom + 1;
    std::vector<uint8_t> out(static_cast<size_t>(w * h));
    for (int y = 0; y < h; y++)
        std::memcpy(&out[static_cast<size_t>(y * w)], windowpage + 4 + y * 320,
                    static_cast<size_t>(w));
    return out;
}

// Empty when the window page matches, else where it first differs.
inline std::string windowdiff(const worldmap& m, bool objects)
{
    auto want = reference(m, objects);
    auto got = windowpixels();
    int w = winright + 1;
    for (size_t i = 0; i < want.size(); i++)
        if (want[i] != got[i])
            return "first difference at view (" + std::to_string(i % w) + ", " +
                   std::to_string(i / w) + "): got " + std::to_string(got[i]) + ", want " +
                   std::to_string(want[i]) + "; view (" + std::to_string(viewx) + ", " +
                   std::to_string(viewy) + "), split (" + std::to_string(splitx) + ", " +
                   std::to_string(splity) + ")";
    return {};
}

inline void clearobjects()
{
    std::memset(objecttable, 0, sizeof objecttable);
    lastobject = 0;
}

} // namespace world
