// The scroll engine's calls one by one: set-up and its fatal ends, the
// steps at tile boundaries and world edges, objects, tile changes, the
// window copy, and the release of the pages.
#include <gmock/gmock.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "gfx/rowcopy.h"
#include "world.h"

using namespace zuk;

namespace {

using namespace world;

class scrollengine : public testing::Test {
  protected:
    void SetUp() override
    {
        vgamode();
        maketiles();
        makesprites();
        clearobjects();
    }
    void TearDown() override
    {
        if (tilepage) endscroll();
        clearobjects();
        freeset(tileset);
        freeset(objectsprites);
    }
    std::mt19937 rng{7};
};

// What a fatal end printed on standard output, run in a child process
// that must end with exit code 1.
template <class F> std::string fatalstdout(F f)
{
    // A file of this process's own: ctest runs tests of this program side by side.
    std::string path = testing::TempDir() + "scroll_fatal_" + std::to_string(getpid()) + ".txt";
    std::remove(path.c_str());
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            if (!std::freopen(path.c_str(), "w", stdout)) std::_Exit(99);
            f();
            std::_Exit(98);
        },
        testing::ExitedWithCode(1), "");
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(scrollengine, initscrollacceptswindowsfrom2x2to17x10)
{
    worldmap m = randommap(20, 12, rng);
    for (auto [c, r] : {std::pair{17, 10}, {2, 2}, {17, 2}, {2, 10}}) {
        initscroll(c, r);
        EXPECT_EQ(winright, 16 * c - 1);
        EXPECT_EQ(winbottom, 16 * r - 1);
        EXPECT_EQ(worldmaxx, 16 * 20 - 16 * c);
        EXPECT_EQ(worldmaxy, 16 * 12 - 16 * r);
        EXPECT_EQ(page, tilepage + 4);
        endscroll();
    }
}

TEST_F(scrollengine, initscrollrejectsotherwindowsizes)
{
    for (auto [c, r] : {std::pair{18, 7}, {17, 11}, {1, 5}, {5, 1}}) {
        int cols = c, rows = r;
        EXPECT_EQ(fatalstdout([=] { initscroll(cols, rows); }),
                  "\nInvalid scroll window in call to initscroll!")
            << c << "x" << r;
    }
}

TEST_F(scrollengine, scrollwindowstaysinsidetheworld)
{
    worldmap m = randommap(20, 9, rng);
    initscroll(17, 7); // worldmaxx 48, worldmaxy 32
    const std::string message = "\nError: Coordinates outside world in scrollwindow.";
    scrollwindow(3, 2, m.data());
    EXPECT_EQ(viewx, 48);
    EXPECT_EQ(viewy, 32);
    for (auto [x, y] : {std::pair{4, 0}, {0, 3}, {-1, 0}, {0, -1}}) {
        int tx = x, ty = y;
        EXPECT_EQ(fatalstdout([&] { scrollwindow(tx, ty, m.data()); }), message) << x << "," << y;
    }
    // A map narrower than the window has no valid position at all.
    endscroll();
    worldmap narrow = randommap(16, 9, rng);
    initscroll(17, 7);
    EXPECT_LT(worldmaxx, 0);
    EXPECT_EQ(fatalstdout([&] { scrollwindow(0, 0, narrow.data()); }), message);
}

// The map column c in the column edge buffer at tile page column x0, rows
// lined up with the view's first row.
bool columnedgeholds(const worldmap& m, int x0, int c)
{
    for (int y = 0; y <= winbottom; y++)
        for (int i = 0; i < 16; i++)
            if (tilepage[4 + y * 320 + x0 + i] != worldpixel(m, 16 * c + i, viewy + y))
                return false;
    return true;
}

struct stepcase {
    const char* what;
    int startx;              // tile column of scrollwindow
    std::vector<int> before; // steps taken first
    int dx;                  // the step under test
    int wantviewx, wantfinex;
};

TEST_F(scrollengine, horizontalstepsstopattileboundariesandworldedges)
{
    const stepcase cases[] = {
        {"a step of 20 is limited to 16", 0, {}, 20, 16, 16},
        {"from 12 into the tile, 10 more take two passes", 0, {12}, 10, 22, 6},
        {"-16 from a boundary moves one tile", 2, {}, -16, 16, 0},
        {"-16 after arriving from the left", 1, {16}, -16, 16, 0},
        {"right then left by one", 1, {1}, -1, 16, 0},
        {"left edge of the world", 0, {3}, -10, 0, 0},
        {"right edge of the world", 3, {-2}, 16, 48, 16},
        {"-20 from inside a tile", 2, {5}, -20, 21, 5},
    };
    for (const auto& c : cases) {
        worldmap m = randommap(20, 9, rng);
        initscroll(17, 7);
        scrollwindow(c.startx, 1, m.data());
        scrolldx = scrolldy = 0;
        updatescroll(m.data());
        for (int s : c.before) {
            scrolldx = static_cast<int16_t>(s);
            updatescroll(m.data());
        }
        scrolldx = static_cast<int16_t>(c.dx);
        updatescroll(m.data());
        EXPECT_EQ(viewx, c.wantviewx) << c.what;
        EXPECT_EQ(finex, c.wantfinex) << c.what;
        EXPECT_EQ(carryx, 0) << c.what;
        EXPECT_EQ(windowdiff(m, false), "") << c.what;
        endscroll();
    }
}

TEST_F(scrollengine, thesecondpassdrawstheedgeofthenexttile)
{
    worldmap m = randommap(30, 9, rng);
    initscroll(17, 7);
    scrollwindow(0, 0, m.data());
    scrolldx = 12;
    updatescroll(m.data());
    ASSERT_EQ(finex, 12);
    ASSERT_TRUE(columnedgeholds(m, winright + 19, 17));
    scrolldx = 10;
    updatescroll(m.data());
    EXPECT_EQ(viewx, 22);
    EXPECT_EQ(finex, 6);
    EXPECT_EQ(scrolldx, 6) << "the step of the last pass";
    EXPECT_TRUE(columnedgeholds(m, winright + 19, 18));

    // A step of -16 from a boundary brings in a new left column.
    scrolldx = 10;
    updatescroll(m.data());
    ASSERT_EQ(viewx, 32);
    scrolldx = -16;
    updatescroll(m.data());
    EXPECT_EQ(viewx, 16);
    EXPECT_TRUE(columnedgeholds(m, winright + 3, 1));
}

TEST_F(scrollengine, amapthesizeofthewindownevermoves)
{
    worldmap m = randommap(17, 7, rng);
    initscroll(17, 7);
    EXPECT_EQ(worldmaxx, 0);
    EXPECT_EQ(worldmaxy, 0);
    scrollwindow(0, 0, m.data());
    for (int s : {16, -16, 5, -3, 20}) {
        scrolldx = scrolldy = static_cast<int16_t>(s);
        updatescroll(m.data());
        EXPECT_EQ(viewx, 0);
        EXPECT_EQ(viewy, 0);
        EXPECT_EQ(windowdiff(m, false), "");
    }
}

TEST_F(scrollengine, windowiscorrectwiththesplitonthelastroworcolumn)
{
    worldmap m = randommap(20, 9, rng);
    initscroll(17, 7);
    scrollwindow(1, 1, m.data());
    scrolldx = -1;
    scrolldy = -1;
    updatescroll(m.data());
    EXPECT_EQ(splitx, winright);
    EXPECT_EQ(splity, winbottom);
    EXPECT_EQ(windowdiff(m, false), "");
    scrolldx = 5;
    scrolldy = 0;
    updatescroll(m.data());
    EXPECT_EQ(splity, winbottom);
    EXPECT_EQ(windowdiff(m, false), "");
}

TEST_F(scrollengine, drawobjectsdrawsvisibleonrecordsoverthetiles)
{
    worldmap m = randommap(30, 10, rng);
    initscroll(17, 7);
    scrollwindow(2, 1, m.data());
    updatescroll(m.data());
    EXPECT_EQ(spritewidths[4], blockwidth(objectsprites[4]));
    EXPECT_EQ(spriteheights[4], blockheight(objectsprites[4]));

    lastobject = 10;
    auto put = [](int i, int on, int sprite, int x, int y) {
        objecttable[i] = {static_cast<uint8_t>(on), static_cast<int16_t>(viewx + x),
                          static_cast<int16_t>(viewy + y), static_cast<int8_t>(sprite)};
    };
    put(0, 1, 4, 20, 20);   // inside; its colour-0 pixels show the tiles
    put(1, 1, 3, -5, -3);   // half outside the top-left corner: cut
    put(2, 2, 6, 60, 60);   // on = 2: skipped
    put(3, 1, 5, 80, 20);   // empty sprite entry: skipped
    put(4, 1, -2, 100, 20); // stored byte above 127: skipped
    put(11, 1, 6, 120, 20); // above lastobject: skipped
    put(5, 1, 8, 260, 100); // reaches past the bottom-right corner: cut
    put(6, 1, 2, 22, 21);   // a later record covers an earlier one
    drawobjects();
    EXPECT_EQ(windowdiff(m, true), "");
    EXPECT_EQ(page, windowpage + 4);
    EXPECT_EQ(clipright, winright);
    EXPECT_EQ(clipbottom, winbottom);

    // Spot checks that the reference itself sees the cases as meant.
    auto at = [](int x, int y) { return windowpage[4 + y * 320 + x]; };
    EXPECT_EQ(at(21, 20), 204);                                   // sprite 4, opaque pixel
    EXPECT_EQ(at(20, 20), worldpixel(m, viewx + 20, viewy + 20)); // its hole
    EXPECT_EQ(at(0, 0), worldpixel(m, viewx, viewy)) << "(0,0) of sprite 3 is a hole";
    EXPECT_EQ(at(1, 0), 203);
    EXPECT_EQ(at(61, 60), worldpixel(m, viewx + 61, viewy + 60));
    EXPECT_EQ(at(121, 20), worldpixel(m, viewx + 121, viewy + 20));
    EXPECT_EQ(at(24, 21), 202) << "record 6 over record 0";
    // Nothing was drawn outside the window.
    for (int y = 0; y < 200; y++)
        for (int x = winright + 1; x < 320; x++)
            ASSERT_EQ(windowpage[4 + y * 320 + x], 0) << x << "," << y;
}

TEST_F(scrollengine, lastobjectbeyondthetablestopsatitsend)
{
    worldmap m = randommap(20, 9, rng);
    initscroll(17, 7);
    scrollwindow(0, 0, m.data());
    updatescroll(m.data());
    lastobject = 32000;
    objecttable[499] = {1, 30, 30, 2};
    drawobjects();
    EXPECT_EQ(windowpage[4 + 30 * 320 + 31], 202);
    lastobject = -1;
    updatescroll(m.data());
    drawobjects();
    EXPECT_EQ(windowdiff(m, false), "") << "a negative lastobject draws nothing";
}

TEST_F(scrollengine, tileatandsettileoffthemaptouchnothing)
{
    worldmap m = randommap(20, 9, rng);
    initscroll(17, 7);
    scrollwindow(1, 1, m.data());
    updatescroll(m.data());
    EXPECT_EQ(tileat(16 * 3 + 15, 16 * 2, m.data()), m.cells[2 * 20 + 3]);
    EXPECT_EQ(tileat(16 * 19 + 15, 16 * 8 + 15, m.data()), m.cells.back());
    std::vector<uint8_t> before = m.cells;
    std::vector<uint8_t> tiles(tilepage, tilepage + 64004);
    for (auto [x, y] : {std::pair{-1, 0},
                        {0, -1},
                        {16 * 20, 0},
                        {0, 16 * 9},
                        {16 * 20 + 53, 40},
                        {40, 16 * 9 + 49},
                        {-300, -300}}) {
        EXPECT_EQ(tileat(x, y, m.data()), 0) << x << "," << y;
        settile(x, y, 11, m.data());
        EXPECT_EQ(edgesstale, 0);
    }
    EXPECT_EQ(m.cells, before);
    EXPECT_TRUE(std::equal(tiles.begin(), tiles.end(), tilepage));
}

TEST_F(scrollengine, settileshowsafterthenextupdateandeveryedgeisredrawn)
{
    worldmap m = randommap(30, 12, rng);
    initscroll(17, 7);
    scrollwindow(2, 2, m.data());
    scrolldx = 7;
    scrolldy = 9;
    updatescroll(m.data()); // the split now cuts through cells
    // A cell on the wrap-around seam, and one in the column that the right
    // edge buffer already holds, part of which has yet to enter.
    int seamx = viewx + winright + 1 - splitx, seamy = viewy + winbottom + 1 - splity;
    settile(seamx, seamy, 33, m.data());
    settile(viewx + winright + 3, viewy + 20, 201, m.data());
    EXPECT_EQ(edgesstale, 1);
    EXPECT_EQ(tileat(seamx, seamy, m.data()), 33);
    scrolldx = scrolldy = 0;
    updatescroll(m.data());
    EXPECT_EQ(edgesstale, 0);
    EXPECT_EQ(windowdiff(m, false), "");
    scrolldx = 12;
    updatescroll(m.data());
    EXPECT_EQ(windowdiff(m, false), "");
}

TEST_F(scrollengine, showwindowcopiesthewindowtothescreenonly)
{
    worldmap m = randommap(20, 9, rng);
    initscroll(17, 7);
    scrollwindow(1, 1, m.data());
    updatescroll(m.data());
    std::memset(vgamemory, 77, vgasize);
    showwindow(26, 22);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            bool in = x >= 26 && x <= 26 + winright && y >= 22 && y <= 22 + winbottom;
            uint8_t want = in ? windowpage[4 + (y - 22) * 320 + x - 26] : 77;
            ASSERT_EQ(vgamemory[y * 320 + x], want) << x << "," << y;
        }
    // Past the screen's edges only the part on the screen is copied.
    std::memset(vgamemory, 77, vgasize);
    showwindow(300, 150);
    EXPECT_EQ(vgamemory[199 * 320 + 319], windowpage[4 + 49 * 320 + 19]);
    EXPECT_EQ(vgamemory[149 * 320 + 319], 77);
    showwindow(-10, -5);
    EXPECT_EQ(vgamemory[0], windowpage[4 + 5 * 320 + 10]);
}

// copyrect copies every width as memmove would, row by row from the first:
// the narrow bands, the tile rows, the split rows of the window and whole
// screen rows, at every alignment, and rows that overlap their own source,
// in each version of the row copies the processor runs.
TEST(copyrectrows, everywidthcopiesasmemmovedoes)
{
    std::vector<uint8_t> from(64004), to(64004), want(64004);
    for (size_t i = 0; i < from.size(); i++)
        from[i] = uint8_t(i * 7 + i / 320);
    std::vector<int> widths;
    for (int w = 1; w <= 70; w++)
        widths.push_back(w);
    for (int w : {100, 150, 255, 271, 272, 273, 300, 319, 320})
        widths.push_back(w);
    for (int version = 0; version < rowcopy::versioncount(); version++) {
        rowcopy::useversion(version);
        SCOPED_TRACE(rowcopy::versionname());
        for (int w : widths)
            for (int x1 : {0, 1, 7, 13, 31}) {
                if (x1 + w > 320) continue;
                for (int x : {0, 3, 320 - w}) {
                    std::fill(to.begin(), to.end(), uint8_t(0xEE));
                    want = to;
                    for (int r = 0; r < 5; r++)
                        std::memmove(want.data() + 4 + (9 + r) * 320 + x,
                                     from.data() + 4 + (2 + r) * 320 + x1, size_t(w));
                    copyrect(x1, 2, x1 + w - 1, 6, from.data(), x, 9, to.data());
                    ASSERT_TRUE(to == want) << "width " << w << " from " << x1 << " to " << x;
                }
                // Within one page, the destination a few bytes along the same rows.
                std::vector<uint8_t> same = from;
                want = from;
                int x = x1 + w / 2 + 1 > 320 - w ? 0 : x1 + w / 2 + 1;
                for (int r = 0; r < 4; r++)
                    std::memmove(want.data() + 4 + (20 + r) * 320 + x,
                                 want.data() + 4 + (20 + r) * 320 + x1, size_t(w));
                copyrect(x1, 20, x1 + w - 1, 23, same.data(), x, 20, same.data());
                ASSERT_TRUE(same == want) << "overlapping, width " << w << " from " << x1;
            }
    }
}

TEST_F(scrollengine, endscrollandasecondinitscrollreleasethepages)
{
    worldmap m = randommap(20, 9, rng);
    uint32_t free0 = farcoreleft();
    initscroll(17, 7);
    uint32_t free1 = farcoreleft();
    EXPECT_LT(free1, free0);
    initscroll(5, 5);
    EXPECT_EQ(farcoreleft(), free1) << "the first pages were released";
    scrollwindow(0, 0, m.data());
    updatescroll(m.data());
    EXPECT_EQ(windowdiff(m, false), "");
    setclip(10, 10, 20, 20);
    endscroll();
    EXPECT_EQ(farcoreleft(), free0);
    EXPECT_EQ(page, vgamemory);
    EXPECT_EQ(clipleft, 0);
    EXPECT_EQ(cliptop, 0);
    EXPECT_EQ(clipright, 319);
    EXPECT_EQ(clipbottom, 199);
    EXPECT_EQ(tilepage, nullptr);
}

} // namespace
