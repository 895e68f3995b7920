// Drawing and measuring text, in a font and in the built-in 8x8 set.
#include "fixtures.h"

namespace {

using rows = std::vector<std::string>;

TEST_F(textscreen, BuiltInSetPaintsItsShapesAndAdvancesEight)
{
    drawtext(10, 20, "A@", nullptr);
    EXPECT_EQ(textpenx, 26);
    for (int c = 0; c < 2; ++c) {
        const uint8_t* shape = builtin8x8[c ? 64 : 65];
        for (int r = 0; r < 8; ++r)
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(at(10 + 8 * c + i, 20 + r), shape[r] & (0x80 >> i) ? 1 : 2)
                    << c << r << i;
    }
    EXPECT_EQ(area(9, 19, 18, 1), rows{"------------------"});
    EXPECT_EQ(textwidth("A@", nullptr), 16);
    // The text colour is the drawing colour afterwards.
    EXPECT_TRUE(currentcolor == 1 || currentcolor == 2);
}

TEST_F(textscreen, BuiltInShapesAreTheFamiliarOnes)
{
    // A few shapes checked row by row: a blank space, a full block of the
    // underline's last row, the letter A and the digit 0's slash.
    const uint8_t space[8] = {};
    EXPECT_EQ(std::memcmp(builtin8x8[32], space, 8), 0);
    EXPECT_EQ(builtin8x8[95][7], 0xFF);
    const uint8_t a[8] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
    EXPECT_EQ(std::memcmp(builtin8x8[65], a, 8), 0);
    // Every printable character but the space has some ink, and no two
    // printable characters look alike.
    for (int c = 33; c < 127; ++c) {
        bool ink = false;
        for (int r = 0; r < 8; ++r)
            ink |= builtin8x8[c][r] != 0;
        EXPECT_TRUE(ink) << c;
        for (int d = 33; d < c; ++d)
            EXPECT_NE(std::memcmp(builtin8x8[c], builtin8x8[d], 8), 0) << c << " " << d;
    }
}

TEST_F(textscreen, PaintModes)
{
    auto f = fontof({{'x', glyphof(3, {"#.#", ".#."})}});
    struct {
        int mode;
        rows expected;
    } cases[] = {
        {0, {"1-1-----", "-1------"}},
        {1, {"-2-22222", "2-222222"}},
        {2, {"12122222", "21222222"}},
        {7, {"12122222", "21222222"}},
    };
    for (const auto& c : cases) {
        std::memset(vgamemory, 0xEE, vgasize);
        settextpaint(c.mode);
        EXPECT_EQ(drawchar('x', 0, 0, f.data()), 3);
        EXPECT_EQ(area(0, 0, 8, 2), c.expected) << c.mode;
        EXPECT_EQ(area(8, 0, 1, 2), (rows{"-", "-"}));
    }
}

TEST_F(textscreen, WideGlyphsPaintTheirWholeCellAndTheNextCharacterOverlaps)
{
    auto f = fontof({{'w', glyphof(9, {"#########"})}, {'.', glyphof(1, {"#"})}});
    drawtext(0, 0, "w.", f.data());
    EXPECT_EQ(textpenx, 10);
    // 16 columns for "w" (bits past its width painted as background), then
    // "." from column 9 repaints 8 columns, and the cell's tail stays.
    EXPECT_EQ(area(0, 0, 18, 1), rows{"11111111112222222-"});
    EXPECT_EQ(textwidth("w.", f.data()), 10);
    EXPECT_EQ(textheight("w.", f.data()), 1);
}

TEST_F(textscreen, ZeroWidthGlyphsStillPaintTheirBackground)
{
    auto f = fontof({{'z', glyphof(0, {"", ""})}});
    for (int mode : {0, 1, 2}) {
        std::memset(vgamemory, 0xEE, vgasize);
        settextpaint(mode);
        drawtext(4, 4, "zz", f.data());
        EXPECT_EQ(textpenx, 4);
        rows expected =
            mode == 0 ? rows{"----------", "----------"} : rows{"-22222222-", "-22222222-"};
        EXPECT_EQ(area(3, 4, 10, 2), expected) << mode;
    }
}

TEST_F(textscreen, TextCrossingTheClipWindowIsPaintedOnlyInside)
{
    auto f = fontof({{'#', glyphof(8, {"########", "########", "########"})}});
    for (font face : {static_cast<font>(nullptr), static_cast<font>(f.data())}) {
        std::memset(vgamemory, 0xEE, vgasize);
        setclip(10, 10, 13, 11);
        drawchar('#', 8, 9, face);
        setclip(0, 0, 319, 199);
        // Only columns 10..13 of rows 10..11 change.
        for (int y = 5; y < 25; ++y)
            for (int x = 0; x < 25; ++x) {
                bool inside = x >= 10 && x <= 13 && y >= 10 && y <= 11;
                EXPECT_EQ(at(x, y) != 0xEE, inside) << x << "," << y;
            }
    }
    // Wholly off the screen, nothing at all.
    drawtext(-100, -100, "###", f.data());
    drawtext(400, 300, "###", nullptr);
    // At the screen's corner, the part on the screen.
    drawtext(316, 196, "#", f.data());
    drawtext(316, 196, "#", nullptr);
    for (const auto& row : area(316, 196, 4, 4))
        EXPECT_EQ(row.find('-'), std::string::npos);
}

TEST_F(textscreen, Measures)
{
    auto f = fontof({{'a', glyphof(5, {"#", "#", "#"})}, {'b', glyphof(70, {"#"})}});
    struct {
        const char* text;
        font face;
        int width, height;
    } cases[] = {
        {nullptr, nullptr, 0, 0},
        {"", nullptr, 0, 8},
        {"abc", nullptr, 24, 8},
        {nullptr, f.data(), 0, 0},
        {"", f.data(), 0, 0},
        {"ab", f.data(), 75, 3},
        // A code the font does not give measures 0 by 0.
        {"c", f.data(), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textwidth(c.text, c.face), c.width) << (c.text ? c.text : "null");
        EXPECT_EQ(textheight(c.text, c.face), c.height) << (c.text ? c.text : "null");
    }
    // drawtext agrees with textwidth.
    drawtext(3, 50, "abab", f.data());
    EXPECT_EQ(textpenx, 3 + textwidth("abab", f.data()));
    drawtext(3, 50, nullptr, f.data());
    EXPECT_EQ(textpenx, 3);
}

TEST_F(textscreen, CodesAbove127)
{
    auto f = fontof({{'a', glyphof(5, {"#####"})}});
    const char high[] = {
        'a', static_cast<char>(200), static_cast<char>(128), static_cast<char>(255), 'a', 0};
    // With a font they have no glyph: nothing drawn, no advance.
    drawtext(0, 0, high, f.data());
    EXPECT_EQ(textpenx, 10);
    EXPECT_EQ(area(0, 0, 17, 1), rows{"1111111111222----"});
    EXPECT_EQ(textwidth(high, f.data()), 10);
    // The built-in set shows them as blank cells, 8 wide like every other.
    std::memset(vgamemory, 0xEE, vgasize);
    drawtext(0, 0, high + 1, nullptr);
    EXPECT_EQ(textpenx, 32);
    EXPECT_EQ(area(8, 0, 16, 8), rows(8, "2222222222222222"));
    EXPECT_EQ(textwidth(high + 1, nullptr), 32);
}

TEST(textstate, SettersMaskColours)
{
    settextcolor(0x1FF);
    settextback(-1);
    settextpaint(5);
    EXPECT_EQ(textcolor, 255);
    EXPECT_EQ(textback, 255);
    EXPECT_EQ(textpaint, 5);
    vgamode();
    EXPECT_EQ(textcolor, 1);
    EXPECT_EQ(textback, 0);
    EXPECT_EQ(textpaint, 2);
}

} // namespace
