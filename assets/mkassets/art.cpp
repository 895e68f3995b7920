/*
 * Builds the 256-entry palette and draws the shared shapes, star fields and text, with every pixel
 * written as a palette index rather than a colour. The drawing functions pick indices through
 * level and shade, which clamp to the ramp lengths in rampsize, so makepalette must fill the ramps
 * to those same lengths. Pixels go through canvas::set, which drops those outside the canvas, so
 * shapes may cross its edges. A glyphfont has to be loaded before it can measure or draw, since
 * both walk the glyph table that load fills.
 */
#include "art.h"

#include <fstream>

namespace art {

namespace {

struct rgb {
    double r, g, b;
};

// Fills n entries from `base` by interpolating between evenly spaced keys.
void rampfill(uint8_t pal[768], int base, int n, std::vector<rgb> keys)
{
    // With 16 entries and 5 keys, entry 5 lies at t = 5/15 * 4 = 1.33, a third of the way from key
    // 1 to key 2. Needs at least two keys.
    for (int i = 0; i < n; i++) {
        double t = n > 1 ? (double)i / (n - 1) * (keys.size() - 1) : 0;
        // The last entry has t equal to the last key's index; holding k one below it keeps keys[k
        // + 1] in range and gives f = 1, the last key exactly.
        int k = std::min((int)t, (int)keys.size() - 2);
        double f = t - k;
        rgb a = keys[k], b = keys[k + 1];
        pal[(base + i) * 3 + 0] = (uint8_t)std::lround(a.r + (b.r - a.r) * f);
        pal[(base + i) * 3 + 1] = (uint8_t)std::lround(a.g + (b.g - a.g) * f);
        pal[(base + i) * 3 + 2] = (uint8_t)std::lround(a.b + (b.b - a.b) * f);
    }
}

// Components are 6-bit, 0..63; i is an entry number, not a byte offset.
void put(uint8_t pal[768], int i, int r, int g, int b)
{
    pal[i * 3] = (uint8_t)r;
    pal[i * 3 + 1] = (uint8_t)g;
    pal[i * 3 + 2] = (uint8_t)b;
}

} // namespace

void makepalette(uint8_t pal[768])
{
    // Entry 0 is the only one not set below, so it stays black.
    std::fill(pal, pal + 768, 0);
    put(pal, white, 63, 63, 63);
    put(pal, star1, 14, 14, 20);
    put(pal, star2, 28, 28, 36);
    put(pal, star3, 50, 50, 56);
    put(pal, starblue, 34, 44, 63);
    put(pal, staryellow, 63, 58, 38);
    put(pal, starred, 60, 34, 28);
    // 8..15: a short warm-to-cool accent set for small details.
    put(pal, 8, 63, 0, 0);
    put(pal, 9, 0, 63, 0);
    put(pal, 10, 20, 30, 63);
    put(pal, 11, 63, 63, 0);
    put(pal, 12, 63, 0, 63);
    put(pal, 13, 0, 63, 63);
    put(pal, 14, 63, 32, 0);
    put(pal, 15, 32, 32, 32);
    rampfill(pal, space, 16, {{0, 0, 3}, {2, 3, 12}, {6, 10, 26}, {18, 26, 44}, {40, 48, 63}});
    rampfill(pal, nebula, 16, {{3, 0, 6}, {12, 3, 20}, {28, 10, 38}, {46, 26, 54}, {60, 48, 63}});
    rampfill(pal, steel, 16, {{2, 3, 5}, {10, 12, 16}, {24, 27, 32}, {40, 43, 48}, {62, 63, 63}});
    rampfill(pal, rock, 16, {{4, 2, 1}, {12, 7, 4}, {24, 15, 9}, {38, 27, 18}, {56, 46, 34}});
    rampfill(pal, fire, 16,
             {{8, 0, 0}, {30, 2, 0}, {52, 16, 0}, {63, 38, 4}, {63, 58, 24}, {63, 63, 56}});
    rampfill(pal, green, 16, {{0, 4, 1}, {2, 14, 4}, {8, 30, 8}, {22, 48, 14}, {44, 63, 34}});
    // Fifteen entries, 112..126, leave 127 free for energycol; gold likewise starts one late, at
    // 145, because highlight takes 144.
    rampfill(pal, teal, 15, {{0, 5, 6}, {2, 16, 20}, {8, 34, 40}, {24, 52, 58}, {48, 63, 63}});
    put(pal, energycol, 24, 63, 16);
    rampfill(pal, red, 16, {{6, 0, 1}, {22, 2, 3}, {42, 6, 6}, {58, 20, 16}, {63, 44, 40}});
    put(pal, highlight, 4, 10, 40);
    rampfill(pal, gold, 15, {{8, 5, 0}, {24, 16, 2}, {42, 32, 6}, {58, 50, 16}, {63, 62, 42}});
    rampfill(pal, bronze, 16, {{6, 3, 1}, {18, 9, 4}, {34, 19, 9}, {50, 34, 20}, {63, 54, 42}});
    rampfill(pal, violet, 16, {{4, 1, 8}, {14, 5, 22}, {28, 14, 40}, {42, 28, 56}, {58, 48, 63}});
    rampfill(pal, haze, 16, {{2, 3, 7}, {6, 8, 14}, {12, 15, 22}, {20, 23, 32}, {32, 36, 46}});
    rampfill(pal, dusk, 16, {{10, 2, 12}, {26, 6, 20}, {44, 14, 22}, {58, 30, 20}, {63, 50, 30}});
    rampfill(pal, ice, 16, {{4, 10, 20}, {12, 22, 36}, {26, 38, 50}, {40, 52, 60}, {58, 63, 63}});
    // Stops at 252, as the last three entries belong to the menu bar.
    rampfill(pal, grey, 13, {{3, 3, 3}, {16, 16, 16}, {32, 32, 32}, {56, 56, 56}});
    // The menu bar: a steel-blue grey face, a lighter and a darker edge.
    put(pal, uilight, 50, 50, 54);
    put(pal, uibar, 36, 36, 42);
    put(pal, uiline, 20, 20, 26);
}

void bevelbox(canvas& c, int x0, int y0, int x1, int y1, int base, int mid, int depth)
{
    // Corners are inclusive. Each ring fades towards the face: with mid 8 and depth 2 the top edge
    // is level 12, then 11, and the bottom 3, then 4.
    c.fill(x0, y0, x1, y1, level(base, mid));
    for (int d = 0; d < depth; d++) {
        c.line(x0 + d, y0 + d, x1 - d, y0 + d, level(base, mid + 4 - d));
        c.line(x0 + d, y0 + d, x0 + d, y1 - d, level(base, mid + 3 - d));
        c.line(x0 + d, y1 - d, x1 - d, y1 - d, level(base, mid - 5 + d));
        // The dark edges are drawn after the light ones, so they own the top right and bottom left
        // corners.
        c.line(x1 - d, y0 + d, x1 - d, y1 - d, level(base, mid - 4 + d));
    }
}

void sphere(canvas& c, double cx, double cy, double r, int base, double ambient, bool upperhalf)
{
    int y0 = (int)std::floor(cy - r), y1 = (int)std::ceil(cy + r);
    int x0 = (int)std::floor(cx - r), x1 = (int)std::ceil(cx + r);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            // Measured from the pixel's centre and scaled by the radius, so the rim is at distance
            // 1; skipping d2 > 1 also keeps the square root below real.
            double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) / r;
            double d2 = dx * dx + dy * dy;
            if (d2 > 1 || (upperhalf && y + 0.5 > cy)) continue;
            double nz = std::sqrt(1 - d2);
            // Light from the upper left and in front.
            double l = (-0.5 * dx - 0.6 * dy + 0.62 * nz);
            double v = ambient + (1 - ambient) * std::max(0.0, l);
            // The high power confines the gloss to where the surface faces the light: l = 0.8 adds
            // about 0.04, l = 1 adds 0.6. The sum can pass 1, which shade clamps.
            double specular = std::pow(std::max(0.0, l), 12) * 0.6;
            c.set(x, y, shade(base, v * 0.85 + specular, x, y));
        }
}

void stars(canvas& c, int x0, int y0, int x1, int y1, int count, uint32_t seed, bool onlyblack)
{
    for (int i = 0; i < count; i++) {
        // The last hash argument separates the draws for x, y and kind, so they don't follow one
        // another. The region is inclusive and must not be empty, or the modulus could be zero.
        int x = x0 + (int)(hash(seed, i, 1) % (uint32_t)(x1 - x0 + 1));
        int y = y0 + (int)(hash(seed, i, 2) % (uint32_t)(y1 - y0 + 1));
        // Indices below 19 may be overwritten: black, the fixed colours, earlier stars and the
        // three darkest space levels.
        if (onlyblack && c.get(x, y) >= space + 3 && c.get(x, y) != 0) continue;
        uint32_t k = hash(seed, i, 3) % 100;
        int col = k < 55   ? star1
                  : k < 80 ? star2
                  : k < 88 ? starblue
                  : k < 94 ? staryellow
                  : k < 97 ? starred
                           : star3;
        c.set(x, y, col);
        // The arms skip the onlyblack test and may reach one pixel outside the region; white then
        // replaces the star3 centre.
        if (k >= 97) { // a bright one with a small cross
            c.set(x - 1, y, star2);
            c.set(x + 1, y, star2);
            c.set(x, y - 1, star2);
            c.set(x, y + 1, star2);
            c.set(x, y, white);
        }
    }
}

bool glyphfont::load(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string line;
    int cur = -1;
    while (std::getline(in, line)) {
        // A leftover carriage return would stop blank lines and pixel rows from being recognised.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("glyph ", 0) == 0) {
            std::string rest = line.substr(6);
            std::string code = rest.substr(0, rest.find(' '));
            // A single non-digit stands for itself and anything else is read as a decimal code, so
            // the digit 0 is written 48 and a space 32.
            if (code.size() == 1 && !(code[0] >= '0' && code[0] <= '9'))
                cur = (unsigned char)code[0];
            else
                cur = std::stoi(code);
            if (cur < 0 || cur > 127) cur = -1;
            if (cur >= 0) {
                // A repeated code replaces the earlier glyph. The optional width is a minimum that
                // longer rows extend, and it gives a glyph without rows its advance.
                glyphs[cur] = {};
                size_t w = rest.find(" width ");
                if (w != std::string::npos) glyphs[cur].width = std::stoi(rest.substr(w + 7));
            }
            continue;
        }
        if (line.empty()) {
            cur = -1;
            continue;
        }
        if (line[0] == '#' && line.find('.') == std::string::npos && cur < 0) continue;
        // Inside a glyph, a line such as "###" is a pixel row, not a comment.
        if (cur >= 0 && line.find_first_not_of("#.") == std::string::npos) {
            glyphs[cur].rows.push_back(line);
            glyphs[cur].width = std::max(glyphs[cur].width, (int)line.size());
            height = std::max(height, (int)glyphs[cur].rows.size());
        }
    }
    return true;
}

int glyphfont::textwidth(const std::string& s, int scale) const
{
    int w = 0;
    // Skips the same bytes as draw, so centred text stays centred. No gap is added between
    // letters; spacing must be part of the glyph's width.
    for (unsigned char ch : s)
        if (ch < 128) w += glyphs[ch].width * scale;
    return w;
}

void glyphfont::draw(canvas& c, int x, int y, const std::string& s, int fg, int shadow,
                     int scale) const
{
    for (unsigned char ch : s) {
        if (ch >= 128) continue;
        const g& gl = glyphs[ch];
        // Pass 0 lays the shadow one scaled pixel down and right, pass 1 the letter over it; a
        // negative shadow starts at pass 1. Any shadow spilling into the next cell is drawn before
        // that letter, so it can't cover it.
        for (int pass = shadow >= 0 ? 0 : 1; pass < 2; pass++) {
            int o = pass == 0 ? scale : 0;
            for (size_t r = 0; r < gl.rows.size(); r++)
                for (size_t k = 0; k < gl.rows[r].size(); k++)
                    if (gl.rows[r][k] == '#')
                        c.fill(x + (int)k * scale + o, y + (int)r * scale + o,
                               x + (int)k * scale + o + scale - 1,
                               y + (int)r * scale + o + scale - 1, pass == 0 ? shadow : fg);
        }
        x += gl.width * scale;
    }
}

} // namespace art
