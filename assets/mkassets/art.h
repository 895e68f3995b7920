// Drawing helpers shared by every picture the asset generator makes: an
// indexed canvas, the game palette's ramps, ordered dithering and
// deterministic noise. Everything here is integer or plain double
// arithmetic with no state outside the arguments, so the same program
// writes the same bytes on every run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

// ---------------------------------------------------------------- palette
// The game palette is built from ramps of 16 entries, darkest first, so a
// shade is base + level. A few entries have fixed roles in the game.
enum ramp : int {
    space = 16,   // deep navy: the sky of space, the editor strip's background (20)
    nebula = 32,  // violet haze
    steel = 48,   // cool grey metal
    rock = 64,    // brown stone
    fire = 80,    // red, orange, yellow, white
    green = 96,   // alien growths, energy
    teal = 112,   // glass and lights (15 entries)
    red = 128,    // warning paint, hot metal
    gold = 145,   // brass and signs (15 entries)
    bronze = 160, // copper plating
    violet = 176, // enemy hulls
    haze = 192,   // distant structures
    dusk = 208,   // horizon glow
    ice = 224,    // pale blue highlights
    grey = 240,   // neutral grey (13 entries)
};

constexpr int black = 0;
constexpr int white = 1;       // menu titles and items
constexpr int editback = 20;   // the option editor's background
constexpr int energycol = 127; // the energy gauge
constexpr int highlight = 144; // the menu's highlighted item
constexpr int uilight = 253, uibar = 254, uiline = 255;
constexpr int star1 = 2, star2 = 3, star3 = 4, starblue = 5, staryellow = 6, starred = 7;

// 256 entries of 6-bit red, green, blue.
void makepalette(uint8_t pal[768]);

inline int rampsize(int base)
{
    return (base == teal || base == gold) ? 15 : base == grey ? 13 : 16;
}

// Colour of `base` at level v in 0..1, dithered with a 4x4 Bayer matrix at
// pixel (x, y), so smooth gradients come out as fine, regular patterns.
inline int bayer4(int x, int y)
{
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return m[y & 3][x & 3];
}
inline int shade(int base, double v, int x, int y)
{
    int n = rampsize(base);
    double level = std::clamp(v, 0.0, 1.0) * (n - 1);
    int i = (int)std::floor(level + (bayer4(x, y) + 0.5) / 16.0);
    return base + std::clamp(i, 0, n - 1);
}
inline int level(int base, int i)
{
    return base + std::clamp(i, 0, rampsize(base) - 1);
}

// ---------------------------------------------------------------- noise
inline uint32_t hash(uint32_t a, uint32_t b = 0, uint32_t c = 0)
{
    uint32_t h =
        a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
inline double hashf(uint32_t a, uint32_t b = 0, uint32_t c = 0)
{
    return (hash(a, b, c) & 0xFFFFFF) / 16777216.0;
}

// Value noise on a lattice of cell size `cell`; `period` > 0 wraps the
// lattice so the pattern tiles (a tile's left edge meets its right edge).
inline double vnoise(double x, double y, double cell, int period, uint32_t seed)
{
    double fx = x / cell, fy = y / cell;
    int x0 = (int)std::floor(fx), y0 = (int)std::floor(fy);
    double tx = fx - x0, ty = fy - y0;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int ix, int iy) {
        if (period > 0) {
            ix = ((ix % period) + period) % period;
            iy = ((iy % period) + period) % period;
        }
        return hashf((uint32_t)ix, (uint32_t)iy, seed);
    };
    double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}
// Sum of octaves; `size` is the tiling size in pixels (0: no tiling).
inline double fbm(double x, double y, double cell, int octaves, int size, uint32_t seed)
{
    double sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; o++) {
        int period = size > 0 ? std::max(1, (int)std::lround(size / cell)) : 0;
        sum += amp * vnoise(x, y, cell, period, seed + o * 101);
        norm += amp;
        amp *= 0.5;
        cell /= 2;
        if (cell < 1) break;
    }
    return sum / norm;
}

// ---------------------------------------------------------------- canvas
struct canvas {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    canvas() = default;
    canvas(int width, int height, int fill = 0)
        : w(width), h(height), px((size_t)width * height, (uint8_t)fill)
    {
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    uint8_t get(int x, int y) const { return inside(x, y) ? px[(size_t)y * w + x] : 0; }
    void set(int x, int y, int c)
    {
        if (inside(x, y)) px[(size_t)y * w + x] = (uint8_t)c;
    }
    void fill(int x0, int y0, int x1, int y1, int c)
    {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                set(x, y, c);
    }
    // Copies `src` with colour 0 transparent (or opaque when `opaque`).
    void blit(const canvas& src, int dx, int dy, bool opaque = false)
    {
        for (int y = 0; y < src.h; y++)
            for (int x = 0; x < src.w; x++) {
                int c = src.get(x, y);
                if (c || opaque) set(dx + x, dy + y, c);
            }
    }
    void line(int x0, int y0, int x1, int y1, int c)
    {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
        for (;;) {
            set(x0, y0, c);
            if (x0 == x1 && y0 == y1) break;
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    void rect(int x0, int y0, int x1, int y1, int c)
    {
        line(x0, y0, x1, y0, c);
        line(x0, y1, x1, y1, c);
        line(x0, y0, x0, y1, c);
        line(x1, y0, x1, y1, c);
    }
};

// A beveled box: `face` ramp level `mid`, lit from the top left.
void bevelbox(canvas& c, int x0, int y0, int x1, int y1, int base, int mid, int depth = 1);
// A lit sphere or dome: centre, radius, ramp; light from the upper left.
void sphere(canvas& c, double cx, double cy, double r, int base, double ambient = 0.15,
            bool upperhalf = false);
// A star field over the whole canvas region, deterministic from `seed`.
void stars(canvas& c, int x0, int y0, int x1, int y1, int count, uint32_t seed,
           bool onlyblack = true);

// ---------------------------------------------------------------- text
// A font read from the glyph source (the same file little.fnt is made
// from), for drawing text into pictures.
struct glyphfont {
    struct g {
        int width = 0;
        std::vector<std::string> rows;
    };
    g glyphs[128];
    int height = 0;
    bool load(const std::string& path, std::string& error);
    int textwidth(const std::string& s, int scale = 1) const;
    // Draws with colour `fg`; `shadow` >= 0 draws a one-pixel drop shadow.
    void draw(canvas& c, int x, int y, const std::string& s, int fg, int shadow = -1,
              int scale = 1) const;
    void drawcentred(canvas& c, int cx, int y, const std::string& s, int fg, int shadow = -1,
                     int scale = 1) const
    {
        draw(c, cx - textwidth(s, scale) / 2, y, s, fg, shadow, scale);
    }
};

} // namespace art
