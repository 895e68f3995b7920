// The map tiles of "scene.spr" and the object sprites of "krizel.spr".
#include "mkassets.h"

using namespace art;

namespace {

constexpr int T = 16;

// Open space: black with a few faint stars. Several variants so that a
// field of them does not show a repeating pattern.
canvas spacetile(uint32_t seed, int count)
{
    canvas c(T, T, 0);
    stars(c, 0, 0, T - 1, T - 1, count, seed);
    return c;
}

// Rough stone that tiles with itself on all four sides: boulders packed
// together (cells around points that wrap at the tile's edges), each lit
// from the upper left, with dark cracks between them.
canvas rocktile()
{
    struct pt {
        double x, y;
    };
    std::vector<pt> pts;
    for (int i = 0; i < 7; i++)
        pts.push_back({hashf(i, 1, 17) * T, hashf(i, 2, 17) * T});
    canvas c(T, T);
    for (int y = 0; y < T; y++)
        for (int x = 0; x < T; x++) {
            double d1 = 1e9, d2 = 1e9;
            double nx = 0, ny = 0;
            for (const pt& p : pts)
                for (int oy = -1; oy <= 1; oy++)
                    for (int ox = -1; ox <= 1; ox++) {
                        double dx = x + 0.5 - (p.x + ox * T), dy = y + 0.5 - (p.y + oy * T);
                        double d = std::sqrt(dx * dx + dy * dy);
                        if (d < d1) {
                            d2 = d1;
                            d1 = d;
                            nx = dx;
                            ny = dy;
                        } else if (d < d2)
                            d2 = d;
                    }
            double edge = d2 - d1; // distance to the crack between two boulders
            double lit =
                d1 > 0 ? -(nx + ny) / (d1 * 1.41) : 0; // the upper-left side faces the light
            double v =
                0.38 + 0.22 * lit * std::min(1.0, d1 / 4) + 0.12 * (fbm(x, y, 4, 2, T, 23) - 0.5);
            if (edge < 1.0)
                v = 0.08;
            else if (edge < 2.0)
                v -= 0.12;
            c.set(x, y, shade(rock, v, x, y));
        }
    return c;
}

// A riveted steel plate; plates side by side read as one armoured hull.
canvas metaltile()
{
    canvas c(T, T);
    for (int y = 0; y < T; y++)
        for (int x = 0; x < T; x++)
            c.set(x, y,
                  shade(steel, 0.42 + 0.12 * (fbm(x, y, 4, 2, T, 5) - 0.5) - y * 0.006, x, y));
    c.line(0, 0, T - 1, 0, level(steel, 10));
    c.line(0, 0, 0, T - 1, level(steel, 9));
    c.line(0, T - 1, T - 1, T - 1, level(steel, 2));
    c.line(T - 1, 0, T - 1, T - 1, level(steel, 3));
    for (int ry : {3, 12})
        for (int rx : {3, 12}) {
            c.set(rx, ry, level(steel, 12));
            c.set(rx + 1, ry + 1, level(steel, 2));
            c.set(rx + 1, ry, level(steel, 8));
        }
    return c;
}

// Masonry of the cracking wall, with `stage` 0..3 of damage.
canvas walltile(int stage)
{
    canvas c(T, T);
    for (int y = 0; y < T; y++)
        for (int x = 0; x < T; x++) {
            bool mortar = (y % 8 == 7) || ((x + (y / 8) * 8 + 4) % 16 == 15);
            double v = 0.5 + 0.18 * (fbm(x, y, 4, 2, T, 71) - 0.5) - (y % 8) * 0.02;
            c.set(x, y, mortar ? level(haze, 3) : shade(haze, v + 0.25, x, y));
        }
    for (int x = 0; x < T; x++)
        c.set(x, 0, level(haze, 14)), c.set(x, 8, level(haze, 13));
    // Cracks spread from the centre, longer at each stage.
    struct crack {
        int x0, y0, x1, y1;
    };
    static const crack cracks[] = {{7, 6, 3, 2}, {7, 6, 11, 11},   {8, 7, 13, 3},  {7, 7, 2, 12},
                                   {3, 2, 1, 0}, {11, 11, 14, 15}, {13, 3, 15, 5}, {2, 12, 0, 10}};
    int n = stage == 0 ? 0 : stage == 1 ? 2 : stage == 2 ? 4 : 8;
    for (int i = 0; i < n; i++)
        c.line(cracks[i].x0, cracks[i].y0, cracks[i].x1, cracks[i].y1, 0);
    if (stage >= 3) { // chunks knocked out, the dark showing through
        for (int y = 5; y <= 9; y++)
            for (int x = 5; x <= 10; x++)
                if (hashf(x, y, 3) < 0.55) c.set(x, y, level(space, 1));
    }
    return c;
}

// Debris lying on the floor of a tile that has been broken open.
canvas rubbletile(int base, uint32_t seed)
{
    canvas c = spacetile(seed, 2);
    for (int x = 0; x < T; x++) {
        int top = 12 + (int)(hash(seed, x) % 3);
        if (hashf(seed, x, 9) < 0.25) top -= 2;
        for (int y = top; y < T; y++)
            c.set(x, y, shade(base, 0.2 + 0.5 * hashf(seed, x, y) - (y - top) * 0.04, x, y));
        c.set(x, top, shade(base, 0.65, x, top));
    }
    return c;
}

// An armoured bronze block with warning stripes.
canvas blocktile()
{
    canvas c(T, T);
    bevelbox(c, 0, 0, T - 1, T - 1, bronze, 8, 2);
    for (int y = 3; y <= 12; y++)
        for (int x = 3; x <= 12; x++)
            c.set(x, y, ((x + y) / 3) % 2 ? level(gold, 11) : level(grey, 1));
    c.rect(2, 2, 13, 13, level(bronze, 3));
    return c;
}

// A fuel tank standing on the floor.
canvas tanktile(bool burst)
{
    canvas c(T, T, 0);
    if (!burst) {
        for (int y = 1; y < T; y++)
            for (int x = 1; x < T - 1; x++) {
                double u = (x - 7.5) / 7.0;
                double v = 0.25 + 0.7 * std::max(0.0, 1 - (u + 0.35) * (u + 0.35));
                c.set(x, y, shade(red, v, x, y));
            }
        c.line(3, 1, 12, 1, level(red, 12));
        for (int x = 1; x < T - 1; x++)
            c.set(x, 7, level(gold, 10)), c.set(x, 8, level(gold, 4));
        c.fill(5, 10, 10, 12, level(grey, 10));
        c.line(6, 11, 9, 11, level(red, 3));
        c.line(1, T - 1, T - 2, T - 1, level(red, 2));
    } else {
        c = rubbletile(red, 19);
        for (int x = 2; x < 14; x++) {
            int h = 10 + (int)(hash(x, 77) % 4);
            for (int y = h; y < T; y++)
                c.set(x, y, shade(red, 0.15 + 0.3 * hashf(x, y, 5), x, y));
        }
        c.set(4, 9, level(fire, 12));
        c.set(9, 8, level(fire, 9));
    }
    return c;
}

// A grille of steel bars: shots slip between them, the ship does not.
canvas grilletile()
{
    canvas c(T, T, 0);
    for (int y = 0; y < T; y++) {
        for (int x = 0; x < T; x++) {
            int bx = x % 4;
            if (bx == 0 || bx == 1)
                c.set(x, y, level(steel, bx == 0 ? 11 : 6));
            else if (bx == 2)
                c.set(x, y, level(steel, 2));
        }
    }
    for (int x = 0; x < T; x++) {
        c.set(x, 0, level(steel, 12));
        c.set(x, 1, level(steel, 5));
        c.set(x, 8, level(steel, 10));
        c.set(x, 9, level(steel, 4));
    }
    return c;
}

canvas cavetile(bool vein);

// A fragile glass crystal growing from the floor of the crystal caves: the
// ship slips past it, a shot shatters it.
canvas crystaltile(bool broken)
{
    canvas c = cavetile(false);
    struct spike {
        int x, top, w;
    };
    static const spike s[] = {{4, 5, 2}, {8, 2, 3}, {12, 7, 2}};
    for (const spike& k : s) {
        int top = broken ? 12 + k.w : k.top;
        for (int y = top; y < T; y++) {
            int half = std::max(0, (y - top) * k.w / 5);
            for (int x = k.x - half; x <= k.x + half; x++) {
                double v = 0.35 + 0.5 * (k.x - x + half) / (2.0 * half + 1) + (broken ? -0.2 : 0);
                c.set(x, y, shade(teal, v, x, y));
            }
        }
        if (!broken) c.set(k.x, k.top, white);
    }
    return c;
}

// The enemies. Each one's shape points where it fires.
canvas orbtile(bool wreck)
{
    canvas c = spacetile(41, 1);
    if (!wreck) {
        for (int i = 0; i < 8; i++) { // eight nozzles: it sprays in every direction
            double a = i * 3.14159265 / 4;
            int x1 = (int)std::lround(7.5 + 7 * std::cos(a)),
                y1 = (int)std::lround(7.5 + 7 * std::sin(a));
            c.line(8, 8, x1, y1, level(steel, 9));
        }
        sphere(c, 8, 8, 5.5, violet, 0.2);
        c.fill(7, 7, 8, 8, level(red, 13));
        c.set(7, 7, level(fire, 15));
    } else {
        sphere(c, 8, 10, 4.5, grey, 0.1);
        for (int y = 5; y < T; y++)
            for (int x = 3; x < 13; x++)
                if (c.get(x, y) && hashf(x, y, 8) < 0.3) c.set(x, y, level(rock, 1));
        c.set(6, 9, level(fire, 10));
        c.set(10, 11, level(fire, 6));
    }
    return c;
}

// A cannon on a mount. `mounttop`: the mount hangs from the ceiling.
// (bdx, bdy) is the barrel's direction.
canvas cannontile(bool mounttop, int bdx, int bdy, int hull, bool wreck)
{
    canvas c = spacetile(53 + bdx * 3 + bdy * 5, 1);
    int my0 = mounttop ? 0 : 10, my1 = mounttop ? 5 : 15;
    for (int y = my0; y <= my1; y++)
        for (int x = 1; x <= 14; x++) {
            int edge = mounttop ? y : (15 - y);
            int inset = std::max(0, 5 - (my1 - my0) + edge) / 2;
            (void)inset;
            c.set(x, y,
                  shade(steel, 0.55 - 0.04 * (mounttop ? y : (y - my0)) + 0.1 * (x < 4), x, y));
        }
    c.line(1, mounttop ? my1 : my0, 14, mounttop ? my1 : my0, level(steel, mounttop ? 3 : 12));
    if (wreck) {
        for (int y = my0; y <= my1; y++)
            for (int x = 1; x <= 14; x++)
                if (hashf(x, y, 66) < 0.35) c.set(x, y, level(rock, 2));
        double cy = mounttop ? 7 : 8.5;
        for (int x = 3; x <= 12; x++)
            if (hash(x, 4) % 3) c.set(x, (int)cy, level(grey, 2 + hash(x, 5) % 3));
        c.set(6, (int)cy, level(fire, 11));
        c.set(9, (int)cy + (mounttop ? -1 : 1), level(fire, 7));
        return c;
    }
    // The turret's dome, then its barrel standing out of it.
    double cx = 8, cy = mounttop ? 5.5 : 10;
    sphere(c, cx, cy, 4.8, hull, 0.2, false);
    int len = bdx && bdy ? 7 : 8;
    for (int t = 2; t <= len; t++) {
        int x = (int)cx + bdx * t, y = (int)cy + bdy * t;
        if (bdx && bdy) {
            // A diagonal barrel two pixels thick, lit on its upper side.
            c.set(x, y, level(steel, 13));
            c.set(x + 1, y, level(steel, 8));
            c.set(x, y - bdy, level(steel, 10));
            c.set(x + 1, y - bdy, level(steel, 4));
        } else {
            c.set(x - 1, y, level(steel, 13));
            c.set(x, y, level(steel, 9));
            c.set(x + 1, y, level(steel, 4));
        }
    }
    // The muzzle glows.
    int mx = (int)cx + bdx * len, my = (int)cy + bdy * len;
    c.set(mx, my, level(fire, 13));
    c.set((int)cx - 1, (int)cy - 1, level(fire, 15));
    return c;
}

// Distant structures behind the play, in dim haze colours: a tower's
// spire (part 0), its body (1) and a body with lit windows (2).
canvas towertile(int part)
{
    canvas c = spacetile(61 + part, 1);
    for (int y = 0; y < T; y++) {
        int half = 5;
        if (part == 0) half = y < 4 ? 0 : y < 9 ? 2 : y < 12 ? 4 : 5;
        for (int x = 8 - half - (half > 0); x <= 7 + half; x++) {
            double v = 0.22 + 0.16 * (x < 6) - 0.08 * (x > 10);
            if (y % 4 == 3) v -= 0.08; // the seams between storeys
            c.set(x, y, shade(haze, v, x, y));
        }
        if (half > 0) c.set(8 - half - 1, y, level(haze, 9)); // the lit edge
    }
    if (part == 0) {
        // A mast with a dim lamp: haze colours only, so that nothing of the
        // far town shows the reds and greens of the turrets.
        c.line(7, 0, 7, 5, level(haze, 7));
        c.set(7, 0, level(haze, 11));
    }
    if (part == 2)
        for (int y = 1; y < T; y += 4)
            for (int x = 4; x <= 11; x += 2)
                if (hash(x, y, 7) % 3 == 0) c.set(x, y, level(dusk, 4 + hash(x, y) % 4));
    return c;
}

canvas girdertile(bool vertical)
{
    canvas c = spacetile(71 + vertical, 1);
    for (int i = 0; i < T; i++) {
        if (!vertical) {
            c.set(i, 4, level(haze, 7));
            c.set(i, 11, level(haze, 5));
            c.set(i, 4 + (i % 8 < 4 ? i % 8 : 8 - i % 8) * 7 / 4, level(haze, 4));
        } else {
            c.set(4, i, level(haze, 7));
            c.set(11, i, level(haze, 5));
            c.set(4 + (i % 8 < 4 ? i % 8 : 8 - i % 8) * 7 / 4, i, level(haze, 4));
        }
    }
    return c;
}

canvas backwalltile(bool light);

// A chain hanging from the ceiling of the base's halls (it holds the sign,
// and the guns' platforms).
canvas chaintile()
{
    canvas c = backwalltile(false);
    for (int y = 0; y < T; y++) {
        bool link = (y % 4) < 2;
        c.set(link ? 7 : 8, y, level(steel, 10));
        c.set(8, y, level(steel, link ? 6 : 9));
    }
    return c;
}

// Dark back wall of the base's halls.
canvas backwalltile(bool light)
{
    canvas c(T, T);
    for (int y = 0; y < T; y++)
        for (int x = 0; x < T; x++)
            c.set(x, y, shade(space, 0.1 + 0.06 * (fbm(x, y, 8, 2, T, 91)), x, y));
    c.line(0, 0, T - 1, 0, level(space, 4));
    c.line(0, 8, T - 1, 8, level(space, 1));
    if (light) {
        c.fill(6, 3, 9, 4, level(ice, 8));
        c.line(6, 3, 9, 3, level(ice, 14));
        c.line(5, 5, 10, 5, level(space, 5));
    }
    return c;
}

// The crystal caves' back wall: dim violet stone far behind the play, in
// broad soft patches, darker than any rock the ship can touch; `vein` adds
// a thin seam of pale crystal running across it.
canvas cavetile(bool vein)
{
    canvas c(T, T);
    for (int y = 0; y < T; y++)
        for (int x = 0; x < T; x++) {
            const double n = fbm(x, y, 8, 3, T, 301);
            c.set(x, y, shade(nebula, 0.06 + 0.16 * n, x, y));
        }
    if (vein) {
        // A seam from the left edge to the right, meeting itself when tiled.
        for (int x = 0; x < T; x++) {
            const int y = 8 + (int)std::lround(3 * std::sin(x * 3.14159265 / 8));
            c.set(x, y, level(nebula, 6));
            if (x % 5 == 2) c.set(x, y - 1, level(ice, 5));
        }
    }
    return c;
}

// Where the open sky of the surface meets the cave: stars on the left, the
// cave's wall on the right, parted by a ragged edge of dark rock.
canvas cavemouthtile()
{
    canvas c = spacetile(401, 2);
    const canvas wall = cavetile(false);
    for (int y = 0; y < T; y++) {
        const int edge = 6 + (int)(hash(y / 2, 402) % 4);
        for (int x = edge; x < T; x++)
            c.set(x, y, wall.get(x, y));
        c.set(edge, y, level(rock, 3));
        c.set(edge + 1, y, level(rock, 1));
    }
    return c;
}

// Where the cave ends and the base begins: the cave's wall on the left, a
// bulkhead frame of steel, the hall's wall on the right.
canvas hallgatetile(const canvas& hall)
{
    canvas c = cavetile(false);
    for (int y = 0; y < T; y++) {
        for (int x = 9; x < T; x++)
            c.set(x, y, hall.get(x, y));
        c.set(5, y, level(steel, 4));
        c.set(6, y, level(steel, 9));
        c.set(7, y, level(steel, 6));
        c.set(8, y, level(steel, 2));
        if (y % 8 == 3) c.set(6, y, level(steel, 13)); // rivets
    }
    return c;
}

// The landing bay: a back wall of wide pale-teal panels, lit evenly, so
// that the bay reads as a room apart from the dark halls before it.
canvas baywalltile(bool light)
{
    canvas c(T, T);
    for (int y = 0; y < T; y++)
        for (int x = 0; x < T; x++)
            c.set(x, y, shade(teal, 0.12 + 0.05 * fbm(x, y, 8, 2, T, 501) - y * 0.003, x, y));
    c.line(0, 0, T - 1, 0, level(teal, 5));
    c.line(0, 15, T - 1, 15, level(teal, 0));
    c.line(0, 0, 0, T - 1, level(teal, 4));
    if (light) {
        // A green guide light, the colour of "way in".
        c.fill(5, 5, 10, 10, level(teal, 1));
        c.fill(6, 6, 9, 9, level(green, 9));
        c.fill(7, 7, 8, 8, level(green, 14));
    }
    return c;
}

// The landing pad: a row of lamps along the bay's floor, glowing upward.
canvas padtile()
{
    canvas c = baywalltile(false);
    for (int x = 0; x < T; x++) {
        c.set(x, 13, level(steel, 9));
        c.set(x, 14, level(steel, 6));
        c.set(x, 15, level(steel, 3));
    }
    for (int x : {3, 11}) {
        c.set(x, 12, level(gold, 13));
        c.set(x + 1, 12, level(gold, 13));
        c.set(x, 11, level(gold, 7));
        c.set(x + 1, 11, level(gold, 7));
        c.set(x, 13, level(gold, 14));
        c.set(x + 1, 13, level(gold, 14));
    }
    return c;
}

// The gate at the world's end: bright bands of ice-blue light over the
// bay's wall, with chevrons pointing on, the goal of the flight.
canvas gatetile()
{
    canvas c = baywalltile(false);
    for (int y = 0; y < T; y++)
        for (int x = 0; x < T; x++) {
            const double band = 0.5 + 0.5 * std::cos((x - 8) * 3.14159265 / 8);
            if (band > 0.35) c.set(x, y, shade(ice, 0.3 + 0.6 * band, x, y));
        }
    for (int k = 0; k < 4; k++) { // a dark chevron, >, pointing on
        for (int d = 0; d < 2; d++) {
            c.set(5 + k + d, 4 + k, level(space, 2));
            c.set(5 + k + d, 11 - k, level(space, 2));
        }
    }
    return c;
}

} // namespace

std::map<int, canvas> maketiles()
{
    std::map<int, canvas> t;
    t[tile_rock] = rocktile();
    t[tile_orb] = orbtile(false);
    t[tile_orbwreck] = orbtile(true);
    t[tile_block] = blocktile();
    t[tile_blockrubble] = rubbletile(bronze, 5);
    t[tile_metal] = metaltile();
    for (int s = 0; s < 4; s++)
        t[tile_wall + s] = walltile(s);
    t[tile_wallrubble] = rubbletile(haze, 15);
    t[tile_crystal] = crystaltile(false);
    t[tile_crystalbroken] = crystaltile(true);
    t[tile_tank] = tanktile(false);
    t[tile_tankwreck] = tanktile(true);
    t[tile_grille] = grilletile();
    t[tile_upleft] = cannontile(false, -1, -1, green, false);
    t[tile_upleftwreck] = cannontile(false, -1, -1, green, true);
    t[tile_downleft] = cannontile(true, -1, 1, bronze, false);
    t[tile_downleftwreck] = cannontile(true, -1, 1, bronze, true);
    t[tile_down] = cannontile(true, 0, 1, red, false);
    t[tile_downwreck] = cannontile(true, 0, 1, red, true);
    t[tile_up] = cannontile(false, 0, -1, teal, false);
    t[tile_upwreck] = cannontile(false, 0, -1, teal, true);
    for (int i = 0; i < 4; i++)
        t[tile_space[i]] = spacetile(100 + i, i == 0 ? 0 : i);
    t[tile_towertop] = towertile(0);
    t[tile_tower] = towertile(1);
    t[tile_towerlit] = towertile(2);
    t[tile_girder] = girdertile(false);
    t[tile_girderv] = girdertile(true);
    t[tile_chain] = chaintile();
    t[tile_backwall] = backwalltile(false);
    t[tile_backlight] = backwalltile(true);
    t[tile_cave] = cavetile(false);
    t[tile_cavevein] = cavetile(true);
    t[tile_cavemouth] = cavemouthtile();
    t[tile_hallgate] = hallgatetile(t[tile_backwall]);
    t[tile_baywall] = baywalltile(false);
    t[tile_baylight] = baywalltile(true);
    t[tile_pad] = padtile();
    t[tile_gate] = gatetile();
    return t;
}

std::map<int, canvas> makesprites()
{
    std::map<int, canvas> s;
    // 4: the ship, 16x8, nose to the right.
    {
        canvas c(16, 8, 0);
        static const char* shape[8] = {
            "....####........", //
            ".....######.....", //
            "##..##########..", //
            "################", //
            "################", //
            "##..#########...", //
            ".....#####......", //
            "....###.........", //
        };
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 16; x++)
                if (shape[y][x] == '#')
                    c.set(x, y, shade(ice, 0.85 - y * 0.09 - (x < 4) * 0.2, x, y));
        for (int x = 5; x < 16; x++)
            c.set(x, 3, level(ice, 15 - (x < 8)));
        c.fill(9, 2, 11, 2, level(teal, 12));
        c.set(10, 1, level(teal, 14));
        c.set(9, 1, level(teal, 8));
        c.line(4, 5, 11, 5, level(steel, 6));
        c.set(14, 4, level(red, 12));
        c.set(0, 3, level(fire, 14));
        c.set(0, 4, level(fire, 11));
        c.set(1, 3, level(fire, 12));
        c.set(1, 4, level(fire, 9));
        s[4] = c;
    }
    // 3: the ship's shot, a hot bolt.
    {
        canvas c(8, 3, 0);
        for (int x = 0; x < 8; x++) {
            c.set(x, 1, level(fire, 6 + x * 9 / 7));
            if (x >= 3) c.set(x, 0, level(fire, 4 + x)), c.set(x, 2, level(fire, 3 + x));
        }
        c.set(7, 1, white);
        s[3] = c;
    }
    // 11: the bomb, a finned shell.
    {
        canvas c(6, 7, 0);
        c.line(1, 0, 4, 0, level(steel, 8));
        c.set(0, 1, level(steel, 6));
        c.set(5, 1, level(steel, 6));
        sphere(c, 3, 4, 2.7, steel, 0.2);
        c.set(2, 3, level(red, 12));
        s[11] = c;
    }
    // 6..10: the explosion, a flash that grows, burns out and leaves smoke.
    for (int f = 0; f < 5; f++) {
        canvas c(16, 16, 0);
        double r = 3 + f * 1.3;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                double dx = x - 7.5, dy = y - 7.5;
                double d = std::sqrt(dx * dx + dy * dy) / r;
                double n = fbm(x, y, 4, 2, 0, 200 + f);
                double edge = d + (n - 0.5) * 0.7;
                if (edge > 1) continue;
                int col;
                if (f <= 2) {
                    col = shade(fire, (1 - edge) * 1.15 + n * 0.25 - f * 0.05, x, y);
                } else {
                    // Smoke with embers, thinning out in the last picture.
                    double smoke = 0.12 + 0.35 * n + 0.15 * (1 - edge);
                    if (f == 4 && n < 0.45) continue;
                    col = shade(grey, smoke, x, y);
                    if (edge < 0.5 && n > 0.55)
                        col = shade(fire, 0.5 + (0.5 - edge) - (f - 3) * 0.3, x, y);
                }
                c.set(x, y, col);
            }
        s[6 + f] = c;
    }
    // 12: the orb's shot, a red ball.
    {
        canvas c(4, 4, 0);
        sphere(c, 2, 2, 2, red, 0.4);
        c.set(1, 1, level(fire, 15));
        s[12] = c;
    }
    // 13: the up-left shot, a green streak pointing up and to the left.
    {
        canvas c(5, 5, 0);
        for (int i = 0; i < 5; i++)
            c.set(i, i, level(green, 15 - i * 2));
        for (int i = 0; i < 4; i++)
            c.set(i + 1, i, level(green, 8 - i)), c.set(i, i + 1, level(green, 7 - i));
        s[13] = c;
    }
    // 14: the down-left shot, an amber streak pointing down and to the left.
    {
        canvas c(5, 5, 0);
        for (int i = 0; i < 5; i++)
            c.set(i, 4 - i, level(gold, 14 - i * 2));
        for (int i = 0; i < 4; i++)
            c.set(i + 1, 4 - i, level(gold, 7 - i)), c.set(i, 3 - i, level(gold, 7 - i));
        s[14] = c;
    }
    // 22: the vertical laser.
    {
        canvas c(2, 8, 0);
        for (int y = 0; y < 8; y++) {
            c.set(0, y, level(teal, 14 - std::abs(y - 4)));
            if (y > 0 && y < 7) c.set(1, y, level(teal, 9 - std::abs(y - 4)));
        }
        s[22] = c;
    }
    return s;
}
