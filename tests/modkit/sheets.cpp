// Sprite sets as one PNG sheet: the game's two sets make the round trip
// byte for byte, the sheet is laid out as a pixel artist expects with the
// set's palette, an edit in a cell lands in its sprite, and bad sheets are
// refused.
#include "modkit.h"

namespace {

using sheettest = modkittest;

TEST_F(sheettest, TheGamesSpriteSetsMakeTheRoundTrip)
{
    // The tiles, all 16 x 16: the sheet alone is enough.
    std::string scene = gamefile("scene.spr");
    ASSERT_EQ(zuktool("spr to-sheet " + scene + " " + file("scene.png")), 0);
    ASSERT_EQ(zuktool("spr from-sheet " + file("scene.png") + " " + file("scene2.spr")), 0);
    EXPECT_EQ(readbytes(file("scene2.spr")), readbytes(scene));

    // The objects, of many sizes and with gaps in the numbering: the sizes
    // list keeps both.
    std::string krizel = gamefile("krizel.spr");
    ASSERT_EQ(zuktool("spr to-sheet --spacing 2 --columns 8 --sizes " + file("krizel.txt") + " " +
                      krizel + " " + file("krizel.png")),
              0);
    ASSERT_EQ(zuktool("spr from-sheet --cell 16x16 --spacing 2 --sizes " + file("krizel.txt") +
                      " " + file("krizel.png") + " " + file("krizel2.spr")),
              0);
    EXPECT_EQ(readbytes(file("krizel2.spr")), readbytes(krizel));

    // The layout: 8 cells of 16 x 16 a row with 2 pixels around each; the
    // ship (sprite 4, 16 x 8) in the fourth cell of the first row, drawn
    // with the set's palette.
    pngimage sheet = readpngfile(file("krizel.png"));
    EXPECT_EQ(sheet.width, 2 + 8 * 18);
    bytes spr = readbytes(krizel);
    for (int i = 0; i < 768; i++)
        ASSERT_EQ(sheet.palette[i],
                  uint8_t(spr[15 + std::size_t(i)] << 2 | spr[15 + std::size_t(i)] >> 4));
    std::string list = readtext(file("krizel.txt"));
    EXPECT_NE(list.find("\n4 16 8\n"), std::string::npos) << list;
    {
        // Sprite 4's first pixel row, found in its cell.
        pngimage png = readpngfile(file("krizel.png"));
        int x0 = 2 + 3 * 18, y0 = 2;
        bool inked = false;
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 16; x++)
                inked |= png.pixels[std::size_t((y0 + y) * png.width + x0 + x)] != 0;
        EXPECT_TRUE(inked) << "the ship is in its cell";
        for (int x = 0; x < 16; x++)
            EXPECT_EQ(png.pixels[std::size_t((y0 + 9) * png.width + x0 + x)], 0)
                << "below the 8 rows of the ship the cell is empty";
    }
}

TEST_F(sheettest, AnEditInACellLandsInItsSprite)
{
    std::string scene = gamefile("scene.spr");
    ASSERT_EQ(zuktool("spr to-sheet --spacing 0 " + scene + " " + file("sheet.png")), 0);
    pngimage png = readpngfile(file("sheet.png"));
    // Tile 11 (cell 10: row 0, column 10), its pixel (3, 5), becomes colour 200.
    png.pixels[std::size_t(5 * png.width + 10 * 16 + 3)] = 200;
    uint8_t pal6[768];
    for (int i = 0; i < 768; i++)
        pal6[i] = uint8_t(png.palette[i] >> 2);
    std::string error;
    ASSERT_TRUE(
        writepngindexed(file("edited.png"), png.width, png.height, png.pixels.data(), pal6, error));
    ASSERT_EQ(
        zuktool("spr from-sheet --spacing 0 " + file("edited.png") + " " + file("edited.spr")), 0);
    bytes before = readbytes(scene), after = readbytes(file("edited.spr"));
    ASSERT_EQ(before.size(), after.size());
    // Sprite records are 6 + 256 bytes each from offset 785.
    std::size_t at = 785 + 10 * (6 + 256) + 6 + 5 * 16 + 3;
    int differences = 0;
    for (std::size_t i = 0; i < before.size(); i++)
        differences += before[i] != after[i];
    EXPECT_EQ(after[at], 200);
    EXPECT_EQ(differences, before[at] == 200 ? 0 : 1);
}

TEST_F(sheettest, BadSheetsAreRefused)
{
    std::string scene = gamefile("scene.spr");
    ASSERT_EQ(zuktool("spr to-sheet " + scene + " " + file("sheet.png")), 0);
    std::ofstream(file("sizes.txt")) << "# sprite width height\n3 16 16\n4 17 16\n";
    std::ofstream(file("garbled.txt")) << "3 16\n";
    std::ofstream(file("far.txt")) << "900 4 4\n";
    uint8_t pal[768] = {};
    bytes tiny(8 * 8, 1);
    std::string error;
    ASSERT_TRUE(writepngindexed(file("tiny.png"), 8, 8, tiny.data(), pal, error));
    struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"to-sheet --cell 16 " + scene + " " + file("out.png"), "is not WIDTHxHEIGHT"},
        {"to-sheet --cell 8x8 " + scene + " " + file("out.png"), "larger than the 8 x 8 cell"},
        {"from-sheet " + file("tiny.png") + " " + file("out.png"), "smaller than one 16 x 16 cell"},
        {"from-sheet --sizes " + file("sizes.txt") + " " + file("sheet.png") + " " +
             file("out.png"),
         "sizes.txt:3: sprite 4 of 17 x 16 does not fit"},
        {"from-sheet --sizes " + file("garbled.txt") + " " + file("sheet.png") + " " +
             file("out.png"),
         "expected 'SPRITE WIDTH HEIGHT'"},
        {"from-sheet --sizes " + file("far.txt") + " " + file("sheet.png") + " " + file("out.png"),
         "sprite 900 has no cell"},
        {"to-sheet " + file("tiny.png") + " " + file("out.png"), "not a sprite file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        refused("spr " + c.args, c.message, file("out.png"));
    }
}

} // namespace
