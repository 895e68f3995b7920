// The drawing state, the palette transfers and the primitives.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "gfx/gfx.h"
#include "platform/machine.h"
#include "text/font.h"

using namespace zuk;

namespace {

using point = std::pair<int, int>;

// The points of the screen holding colour 9 after drawing on a blank screen.
template <typename F> std::set<point> drawn(F draw)
{
    // The mode set blanks the screen and restores the full clip window, so a draw may leave its
    // own window behind without affecting the next call. It keeps the colour, which is why 9 is
    // set each time.
    vgamode();
    setcolor(9);
    draw();
    std::set<point> points;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            if (vgamemory[y * 320 + x] == 9) points.insert({x, y});
    return points;
}

// Both corners are included and must come in ascending order: with x1 above x2 the loops add
// nothing and the set is empty.
std::set<point> span(int x1, int y1, int x2, int y2)
{
    std::set<point> points;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            points.insert({x, y});
    return points;
}

} // namespace

TEST(Screen, ModeSetClearsMemoryResetsStateButKeepsColour)
{
    vgamode();
    // Each piece of state is moved off its default first, so the checks after the second mode set
    // cannot pass on values that were already there.
    std::memset(vgamemory, 7, sizeof vgamemory);
    setclip(10, 10, 20, 20);
    setcolor(42);
    textpaint = 0;
    textcolor = 9;
    vgamode();
    EXPECT_EQ(vgamemory[0], 0);
    EXPECT_EQ(vgamemory[63999], 0);
    EXPECT_EQ(page, vgamemory);
    EXPECT_EQ(clipleft, 0);
    EXPECT_EQ(cliptop, 0);
    EXPECT_EQ(clipright, 319);
    EXPECT_EQ(clipbottom, 199);
    EXPECT_EQ(currentcolor, 42);
    EXPECT_EQ(textpaint, 2);
    EXPECT_EQ(textcolor, 1);
    EXPECT_EQ(textback, 0);
}

// Left and top are only raised to 0, right and bottom only lowered to 319 and 199. A left of 400
// or a bottom of -7 therefore stays, and the window is left crossed rather than reordered.
TEST(Screen, SetclipClampsEachBoundOnItsOwnSide)
{
    struct {
        int x1, y1, x2, y2, left, top, right, bottom;
    } cases[] = {
        {-5, -5, 400, 300, 0, 0, 319, 199},
        {400, 10, 500, 20, 400, 10, 319, 20},
        {30, 40, 10, 20, 30, 40, 10, 20},
        {-1, 250, 319, -7, 0, 250, 319, -7},
    };
    for (auto c : cases) {
        setclip(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(clipleft, c.left);
        EXPECT_EQ(cliptop, c.top);
        EXPECT_EQ(clipright, c.right);
        EXPECT_EQ(clipbottom, c.bottom);
    }
}

TEST(Screen, PlotDrawsOnEveryClipEdgeAndNothingBeyond)
{
    auto points = drawn([] {
        // The probes straddle each bound by one pixel; of the 16 points only the four corners of
        // the window lie inside.
        setclip(10, 20, 30, 40);
        for (int y : {19, 20, 40, 41})
            for (int x : {9, 10, 30, 31})
                plot(x, y);
    });
    EXPECT_EQ(points, (std::set<point>{{10, 20}, {30, 20}, {10, 40}, {30, 40}}));

    auto corner = drawn([] {
        plot(319, 199);
        plot(320, 0);
        plot(-1, 5);
    });
    EXPECT_EQ(corner, (std::set<point>{{319, 199}}));

    // A window with its bounds crossed admits nothing.
    EXPECT_TRUE(drawn([] {
                    // Left stays 400 while right becomes 319, so no x can satisfy both.
                    setclip(400, 10, 500, 20);
                    plot(319, 15);
                    line(0, 15, 319, 15);
                    bar(0, 0, 319, 199);
                }).empty());
}

TEST(Screen, SetpageTakesOnlyFullScreenBlocks)
{
    vgamode();
    block wide = newblock(0, 0, 319, 198);
    block narrow = newblock(0, 0, 318, 199);
    block full = newblock(0, 0, 319, 199);
    // A refused block leaves the page as it was, here still the screen.
    setpage(wide);
    EXPECT_EQ(page, vgamemory);
    setpage(narrow);
    EXPECT_EQ(page, vgamemory);
    setpage(full);
    // The page points at the pixels, past the block's 4-byte header.
    EXPECT_EQ(page, full + 4);
    setcolor(77);
    plot(0, 0);
    EXPECT_EQ(full[4], 77);
    EXPECT_EQ(vgamemory[0], 0);
    // The page points into the full block, so it goes back to the screen before that block is
    // freed.
    resetpage();
    EXPECT_EQ(page, vgamemory);
    freeblock(wide);
    freeblock(narrow);
    freeblock(full);
}

TEST(Palette, SetrgbClampsAndTransfersUseTheBufferFromItsStart)
{
    uint8_t pal[768] = {};
    // Entry 5 starts at byte 5 * 3 = 15; 64 and 100 are both cut to 63.
    setrgb(5, 64, 100, 63, pal);
    EXPECT_EQ(pal[15], 63);
    EXPECT_EQ(pal[16], 63);
    EXPECT_EQ(pal[17], 63);
    setrgb(6, 1, 2, 3, pal);
    EXPECT_EQ(pal[18], 1);

    vgamode();
    uint8_t before[768];
    readpalette(0, 255, before);
    uint8_t three[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Entries 10 to 12 come from the first nine bytes of the buffer, not from offset 30. In a full
    // read they occupy bytes 30 to 38, so everything before 30 and from 39 on must match the
    // earlier read.
    writepalette(10, 12, three);
    uint8_t after[768];
    readpalette(0, 255, after);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(after[30 + i], three[i]);
    EXPECT_EQ(0, std::memcmp(after, before, 30));
    EXPECT_EQ(0, std::memcmp(after + 39, before + 39, 768 - 39));

    uint8_t two[6] = {};
    // Entry 11 lands at the start of the buffer: its first byte is three[3], which is 4, and the
    // last byte of entry 12 is three[8], which is 9.
    readpalette(11, 12, two);
    EXPECT_EQ(two[0], 4);
    EXPECT_EQ(two[5], 9);
}

// On a half step the minor coordinate waits for the next point, so direction matters: (0,0) to
// (4,2) passes (3,1), while the way back passes (3,2). Lines wholly off the screen give an empty
// set.
TEST(Primitives, LineStepsLagAndEndsAreExact)
{
    struct {
        int x1, y1, x2, y2;
        std::set<point> points;
    } cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
        {0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
        {7, 7, 7, 7, {{7, 7}}},
        {-3, -3, -3, -3, {}},
        {0, 250, 300, 250, {}},
        {-1, 0, -1, 199, {}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(drawn([&] { line(c.x1, c.y1, c.x2, c.y2); }), c.points)
            << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
    EXPECT_EQ(drawn([] { line(10, 5, 0, 5); }), span(0, 5, 10, 5));
    EXPECT_EQ(drawn([] { line(-5, 5, 400, 5); }), span(0, 5, 319, 5));
    EXPECT_EQ(drawn([] { line(3, 300, 3, -20); }), span(3, 0, 3, 199));
}

TEST(Primitives, GeneralLinesAreClippedPixelByPixel)
{
    auto points = drawn([] {
        // Clipping only drops points; the step up to row 1 stays at x = 3, where the unclipped
        // line has it.
        setclip(2, 0, 5, 10);
        line(0, 0, 9, 3);
    });
    // The whole line is (0,0) (1,0) (2,0) (3,1) (4,1) (5,1) (6,2) (7,2) (8,2) (9,3).
    EXPECT_EQ(points, (std::set<point>{{2, 0}, {3, 1}, {4, 1}, {5, 1}}));
}

TEST(Primitives, RectangleBarAndClearpage)
{
    auto outline = drawn([] { rectangle(0, 0, 319, 199); });
    EXPECT_EQ(outline, drawn([] { rectangle(319, 199, 0, 0); }));
    // The corners are counted with the two full rows, so each side column adds only the 198 points
    // between them.
    EXPECT_EQ(outline.size(), 2u * 320 + 2u * 198);
    EXPECT_TRUE(outline.count({0, 100}) && outline.count({319, 100}) && outline.count({160, 0}));

    EXPECT_EQ(drawn([] { bar(5, 9, 2, 3); }), span(2, 3, 5, 9));
    EXPECT_EQ(drawn([] {
                  setclip(4, 4, 100, 6);
                  bar(0, 0, 9, 9);
              }),
              span(4, 4, 9, 6));

    vgamode();
    // The tiny window and the colour 3 show that clearpage heeds neither: it fills all 64000 bytes
    // with the low byte of its argument, 300 & 255 = 44, and leaves the current colour alone.
    setclip(10, 10, 11, 11);
    setcolor(3);
    clearpage(300);
    EXPECT_EQ(currentcolor, 3);
    for (size_t i = 0; i < sizeof vgamemory; i++)
        ASSERT_EQ(vgamemory[i], 300 & 255);
}
