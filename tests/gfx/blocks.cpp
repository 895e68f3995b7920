// Block images and the full-screen copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/rowcopy.h"
#include "platform/machine.h"
#include "support/capture.h"

using namespace zuk;

namespace {

// Fills the screen with a pattern whose every pixel tells its place.
void pattern()
{
    vgamode();
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            vgamemory[y * 320 + x] = uint8_t(1 + (x * 7 + y * 13) % 255);
}

uint8_t at(int x, int y)
{
    return vgamemory[y * 320 + x];
}

// A w x h block whose pixel (x, y) is 1 + x + 10 * y, with a 0 at (1, 1).
block numbered(int w, int h)
{
    vgamode();
    block b = newblock(0, 0, w - 1, h - 1);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            b[4 + y * w + x] = uint8_t(1 + x + 10 * y);
    b[4 + w + 1] = 0;
    return b;
}

int countnonzero()
{
    int n = 0;
    for (uint8_t v : vgamemory)
        n += v != 0;
    return n;
}

} // namespace

TEST(Blocks, NewblockClampsAndOrdersCorners)
{
    pattern();
    block a = newblock(0, 0, 319, 199);
    block b = newblock(319, 199, 0, 0);
    block c = newblock(-10, -10, 400, 300);
    ASSERT_EQ(blockwidth(a), 320);
    ASSERT_EQ(blockheight(a), 200);
    EXPECT_EQ(0, std::memcmp(a, b, 64004));
    EXPECT_EQ(0, std::memcmp(a, c, 64004));
    EXPECT_EQ(0, std::memcmp(a + 4, vgamemory, 64000));

    block one = newblock(17, 23, 17, 23);
    EXPECT_EQ(blockwidth(one), 1);
    EXPECT_EQ(blockheight(one), 1);
    EXPECT_EQ(one[4], at(17, 23));

    block part = newblock(12, 8, 10, 5);
    EXPECT_EQ(blockwidth(part), 3);
    EXPECT_EQ(blockheight(part), 4);
    EXPECT_EQ(part[4], at(10, 5));
    EXPECT_EQ(part[4 + 3 * 3 + 2], at(12, 8));
    for (block x : {a, b, c, one, part})
        freeblock(x);
    freeblock(nullptr);
}

TEST(Blocks, PutblockClipsAtEveryEdge)
{
    block b = numbered(10, 10);
    vgamode();
    putblock(-5, -5, b, 0);
    // The bottom-right 5 x 5 of the block lands at (0,0)-(4,4).
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(at(x, y), 1 + (x + 5) + 10 * (y + 5));
    EXPECT_EQ(countnonzero(), 25);

    vgamode();
    putblock(315, 195, b, 0);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(at(315 + x, 195 + y), x == 1 && y == 1 ? 0 : 1 + x + 10 * y);
    EXPECT_EQ(countnonzero(), 24);

    vgamode();
    setclip(20, 30, 24, 33);
    putblock(18, 29, b, 0);
    EXPECT_EQ(countnonzero(), 5 * 4);
    EXPECT_EQ(at(20, 30), 1 + 2 + 10);
    EXPECT_EQ(at(24, 33), 1 + 6 + 40);

    // Entirely outside on any side: nothing.
    for (auto [x, y] : {std::pair{-10, 50}, {320, 50}, {50, -10}, {50, 200}, {-3000, -3000}}) {
        vgamode();
        putblock(x, y, b, 0);
        EXPECT_EQ(countnonzero(), 0) << x << "," << y;
    }
    freeblock(b);
}

TEST(Blocks, PutblockModes)
{
    block b = numbered(3, 3);
    pattern();
    uint8_t under = at(101, 101);
    // Mode 1 skips zeros, so the pattern shows through the block's middle; mode 0 further down
    // writes the 0 too.
    putblock(100, 100, b, 1);
    EXPECT_EQ(at(101, 101), under);
    EXPECT_EQ(at(100, 100), 1);
    putblock(100, 100, b, 0);
    EXPECT_EQ(at(101, 101), 0);

    pattern();
    block before = newblock(0, 0, 319, 199);
    // Neither 2 nor -1 is a drawing mode, and the snapshot shows that both leave the screen as it
    // was.
    putblock(100, 100, b, 2);
    putblock(100, 100, b, -1);
    EXPECT_EQ(0, std::memcmp(before + 4, vgamemory, 64000));
    freeblock(before);
    freeblock(b);
}

// Rows are drawn a word at a time, in pieces chosen by their width: every
// width from 1 to 40 and 320, every alignment and both modes against the
// rule (mode 1 skips each 0), with the clip window cutting either side and
// pixels of colour 0 in runs and alone, at both ends of a row.
TEST(Blocks, PutblockDrawsEveryWidthAsThePixelRuleSays)
{
    uint32_t seed = 12345;
    auto rnd = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    int cases = 0;
    for (int w = 1; w <= 41; w++) {
        int width = w == 41 ? 320 : w;
        for (int pass = 0; pass < 6; pass++) {
            int h = 1 + int(rnd() % 3);
            vgamode();
            block b = newblock(0, 0, width - 1, h - 1);
            for (int i = 0; i < width * h; i++) {
                // Zeros in runs, alone, and at the ends of rows.
                int kind = int(rnd() % 4);
                b[4 + i] = kind == 0 ? 0 : kind == 1 && i > 0 ? b[3 + i] : uint8_t(1 + rnd() % 255);
            }
            if (pass == 1) b[4] = 0;
            if (pass == 2) b[4 + width - 1] = 0;
            int x = width == 320 ? -int(rnd() % 5) : int(rnd() % 330) - 5;
            int y = int(rnd() % 205) - 3;
            int l = pass == 3 ? x + int(rnd() % 4) : 0, r = pass == 4 ? x + width - 2 : 319;
            l = l < 0 ? 0 : l > 319 ? 319 : l;
            r = r < l ? l : r > 319 ? 319 : r;
            for (int mode = 0; mode < 2; mode++) {
                pattern();
                setclip(l, 0, r, 199);
                uint8_t expect[64000];
                std::memcpy(expect, vgamemory, sizeof expect);
                for (int yy = 0; yy < h; yy++)
                    for (int xx = 0; xx < width; xx++) {
                        int px = x + xx, py = y + yy;
                        uint8_t c = b[4 + yy * width + xx];
                        if (px >= l && px <= r && py >= 0 && py <= 199 && (mode == 0 || c))
                            expect[py * 320 + px] = c;
                    }
                putblock(x, y, b, mode);
                ASSERT_EQ(0, std::memcmp(expect, vgamemory, sizeof expect))
                    << "width " << width << " at " << x << "," << y << " clip " << l << ".." << r
                    << " mode " << mode;
                cases++;
            }
            setclip(0, 0, 319, 199);
            freeblock(b);
        }
    }
    EXPECT_EQ(cases, 41 * 6 * 2);
}

TEST(Blocks, CopyregionIsLimitedToTheClipWindow)
{
    pattern();
    block source = newblock(0, 0, 319, 199);
    vgamode();
    setclip(26, 23, 295, 132);
    copyregion(0, 0, 319, 199, source, 0, 0, nullptr);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            bool inside = x >= 26 && x <= 295 && y >= 23 && y <= 132;
            ASSERT_EQ(at(x, y), inside ? source[4 + y * 320 + x] : 0) << x << "," << y;
        }

    // A region starting inside the source, copied to another place.
    vgamode();
    copyregion(10, 20, 12, 21, source, 100, 50, nullptr);
    EXPECT_EQ(at(100, 50), source[4 + 20 * 320 + 10]);
    EXPECT_EQ(at(102, 51), source[4 + 21 * 320 + 12]);
    EXPECT_EQ(countnonzero(), 6);

    // A second corner past the source's edge never reads past its end.
    vgamode();
    copyregion(310, 190, 600, 400, source, 0, 0, nullptr);
    EXPECT_EQ(at(9, 9), source[4 + 199 * 320 + 319]);
    EXPECT_EQ(at(10, 0), 0);
    EXPECT_EQ(at(0, 10), 0);

    // Off-screen first corner or a source that is not 320 x 200: nothing.
    block short1 = newblock(0, 0, 319, 198);
    vgamode();
    copyregion(0, 0, 319, 198, short1, 0, 0, nullptr);
    copyregion(-1, 0, 10, 10, source, 0, 0, nullptr);
    copyregion(0, 200, 10, 10, source, 0, 0, nullptr);
    EXPECT_EQ(countnonzero(), 0);

    // Block to block, the screen untouched.
    block target = newblock(0, 0, 319, 199);
    std::memset(target + 4, 0, 64000);
    copyregion(0, 0, 319, 199, nullptr, 0, 0, target);
    copyregion(5, 5, 6, 6, source, 1, 1, target);
    EXPECT_EQ(target[4 + 1 * 320 + 1], source[4 + 5 * 320 + 5]);
    EXPECT_EQ(countnonzero(), 0);
    for (block b : {source, short1, target})
        freeblock(b);
}

TEST(Blocks, CopylineCopiesEveryPointOfTheLine)
{
    pattern();
    block source = newblock(0, 0, 319, 199);
    vgamode();
    copyline(160, 100, 0, 0, source);
    // The longer axis has 160 steps and both ends are drawn, giving 161 points. The count works
    // because the source holds no zeros.
    EXPECT_EQ(countnonzero(), 161);
    EXPECT_EQ(at(160, 100), source[4 + 100 * 320 + 160]);
    EXPECT_EQ(at(0, 0), source[4]);

    vgamode();
    copyline(33, 44, 33, 44, source);
    EXPECT_EQ(countnonzero(), 1);
    EXPECT_EQ(at(33, 44), source[4 + 44 * 320 + 33]);

    // Clipped per point, and nothing from a source of another size.
    vgamode();
    setclip(0, 0, 99, 199);
    copyline(0, 10, 319, 10, source);
    EXPECT_EQ(countnonzero(), 100);
    // The line fits inside this 11 x 11 block, so its size alone is what stops the copy.
    block small = newblock(0, 0, 10, 10);
    vgamode();
    copyline(0, 0, 10, 10, small);
    EXPECT_EQ(countnonzero(), 0);
    freeblock(small);
    freeblock(source);
}

TEST(Blocks, OutOfMemoryIsReportedInThreeLines)
{
    auto end = runtoend([] {
        vgamode();
        // Far below the 64004 bytes needed, so newblock reports the failure and ends the program
        // with exit code 1.
        setfarbudget(1000);
        newblock(0, 0, 319, 199);
    });
    EXPECT_EQ(end.exitcode, 1);
    std::string expected = "Out of memory while allocating for a newblock!\n"
                           "Memory required: 64004\n"
                           "Memory left: ";
    // Only the fixed start is compared, since the figure after it is not known here; the next
    // check wants a line end after that figure.
    EXPECT_EQ(end.output.substr(0, expected.size()), expected);
    EXPECT_NE(end.output.find('\n', expected.size()), std::string::npos);
}

// The window is put together row by row from two pieces of the tile page
// that meet at the seam: every seam of a window row up to 320 wide, at
// every alignment of the pieces, fills each row exactly and nothing beside
// it, in each version of the copies the processor runs.
TEST(Rowcopy, JoinedRowsPutBothPiecesSideBySideAndNothingElse)
{
    std::vector<uint8_t> from(64004), to(64004), want(64004);
    for (size_t i = 0; i < from.size(); i++)
        from[i] = uint8_t(1 + (i * 7 + i / 320) % 255);
    int cases = 0;
    for (int version = 0; version < rowcopy::versioncount(); version++) {
        rowcopy::useversion(version);
        for (int width : {1, 2, 17, 33, 64, 65, 130, 271, 272, 320}) {
            for (int left = 1; left <= width; left++) {
                const int right = width - left;
                const int x = (width + left) % (321 - width), y = left % 4;
                const int leftx = (left * 5) % (321 - left),
                          rightx = right ? (left * 3) % (321 - right) : 0;
                std::fill(to.begin(), to.end(), uint8_t(0xEE));
                want = to;
                for (int r = 0; r < 3; r++) {
                    uint8_t* row = want.data() + 4 + (y + r) * 320 + x;
                    std::memcpy(row, from.data() + 4 + (10 + r) * 320 + leftx, size_t(left));
                    std::memcpy(row + left, from.data() + 4 + (10 + r) * 320 + rightx,
                                size_t(right));
                }
                rowcopy::joinedrows(to.data() + 4 + y * 320 + x, from.data() + 4 + 10 * 320 + leftx,
                                    size_t(left), from.data() + 4 + 10 * 320 + rightx,
                                    size_t(right), 3);
                ASSERT_TRUE(to == want)
                    << rowcopy::versionname() << ": width " << width << ", left piece " << left;
                cases++;
            }
        }
    }
    EXPECT_EQ(cases, rowcopy::versioncount() * (1 + 2 + 17 + 33 + 64 + 65 + 130 + 271 + 272 + 320));
}
