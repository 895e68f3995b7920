// The title screen and play frame ("quorvane.blk"), the about picture
// ("about.pak") and the sign placed in the world ("info.blk").
#include <sstream>

#include "mkassets.h"

using namespace art;

namespace {

// Deep space: a dithered navy gradient, violet nebula clouds and stars.
void spacebackdrop(canvas& c, uint32_t seed, double glow)
{
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            double n = fbm(x, y * 1.3, 64, 5, 0, seed);
            double cloud = std::max(0.0, n - 0.48) * 2.6 * glow;
            double sky = 0.05 + 0.12 * y / c.h;
            int col = shade(space, sky, x, y);
            if (cloud > 0.08) col = shade(nebula, cloud * 0.75, x, y);
            c.set(x, y, col);
        }
    stars(c, 0, 0, c.w - 1, c.h - 1, c.w * c.h / 90, seed + 1, true);
}

// A planet lit from the upper right, with banded clouds and a thin halo.
void planet(canvas& c, double cx, double cy, double r, int base)
{
    for (int y = (int)(cy - r - 3); y <= (int)(cy + r + 3); y++)
        for (int x = (int)(cx - r - 3); x <= (int)(cx + r + 3); x++) {
            double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) / r;
            double d = std::sqrt(dx * dx + dy * dy);
            if (d > 1) {
                if (d < 1 + 2.5 / r && dx - dy > 0.3)
                    c.set(x, y, shade(ice, 0.45 * (dx - dy), x, y));
                continue;
            }
            double nz = std::sqrt(std::max(0.0, 1 - d * d));
            double l = std::max(0.0, 0.62 * dx - 0.5 * dy + 0.6 * nz);
            double band = fbm(dx * 40 + 100, dy * 140, 16, 3, 0, 7);
            double v = l * (0.6 + 0.5 * band);
            c.set(x, y, shade(base, v, x, y));
        }
}

// The letters of the game's name as outlines on a 40 x 36 grid.
struct pt {
    double x, y;
};
const std::vector<std::vector<pt>> zukletters = {
    {{0, 0}, {40, 0}, {40, 7}, {14, 29}, {40, 29}, {40, 36}, {0, 36}, {0, 29}, {26, 7}, {0, 7}},
    {{0, 0}, {11, 0}, {11, 27}, {29, 27}, {29, 0}, {40, 0}, {40, 30}, {34, 36}, {6, 36}, {0, 30}},
    {{0, 0},
     {11, 0},
     {11, 13},
     {26, 0},
     {40, 0},
     {20, 17},
     {40, 36},
     {26, 36},
     {11, 22},
     {11, 36},
     {0, 36}},
};

bool insidepolygon(const std::vector<pt>& poly, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

// The game's name in chrome: sky-blue above the horizon line, bronze below,
// lit edges, a black outline and a drop shadow. `scale` is pixels per grid
// unit; the letters lean right by one pixel in `slant` rows.
canvas chromeword(double scale, int slant)
{
    int h = (int)std::lround(36 * scale), lw = (int)std::lround(40 * scale),
        gap = (int)std::lround(6 * scale);
    int w = 3 * lw + 2 * gap + h / slant + 1;
    std::vector<uint8_t> m((size_t)w * h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double sx = x + 0.5 - (h - 1 - y) / (double)slant;
            for (int l = 0; l < 3; l++) {
                double lx = (sx - l * (lw + gap)) / scale, ly = (y + 0.5) / scale;
                if (lx >= 0 && lx <= 40 && insidepolygon(zukletters[l], lx, ly))
                    m[(size_t)y * w + x] = 1;
            }
        }
    auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && m[(size_t)y * w + x];
    };
    canvas c(w + 4, h + 4, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (in(x, y)) c.set(x + 3, y + 3, level(space, 1));
    for (int y = -1; y <= h; y++)
        for (int x = -1; x <= w; x++)
            if (!in(x, y) && (in(x - 1, y) || in(x + 1, y) || in(x, y - 1) || in(x, y + 1)))
                c.set(x + 1, y + 1, level(grey, 0));
    int horizon = h * 11 / 20;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (!in(x, y)) continue;
            int col;
            if (y < horizon)
                col = shade(ice, 1.0 - 0.75 * y / horizon, x, y);
            else if (y == horizon)
                col = white;
            else
                col = shade(bronze, 0.35 + 0.6 * (y - horizon) / (double)(h - horizon), x, y);
            if (!in(x - 1, y) || !in(x, y - 1))
                col = y < horizon ? white : level(gold, 14);
            else if (!in(x + 1, y) || !in(x, y + 1))
                col = y < horizon ? level(ice, 3) : level(bronze, 4);
            c.set(x + 1, y + 1, col);
        }
    // A glint on the first letter's top edge.
    int gx = (int)(30 * scale) + h / slant, gy = 1;
    for (int k = -3; k <= 3; k++)
        c.set(gx + k, gy, white), c.set(gx, gy + k, white);
    c.set(gx - 1, gy - 1, level(ice, 14));
    c.set(gx + 1, gy + 1, level(ice, 14));
    return c;
}

// A steel panel with a raised rim and rivets.
void steelpanel(canvas& c, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            c.set(
                x, y,
                shade(steel,
                      0.36 + 0.1 * (fbm(x, y, 8, 2, 0, 301) - 0.5) - 0.1 * (y - y0) / (y1 - y0 + 1),
                      x, y));
    c.line(x0, y0, x1, y0, level(steel, 12));
    c.line(x0, y0, x0, y1, level(steel, 10));
    c.line(x0, y1, x1, y1, level(steel, 1));
    c.line(x1, y0, x1, y1, level(steel, 2));
    c.line(x0 + 1, y0 + 1, x1 - 1, y0 + 1, level(steel, 8));
}

void rivet(canvas& c, int x, int y)
{
    c.set(x, y, level(steel, 13));
    c.set(x + 1, y, level(steel, 8));
    c.set(x, y + 1, level(steel, 7));
    c.set(x + 1, y + 1, level(steel, 2));
}

// A hole cut into a panel: a dark sunken rim around a black interior.
void sunken(canvas& c, int x0, int y0, int x1, int y1)
{
    c.fill(x0, y0, x1, y1, 0);
    c.line(x0 - 1, y0 - 1, x1 + 1, y0 - 1, level(steel, 1));
    c.line(x0 - 1, y0 - 1, x0 - 1, y1 + 1, level(steel, 2));
    c.line(x0 - 1, y1 + 1, x1 + 1, y1 + 1, level(steel, 12));
    c.line(x1 + 1, y0 - 1, x1 + 1, y1 + 1, level(steel, 11));
}

std::vector<std::string> wrap(const glyphfont& f, const std::string& text, int width)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string word, line;
    while (in >> word) {
        std::string t = line.empty() ? word : line + " " + word;
        if (f.textwidth(t) > width && !line.empty()) {
            lines.push_back(line);
            line = word;
        } else
            line = t;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Darkens a region to a dithered navy glass panel.
void glasspanel(canvas& c, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            if ((x + y) % 2 == 0 || c.get(x, y) >= space + 4 || c.get(x, y) < space)
                c.set(x, y, level(space, 1 + ((x ^ y) & 1)));
    c.rect(x0, y0, x1, y1, level(space, 7));
    c.line(x0 + 1, y0 + 1, x1 - 1, y0 + 1, level(space, 5));
}

} // namespace

canvas maketitle(const glyphfont& font)
{
    canvas c(320, 200);
    spacebackdrop(c, 1001, 1.0);
    planet(c, 262, 178, 46, dusk);
    // The console around the play window and the energy gauge.
    steelpanel(c, 18, 16, 318, 139);
    for (int x : {21, 300, 315}) {
        rivet(c, x, 18);
        rivet(c, x, 136);
    }
    sunken(c, 26, 22, 297, 133);
    sunken(c, 307, 22, 314, 132);
    // A tick scale beside the gauge: a mark every ten units of energy.
    for (int e = 0; e <= 110; e += 10) {
        int y = 132 - e;
        c.set(304, y, level(steel, e % 50 == 0 ? 14 : 9));
        c.set(303, y, level(steel, e % 50 == 0 ? 14 : 4));
    }
    c.set(310, 136, level(green, 14));
    c.set(311, 136, level(green, 10));
    // The name, large, under the console.
    canvas word = chromeword(34.0 / 36, 4);
    c.blit(word, 160 - word.w / 2, 141);
    font.draw(c, 22, 148, "THE", level(gold, 10), level(space, 1));
    font.draw(c, 22, 157, "QUORVANE", level(gold, 12), level(space, 1));
    font.draw(c, 22, 166, "RUN", level(gold, 10), level(space, 1));
    // The bottom strip, where the option editor writes its texts on their
    // own background colour: a plain band of that colour, so the texts sit
    // on one even field, under a thin rim.
    c.fill(0, 180, 319, 199, editback);
    c.line(0, 179, 319, 179, level(space, 7));
    return c;
}

// The picture the INFO menu shows: a reference card for a new player. What
// the game is in two lines, the controls on the keyboard and on a game
// controller, what each tile of the world does to the ship and to its
// shots (with the tiles' own pictures), and what the four options mean.
canvas makeabout(const glyphfont& font)
{
    canvas c(320, 200);
    spacebackdrop(c, 2002, 0.8);
    planet(c, 300, 196, 40, violet);
    const int head = level(gold, 13), text = level(ice, 13), key = white, dim = level(ice, 9);
    const int optionname = level(gold, 11);
    const int shadow = level(space, 0);

    // The name, and the rules in a sentence or two beside it.
    canvas word = chromeword(16.0 / 36, 4);
    c.blit(word, 6, 2);
    const int storyx = 6 + word.w + 4;
    glasspanel(c, storyx, 2, 313, 20);
    int y = 5;
    for (auto& l : wrap(font,
                        "Reach the landing bay at the far end, then Esc. Enemy shots pass through "
                        "rock and metal.",
                        313 - storyx - 9)) {
        font.draw(c, storyx + 5, y, l, text, shadow);
        y += 8;
    }

    // Controls: what each does, on the keyboard and on a game controller.
    glasspanel(c, 6, 23, 134, 101);
    font.draw(c, 11, 26, "CONTROLS", head, shadow);
    font.draw(c, 62, 26, "KEYS", dim, shadow);
    font.draw(c, 98, 26, "PAD", dim, shadow);
    struct control {
        const char *what, *keys, *pad;
    };
    static const control controls[] = {{"Steer", "Arrows", "D-pad"}, {"Fire", "Ctrl", "A"},
                                       {"Bomb", "Alt", "B"},         {"End flight", "Esc", "Back"},
                                       {"Menu bar", "F10", "Y"},     {"Choose", "Enter", "Start"},
                                       {"End intro", "Esc", "Back"}, {"Pause", "Pause", "Guide"}};
    y = 36;
    for (auto& k : controls) {
        font.draw(c, 11, y, k.what, text, shadow);
        font.draw(c, 62, y, k.keys, key, shadow);
        font.draw(c, 98, y, k.pad, key, shadow);
        y += 8;
    }

    // The options, each in words: the name as the menu and the option
    // editor write it, colon included, then what it does, in the text's
    // colour, so that the two never run together as one phrase.
    glasspanel(c, 138, 23, 313, 101);
    font.draw(c, 143, 26, "OPTIONS", head, shadow);
    struct option {
        const char *name, *first, *second;
    };
    static const option options[] = {
        {"Scroll Speed:", "how fast the", "world moves along"},
        {"Enemy Shots:", "the most enemy", "shots in the air at once"},
        {"Shot Rate:", "frames a turret waits", "between shots: more is calmer"},
        {"Death Rate:", "energy a hit costs,", "of 110: lower is easier, 0 none"},
    };
    y = 36;
    for (auto& o : options) {
        font.draw(c, 143, y, o.name, optionname, shadow);
        font.draw(c, 143 + font.textwidth(o.name) + 4, y, o.first, text, shadow);
        font.draw(c, 149, y + 8, o.second, text, shadow);
        y += 16;
    }

    // The world: the tiles' own pictures with what they do. Icons stand
    // two pixels apart, so each reads as a tile of its own.
    glasspanel(c, 6, 104, 313, 190);
    font.draw(c, 11, 107, "THE WORLD", head, shadow);
    font.draw(c, 68, 107, "meet a turret on its row and shoot first", dim, shadow);
    auto tiles = maketiles();
    struct meet {
        int tiles[2];
        const char *first, *second;
    };
    static const meet meets[] = {
        {{tile_rock, tile_metal}, "Rock, metal: stop the ship", "and its shots"},
        {{tile_block, tile_tank}, "Block, tank: stop the ship;", "one shot breaks them"},
        {{tile_wall, 0}, "Wall: stops the ship;", "four shots crack it open"},
        {{tile_grille, 0}, "Grille: stops the ship,", "shots fly through"},
        {{tile_crystal, 0}, "Crystal: the ship slips past,", "a shot breaks it"},
        {{tile_orb, 0}, "Orb: fires every way,", "slow shots in a spray"},
        {{tile_upleft, tile_downleft}, "Cannons: fire slantwise,", "along the barrel"},
        {{tile_down, tile_up}, "Guns: fire straight down", "or straight up"},
    };
    for (int i = 0; i < 8; i++) {
        const meet& m = meets[i];
        const int x = i < 4 ? 11 : 163, top = 117 + (i % 4) * 18;
        c.blit(tiles[m.tiles[0]], x, top, true);
        if (m.tiles[1]) c.blit(tiles[m.tiles[1]], x + 18, top, true);
        font.draw(c, x + 38, top, m.first, text, shadow);
        font.draw(c, x + 38, top + 8, m.second, text, shadow);
    }

    font.drawcentred(c, 160, 191, "Press any key     Code, pictures, sound and music: the zuk team",
                     level(gold, 12), shadow);
    return c;
}

canvas makeinfo(const glyphfont& font)
{
    canvas c(64, 32, 0);
    // A framed board hung from two rings.
    for (int x : {14, 49}) {
        c.set(x, 0, level(steel, 11));
        c.set(x - 1, 1, level(steel, 9));
        c.set(x + 1, 1, level(steel, 6));
        c.set(x, 2, level(steel, 4));
    }
    bevelbox(c, 0, 3, 63, 31, bronze, 8, 2);
    c.fill(3, 6, 60, 28, level(space, 1));
    for (int y = 6; y <= 28; y++)
        for (int x = 3; x <= 60; x++)
            if ((x + y) % 6 == 0 && (y < 8 || y > 26)) c.set(x, y, level(gold, 8));
    font.drawcentred(c, 32, 9, "QUORVANE", level(gold, 13));
    font.drawcentred(c, 32, 18, "KEEP OUT", level(red, 13));
    return c;
}
