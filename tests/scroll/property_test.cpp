// The engine against the plain reference renderer: long random walks of
// steps and tile changes, the window checked after every update.
#include "world.h"

namespace {

using namespace world;

struct walkcase {
    int columns, rows;
    int mapextra_x, mapextra_y; // map size beyond the window
    unsigned seed;
    int steps;
};

void PrintTo(const walkcase& c, std::ostream* os)
{
    *os << c.columns << "x" << c.rows << " window, seed " << c.seed;
}

// A cell to change: inside the view, on the wrap-around seam, just outside
// an edge of the view (in or past the edge buffers), or anywhere, also off
// the map.
void randomsettile(worldmap& m, std::mt19937& rng)
{
    int R = winright, B = winbottom;
    int x = 0, y = 0;
    switch (rng() % 5) {
    case 0: // inside the view
        x = viewx + static_cast<int>(rng() % (R + 1));
        y = viewy + static_cast<int>(rng() % (B + 1));
        break;
    case 1: // the view columns and rows where the tile page wraps
        x = viewx + (R + 1 - splitx) % (R + 1) + static_cast<int>(rng() % 3) - 1;
        y = viewy + (B + 1 - splity) % (B + 1) + static_cast<int>(rng() % 3) - 1;
        break;
    case 2: // just outside the left or right edge
        x = rng() % 2 ? viewx - 1 - static_cast<int>(rng() % 20)
                      : viewx + R + 1 + static_cast<int>(rng() % 20);
        y = viewy + static_cast<int>(rng() % (B + 1));
        break;
    case 3: // just outside the top or bottom edge
        x = viewx + static_cast<int>(rng() % (R + 1));
        y = rng() % 2 ? viewy - 1 - static_cast<int>(rng() % 20)
                      : viewy + B + 1 + static_cast<int>(rng() % 20);
        break;
    default: // anywhere, a little past the map too
        x = static_cast<int>(rng() % (16 * m.width + 64)) - 32;
        y = static_cast<int>(rng() % (16 * m.height + 64)) - 32;
        break;
    }
    static const int values[] = {1, 2, 3, 11, 12, 20, 39, 40, 201, 7, 0, 230};
    settile(x, y, values[rng() % (sizeof values / sizeof values[0])], m.data());
    // The test's copy of the map is the engine's map: a change off the map
    // must not have written anywhere.
}

// A step: mostly small, sometimes a full tile or beyond the limit.
int randomstep(std::mt19937& rng)
{
    switch (rng() % 6) {
    case 0:
        return 0;
    case 1:
        return rng() % 2 ? 16 : -16;
    default:
        return static_cast<int>(rng() % 41) - 20;
    }
}

// Objects scattered around the view: visible, cut at an edge, off, with
// an empty or negative sprite entry, switched off with on = 2.
void randomobjects(std::mt19937& rng)
{
    clearobjects();
    lastobject = static_cast<int16_t>(rng() % 3 == 0 ? 600 : 20 + rng() % 30);
    for (int i = 0; i < 60; i++) {
        objectrecord& o = objecttable[i];
        o.on = static_cast<uint8_t>(rng() % 8 == 0 ? 2 : 1);
        o.sprite = static_cast<int8_t>(rng() % 10 == 0 ? -3 : rng() % 14);
        o.x = static_cast<int16_t>(viewx - 40 + static_cast<int>(rng() % (winright + 80)));
        o.y = static_cast<int16_t>(viewy - 30 + static_cast<int>(rng() % (winbottom + 60)));
    }
}

class scrollwalk : public testing::TestWithParam<walkcase> {
  protected:
    void SetUp() override
    {
        vgamode();
        maketiles();
        makesprites();
    }
    void TearDown() override
    {
        clearobjects();
        freeset(tileset);
        freeset(objectsprites);
    }
};

TEST_P(scrollwalk, windowmatchesthereferenceaftereveryupdate)
{
    const walkcase& c = GetParam();
    std::mt19937 rng(c.seed);
    worldmap m = randommap(c.columns + c.mapextra_x, c.rows + c.mapextra_y, rng);
    // The map buffer is exactly as large as the map, so a read or write
    // off it shows under the address sanitizer.
    initscroll(c.columns, c.rows);
    int starts = 0;
    for (int step = 0; step < c.steps; step++) {
        if (step % 400 == 0) {
            // A fresh start from a random tile position.
            scrollwindow(static_cast<int>(rng() % (worldmaxx / 16 + 1)),
                         static_cast<int>(rng() % (worldmaxy / 16 + 1)), m.data());
            scrolldx = scrolldy = 0;
            updatescroll(m.data());
            ASSERT_EQ(windowdiff(m, false), "") << "after scrollwindow, start " << starts;
            starts++;
        }
        if (rng() % 4 == 0) {
            int n = 1 + static_cast<int>(rng() % 3);
            for (int k = 0; k < n; k++)
                randomsettile(m, rng);
        }
        // Runs in one direction now and then, so the view also travels far.
        int dx = randomstep(rng), dy = randomstep(rng);
        if ((step / 50) % 3 == 1) dx = 1 + static_cast<int>(rng() % 8);
        scrolldx = static_cast<int16_t>(dx);
        scrolldy = static_cast<int16_t>(dy);
        int oldx = viewx, oldy = viewy;
        updatescroll(m.data());

        ASSERT_EQ(carryx, 0);
        ASSERT_EQ(carryy, 0);
        ASSERT_EQ(edgesstale, 0);
        ASSERT_GE(viewx, 0);
        ASSERT_LE(viewx, worldmaxx);
        ASSERT_GE(viewy, 0);
        ASSERT_LE(viewy, worldmaxy);
        // The whole step is taken unless the world's edge is in the way.
        int wantx = oldx + (dx < -16 ? -16 : dx > 16 ? 16 : dx);
        int wanty = oldy + (dy < -16 ? -16 : dy > 16 ? 16 : dy);
        wantx = wantx < 0 ? 0 : wantx > worldmaxx ? worldmaxx : wantx;
        wanty = wanty < 0 ? 0 : wanty > worldmaxy ? worldmaxy : wanty;
        ASSERT_EQ(viewx, wantx) << "step " << step;
        ASSERT_EQ(viewy, wanty) << "step " << step;
        ASSERT_EQ(finex % 16, viewx % 16);
        ASSERT_EQ(finey % 16, viewy % 16);

        ASSERT_EQ(windowdiff(m, false), "")
            << "step " << step << " by (" << dx << ", " << dy << ")";
        if (step % 3 == 0) {
            randomobjects(rng);
            drawobjects();
            ASSERT_EQ(windowdiff(m, true), "") << "objects, step " << step;
        }
    }
    endscroll();
}

INSTANTIATE_TEST_SUITE_P(
    sizes, scrollwalk,
    testing::Values(walkcase{2, 2, 6, 5, 11, 1500}, walkcase{2, 2, 0, 0, 12, 200},
                    walkcase{17, 7, 40, 12, 21, 1500}, walkcase{17, 10, 30, 20, 31, 1500},
                    walkcase{17, 10, 0, 0, 32, 200}, walkcase{5, 3, 1, 1, 41, 800}),
    [](const testing::TestParamInfo<walkcase>& p) {
        const walkcase& c = p.param;
        return std::to_string(c.columns) + "x" + std::to_string(c.rows) + "_map" +
               std::to_string(c.columns + c.mapextra_x) + "x" +
               std::to_string(c.rows + c.mapextra_y);
    });

} // namespace
