// zuktool's library, picture and map commands: round trips through the
// game's loaders, the packed-picture encoder, and bad input refused
// without a half-written file.
#include <cstring>
#include <sstream>

#include "formats/pngfile.h"
#include "gfx/gfx.h"
#include "helpers.h"
#include "platform/machine.h"
#include "scroll/map.h"

using namespace zuk;

namespace {

// Exercises zuktool through its command line: a test writes small inputs into a scratch directory,
// runs a command, then checks the exit code, the printed text and the bytes of the result. Outputs
// are also read back by the game's own loaders, so a format error shared by zuktool's reader and
// writer still shows. The fixture holds the palette and sprite set that loadsprites fills, while
// refused() carries the rule for failing commands: exit code 1, a telling message and an untouched
// output. Inputs must be written before the command that reads them, since commands and tests
// share nothing but files.
class resourcetools : public resourcetest {
  protected:
    uint8_t pal[768] = {};
    // Filled by loadsprites and released in TearDown. It starts with null entries because TearDown
    // frees it after every test, including those that load no sprites.
    spriteset set = {};

    void SetUp() override
    {
        resourcetest::SetUp();
        vgamode();
    }
    void TearDown() override
    {
        freesprites(set);
        resourcetest::TearDown();
    }

    // A palette of 6-bit levels: entry i is (i & 63, 63 - (i & 63), i >> 2).
    static const uint8_t* palette6()
    {
        // One static buffer serves every caller and is refilled with the same values, so earlier
        // pointers stay good. A test that wants a different palette must copy it first. Entry 5 is
        // (5, 58, 1) and entry 255 is (63, 0, 63).
        static uint8_t p[768];
        for (int i = 0; i < 256; i++) {
            p[3 * i] = uint8_t(i & 63);
            p[3 * i + 1] = uint8_t(63 - (i & 63));
            p[3 * i + 2] = uint8_t(i >> 2);
        }
        return p;
    }
    // Only the data pointer of `pixels` reaches the writer, so it must hold at least w * h bytes.
    // The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value; the path is returned even when writing failed.
    std::string png(const std::string& name, int w, int h, const bytes& pixels,
                    const uint8_t* pal6 = palette6())
    {
        std::string error;
        EXPECT_TRUE(writepngindexed(file(name), w, h, pixels.data(), pal6, error)) << error;
        return file(name);
    }
    pngimage readpng(const std::string& path)
    {
        pngimage image;
        std::string error;
        EXPECT_TRUE(readpngindexed(path, image, error)) << path << ": " << error;
        return image;
    }
    // Runs a command that must fail: exit code 1, the message contains
    // `text`, and `out` is left as it was (absent, or its old bytes), with
    // no temporary file left behind.
    void refused(const std::string& args, const std::string& text, const std::string& out)
    {
        // The state of `out` has to be taken before the command runs, as it decides which promise
        // is checked afterwards: still absent, or still the same bytes.
        bool existed = std::filesystem::exists(out);
        bytes old = existed ? readbytes(out) : bytes{};
        std::string output;
        EXPECT_EQ(zuktool(args, &output), 1) << args << "\n" << output;
        EXPECT_NE(output.find(text), std::string::npos) << args << "\n" << output;
        EXPECT_EQ(std::filesystem::exists(out), existed) << args;
        if (existed) {
            EXPECT_EQ(readbytes(out), old) << args;
        }
        // A leftover is recognised by its leading dot, with .zuktool.log the one such name
        // allowed. The scan covers the top level of the directory only, not its subdirectories.
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::string name = entry.path().filename().string();
            EXPECT_TRUE(name[0] != '.' || name == ".zuktool.log") << "left behind: " << name;
        }
    }
};

// A picture with the features of real art: flat sky, bands, a dithered
// gradient and scattered single pixels.
bytes scene(int w, int h)
{
    // Later rules overwrite earlier ones. With h = 200, rows 0 to 100 are flat 1, rows 101 to 150
    // step from 20 to 32 every four rows, and rows 151 to 199 repeat a four-pixel pattern that
    // rises with x, from 40 up to 50 at w = 320. The value 15 is scattered over all of them,
    // starting at (0, 0).
    bytes p(std::size_t(w * h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t v = 1;
            if (y > h / 2) v = uint8_t(20 + (y - h / 2) / 4);
            if (y > 3 * h / 4) v = uint8_t(40 + ((x + y) & 3) + x / 40);
            if ((x * 7 + y * 13) % 97 == 0) v = 15;
            p[std::size_t(y * w + x)] = v;
        }
    return p;
}

// ---------------------------------------------------------------- sprite files

TEST_F(resourcetools, SpritesRoundTrip)
{
    bytes a = {1, 2, 3, 4, 5, 6}, b = {9, 9, 8, 8};
    // The sprite number is taken from the digits that end the file name, with or without leading
    // zeros: sprite_001 becomes entry 1 and ship7 becomes entry 7.
    std::string first = png("sprite_001.png", 3, 2, a);
    std::string seventh = png("ship7.png", 2, 2, b);
    std::string spr = file("krizel.spr");
    ASSERT_EQ(zuktool("spr from-png " + first + " " + seventh + " " + spr), 0);

    loadsprites(pal, spr.c_str(), set);
    ASSERT_NE(set[1], nullptr);
    ASSERT_NE(set[7], nullptr);
    // Numbers that no input used must stay null entries instead of being closed up, or sprite 7
    // would move to entry 2.
    for (int i = 2; i < 7; i++)
        EXPECT_EQ(set[i], nullptr);
    // A block begins with four bytes of width and height, so its pixels start at offset 4.
    EXPECT_EQ(0, std::memcmp(set[1] + 4, a.data(), 6));
    EXPECT_EQ(blockwidth(set[7]), 2);
    EXPECT_EQ(0, std::memcmp(set[7] + 4, b.data(), 4));
    // The PNG's 8-bit levels come back to the 6-bit levels they were made from.
    EXPECT_EQ(0, std::memcmp(pal, palette6(), 768));

    std::string out = file("sprites");
    ASSERT_EQ(zuktool("spr to-png " + spr + " " + out), 0);
    pngimage one = readpng(out + "/sprite_001.png");
    pngimage seven = readpng(out + "/sprite_007.png");
    EXPECT_FALSE(std::filesystem::exists(out + "/sprite_002.png"));
    EXPECT_EQ(one.width, 3);
    EXPECT_EQ(one.pixels, a);
    EXPECT_EQ(seven.pixels, b);
    // A 6-bit level v is widened to (v << 2) | (v >> 4), which maps 63 to 255, and v >> 2 undoes
    // it. Entry 5 has red 5, so the PNG holds 20, and 20 >> 2 is 5 again.
    EXPECT_EQ(one.palette[3 * 5], (5 << 2) | (5 >> 4));

    // And back: the same sprite file.
    std::string again = file("again.spr");
    ASSERT_EQ(
        zuktool("spr from-png " + out + "/sprite_001.png " + out + "/sprite_007.png " + again), 0);
    // Sprite 7 now comes from sprite_007.png instead of ship7.png, so equal bytes also show that
    // nothing of the input's name beyond its number gets into the file.
    EXPECT_EQ(readbytes(again), readbytes(spr));
}

TEST_F(resourcetools, SpriteInputsRefused)
{
    bytes px = {1, 2, 3, 4};
    uint8_t other[768];
    std::memcpy(other, palette6(), 768);
    // Offset 12 is the red level of entry 4, changed from 4 to 1. Entry 4 is used by the pixels,
    // so the two pictures really disagree about a visible colour.
    other[3 * 4] = 1;
    std::string out = file("out.spr");
    std::string four = png("sprite_004.png", 2, 2, px);
    // Each picture has one defect: a number already taken by sprite_004, no number, number 0,
    // number 201, a palette unlike the first picture's, and a width one pixel over 320.
    std::string p[] = {png("4.png", 2, 2, px),         png("plain.png", 2, 2, px),
                       png("s0.png", 2, 2, px),        png("s201.png", 2, 2, px),
                       png("s5.png", 2, 2, px, other), png("s6.png", 321, 1, bytes(321, 1))};
    refused("spr from-png " + four + " " + p[0] + " " + out, "both sprite 4", out);
    refused("spr from-png " + p[1] + " " + out, "sprite number", out);
    refused("spr from-png " + p[2] + " " + out, "sprite number", out);
    refused("spr from-png " + p[3] + " " + out, "sprite number", out);
    refused("spr from-png " + four + " " + p[4] + " " + out, "palette", out);
    refused("spr from-png " + p[5] + " " + out, "at most 320 x 200", out);
    // A failure leaves an earlier output as it was.
    ASSERT_EQ(zuktool("spr from-png " + four + " " + out), 0);
    // The output exists by now, so the same bad input goes through the other half of refused(),
    // which compares the old bytes.
    refused("spr from-png " + four + " " + p[0] + " " + out, "both sprite 4", out);
    writebytes(file("notsprites.spr"), bytes(900, 1));
    refused("spr to-png " + file("notsprites.spr") + " " + file("dir"), "Sprite File", file("dir"));
}

// ---------------------------------------------------------------- packed pictures and blocks

// The records of a packed picture, checked for the encoder's rules: no
// literal shorter than 2, no end record before the last, and no two equal
// neighbours inside a literal (they would have made a run).
void checkrecords(const bytes& pak)
{
    // Records start after the four header bytes. A nonzero first byte c means c copies of the
    // second byte; a zero first byte means a literal whose length is the second byte, except that
    // 0 1 ends the picture. That is why a literal of length 1 cannot be written.
    std::size_t p = 4;
    while (p + 1 < pak.size()) {
        uint8_t c = pak[p], v = pak[p + 1];
        p += 2;
        if (c) continue;
        ASSERT_NE(v, 0) << "empty record at " << p - 2;
        // p has already moved past the end record, so it must equal the file size here; anything
        // more would be bytes after the end.
        if (v == 1) {
            EXPECT_EQ(p, pak.size()) << "end record before the end";
            return;
        }
        for (std::size_t i = 1; i < v; i++)
            EXPECT_NE(pak[p + i], pak[p + i - 1]) << "equal pixels in a literal at " << p + i;
        p += v;
    }
    // Reached when fewer than two bytes remain for a record and 0 1 has not been seen.
    ADD_FAILURE() << "no end record";
}

TEST_F(resourcetools, PackedPictureEncoder)
{
    // The packed picture of 7 7 7 1 / 2 3 9 9, as it is written.
    std::string small = png("small.png", 4, 2, {7, 7, 7, 1, 2, 3, 9, 9});
    ASSERT_EQ(zuktool("pak from-png " + small + " " + file("small.pak")), 0);
    // After the header for 4 x 2 come a run of three 7s, a literal of the three pixels 1 2 3, a
    // run of two 9s and the end record. The literal crosses from the first row into the second, so
    // the pixels are packed as one stream and not row by row.
    EXPECT_EQ(readbytes(file("small.pak")), (bytes{4, 0, 2, 0, 3, 7, 0, 3, 1, 2, 3, 2, 9, 0, 1}));

    // A lone pixel between runs is a run of 1; long stretches split at 255.
    bytes mixed = {5, 5, 6, 7, 7};
    // The alternating stretch has no equal neighbours and so must become literals, at least two of
    // them for 300 pixels. The 600 equal pixels after it need at least three runs, as a count is
    // one byte.
    for (int i = 0; i < 300; i++)
        mixed.push_back(uint8_t(i % 2 ? 100 : 101));
    mixed.insert(mixed.end(), 600, 3);
    std::string m = png("mixed.png", int(mixed.size()), 1, mixed);
    ASSERT_EQ(zuktool("pak from-png " + m + " " + file("mixed.pak")), 0);
    bytes mp = readbytes(file("mixed.pak"));
    // The single 6 has to be the run 1 6, because a literal of one pixel would read as the end
    // record.
    EXPECT_EQ(bytes(mp.begin() + 4, mp.begin() + 10), (bytes{2, 5, 1, 6, 2, 7}));
    checkrecords(mp);
    block b = loadpak(file("mixed.pak").c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(0, std::memcmp(b + 4, mixed.data(), mixed.size()));
    freeblock(b);

    // A real picture: far smaller than its block file, and the same pixels.
    bytes art = scene(320, 200);
    std::string a = png("about.png", 320, 200, art);
    ASSERT_EQ(zuktool("pak from-png " + a + " " + file("about.pak")), 0);
    ASSERT_EQ(zuktool("blk from-png " + a + " " + file("about.blk")), 0);
    bytes pak = readbytes(file("about.pak"));
    checkrecords(pak);
    // 320 x 200 pixels and the four header bytes make 64004.
    EXPECT_EQ(readbytes(file("about.blk")).size(), 64004u);
    EXPECT_LT(pak.size(), 64004u / 2);
    b = loadpak(file("about.pak").c_str());
    block raw = loadblock(file("about.blk").c_str());
    ASSERT_NE(b, nullptr);
    ASSERT_NE(raw, nullptr);
    // The comparison starts at the header, so both loaders must agree on the width and height as
    // well as the pixels.
    EXPECT_EQ(0, std::memcmp(b, raw, 64004));
    EXPECT_EQ(0, std::memcmp(b + 4, art.data(), 64000));
    freeblock(b);
    freeblock(raw);
}

TEST_F(resourcetools, PicturesToPng)
{
    bytes art = scene(40, 30);
    std::string a = png("art.png", 40, 30, art);
    ASSERT_EQ(zuktool("pak from-png " + a + " " + file("art.pak")), 0);
    ASSERT_EQ(zuktool("blk from-png " + a + " " + file("art.blk")), 0);
    // Into a directory with a grey ramp, or into a named file with the
    // colours of a sprite file.
    ASSERT_EQ(zuktool("pak to-png " + file("art.pak") + " " + file("out")), 0);
    // Given a directory, the command names the PNG after its input, art.pak giving art.png, and
    // makes the directory, which did not exist before.
    pngimage grey = readpng(file("out/art.png"));
    EXPECT_EQ(grey.pixels, art);
    EXPECT_EQ(grey.palette[3 * 255], 255);
    EXPECT_EQ(grey.palette[3 * 255 + 1], 255);
    EXPECT_EQ(grey.palette[0], 0);
    std::string spr = file("colours.spr");
    // The sprite is only a carrier for the palette that --palette reads; its single pixel plays no
    // part.
    ASSERT_EQ(zuktool("spr from-png " + png("c1.png", 1, 1, {0}) + " " + spr), 0);
    ASSERT_EQ(
        zuktool("blk to-png " + file("art.blk") + " " + file("named.png") + " --palette " + spr),
        0);
    pngimage coloured = readpng(file("named.png"));
    EXPECT_EQ(coloured.pixels, art);
    // Entry 1 has green 63 - 1 = 62, which widens to 248 | 3 = 251. The grey ramp would give a
    // different value here, so this shows that the sprite file's colours were used.
    EXPECT_EQ(coloured.palette[3 * 1 + 1], (62 << 2) | (62 >> 4));

    // Damaged inputs are refused and write nothing.
    std::string out = file("bad.png");
    // The header says 4 x 4 and only three pixels follow.
    writebytes(file("short.blk"), {4, 0, 4, 0, 1, 2, 3});
    refused("blk to-png " + file("short.blk") + " " + out, "header asks for 16", out);
    // The run of two fills the 2 x 1 picture exactly; the end record alone is lacking. The next
    // file has its end record but a run of three for two pixels.
    writebytes(file("noend.pak"), {2, 0, 1, 0, 2, 5});
    refused("pak to-png " + file("noend.pak") + " " + out, "end record", out);
    writebytes(file("over.pak"), {2, 0, 1, 0, 3, 5, 0, 1});
    refused("pak to-png " + file("over.pak") + " " + out, "more than", out);
    // A header that asks for more than a far buffer holds.
    writebytes(file("huge.pak"), {0xff, 0xff, 0xff, 0xff, 0, 1});
    refused("pak to-png " + file("huge.pak") + " " + out, "65532", out);
    // 300 x 220 is 66000 pixels, above the limit of 65532, so the limit holds when writing too.
    std::string wide = png("wide.png", 300, 220, bytes(300 * 220, 1));
    refused("blk from-png " + wide + " " + file("wide.blk"), "65532", file("wide.blk"));
    refused("pak from-png " + file("absent.png") + " " + file("x.pak"), "absent.png",
            file("x.pak"));
}

// ---------------------------------------------------------------- maps

TEST_F(resourcetools, MapText)
{
    {
        // The inner scope closes the stream, which flushes the text to disk before zuktool opens
        // it. The text mixes comments, a blank line, leading spaces and a tab, none of which may
        // change the cells.
        std::ofstream text(file("level.txt"));
        text << "# the level\n  1 2 3\n\n4\t5   201\n# end\n";
    }
    ASSERT_EQ(zuktool("map from-text " + file("level.txt") + " " + file("krizel.map")), 0);
    // The map file is one byte of width, one byte of height, then the cells row by row. The
    // one-byte sizes are the reason for the limit of 255 each way tested below.
    EXPECT_EQ(readbytes(file("krizel.map")), (bytes{3, 2, 1, 2, 3, 4, 5, 201}));
    uint8_t* map = loadmap(file("krizel.map").c_str());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(mapwidth, 3);
    // loadmap's pointer indexes the cells without the two size bytes: index 4 is row 1, column 1,
    // as 1 * 3 + 1 = 4.
    EXPECT_EQ(map[4], 5);
    freemap(map);

    ASSERT_EQ(zuktool("map to-text " + file("krizel.map") + " " + file("back.txt")), 0);
    bytes text = readbytes(file("back.txt"));
    // The size line is written as a comment, so map from-text skips it and works out the size from
    // the rows again.
    EXPECT_EQ(std::string(text.begin(), text.end()), "# 3 x 2\n  1   2   3\n  4   5 201\n");
    ASSERT_EQ(zuktool("map from-text " + file("back.txt") + " " + file("again.map")), 0);
    EXPECT_EQ(readbytes(file("again.map")), readbytes(file("krizel.map")));

    std::string row, rows;
    // One column and one row more than a size byte can hold.
    for (int i = 0; i < 256; i++) {
        row += "0 ";
        rows += "7\n";
    }
    struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"1 2 3\n4 5\n", "the first row 3"},
        {"1 256\n", "'256'"},
        {"1 -1\n", "'-1'"},
        {"1 x\n", "'x'"},
        {"# nothing\n\n", "no map rows"},
        {row + "\n", "at most 255 wide"},
        {rows, "at most 255 rows"},
    };
    std::string out = file("bad.map");
    // `out` is never created by any case, so each one checks that a refused text leaves no map at
    // all.
    for (const auto& c : cases) {
        writebytes(file("bad.txt"), bytes(c.text.begin(), c.text.end()));
        refused("map from-text " + file("bad.txt") + " " + out, c.message, out);
    }
    // The header promises 3 x 2 = 6 cells and three are present.
    writebytes(file("cut.map"), {3, 2, 1, 2, 3});
    refused("map to-text " + file("cut.map") + " " + file("cut.txt"), "ends after 3",
            file("cut.txt"));
}

// ---------------------------------------------------------------- the library commands

TEST_F(resourcetools, LibraryCommands)
{
    writebytes(file("little.fnt"), {1, 2, 3});
    writebytes(file("Wicked.CMF"), bytes(500, 4));
    std::string lib = pack({"little.fnt", "Wicked.CMF"}, "abc");
    std::string output;
    // The library was packed with abc and opens with ABC: case does not count in a password.
    // Member names are listed in capitals whatever the case of the file packed.
    EXPECT_EQ(zuktool("list " + lib + " --password ABC", &output), 0);
    EXPECT_EQ(output, "LITTLE.FNT 3\nWICKED.CMF 500\n");
    EXPECT_EQ(zuktool("list " + lib + " --password abd", &output), 1);
    EXPECT_NE(output.find("Incorrect password"), std::string::npos);
    EXPECT_EQ(zuktool("check " + lib + " --password abc"), 0);
    EXPECT_EQ(zuktool("check " + lib + " --password ab"), 1);
    EXPECT_EQ(zuktool("check " + lib), 1); // the build's password

    std::string out = file("x");
    std::filesystem::create_directory(out);
    ASSERT_EQ(zuktool("extract " + lib + " wicked.cmf --password abc -o " + out + "/w.cmf"), 0);
    EXPECT_EQ(readbytes(out + "/w.cmf"), bytes(500, 4));
    // Without -o the member goes to the current directory, so the shell changes to `out` first.
    // The file is named in small letters although the name was asked for in capitals.
    ASSERT_EQ(std::system(("cd " + out + " && " ZUK_BIN_DIR "/zuktool extract " + lib +
                           " LITTLE.FNT -p abc")
                              .c_str()),
              0);
    EXPECT_EQ(readbytes(out + "/little.fnt"), (bytes{1, 2, 3}));
    refused("extract " + lib + " krizel.map -p abc -o " + file("krizel.map"),
            "File not found in library: KRIZEL.MAP", file("krizel.map"));

    // The same inputs give the same bytes; --seed changes only the scrambling.
    bytes first = readbytes(lib);
    EXPECT_EQ(readbytes(pack({"little.fnt", "Wicked.CMF"}, "abc")), first);
    bytes seeded = readbytes(pack({"little.fnt", "Wicked.CMF"}, "abc", "--seed -12345"));
    EXPECT_NE(seeded, first);
    // The scrambling must not change any lengths, so another seed gives different bytes of the
    // same total size.
    EXPECT_EQ(seeded.size(), first.size());
    EXPECT_EQ(zuktool("list " + lib + " -p abc", &output), 0);
    EXPECT_EQ(output, "LITTLE.FNT 3\nWICKED.CMF 500\n");

    std::string target = file("new.zuk");
    writebytes(file("thirteen.char"), {1});
    refused("pack " + target + " " + file("thirteen.char"), "1 to 12", target);
    // The two paths differ in case only, and names are stored in capitals, so they would become
    // the same member.
    writebytes(file("LITTLE.FNT"), {1});
    refused("pack " + target + " " + file("little.fnt") + " " + file("LITTLE.FNT"),
            "already stored", target);
    refused("pack " + target + " " + file("little.fnt") + " -p sixteencharacter", "1 to 15",
            target);
    refused("pack " + target + " " + file("absent.bin"), "absent.bin", target);
    // One byte short of a header. The library itself is passed as `out`, which checks that list
    // leaves its input alone.
    writebytes(file("tiny.zuk"), bytes(20, 0));
    refused("list " + file("tiny.zuk"), "21-byte header", file("tiny.zuk"));

    // Large members are stored, with a warning.
    writebytes(file("big.voc"), bytes(65533, 1));
    // A member of 65533 bytes draws a warning, not an error: the exit code stays 0 and the library
    // is written.
    EXPECT_EQ(zuktool("pack " + target + " " + file("big.voc"), &output), 0);
    EXPECT_NE(output.find("warning"), std::string::npos);
}

// replace changes one member's size and bytes and nothing else: the
// header (seed, password) and every other entry keep their bytes.
TEST_F(resourcetools, ReplaceChangesOneMemberAndKeepsTheRest)
{
    writebytes(file("little.fnt"), {1, 2, 3});
    writebytes(file("Wicked.CMF"), bytes(500, 4));
    writebytes(file("about.pak"), {9, 9});
    // The seed is fixed so that libraries packed separately can be compared byte for byte. The
    // member to be replaced stands in the middle, so one entry before it and one after it are
    // covered.
    std::string lib = pack({"little.fnt", "Wicked.CMF", "about.pak"}, "abc", "--seed 77");
    const bytes before = readbytes(lib);
    writebytes(file("new.cmf"), bytes(7, 5));
    // Without -o the library is rewritten in place. The member shrinks from 500 bytes to 7, so the
    // data stored after it has to move up.
    ASSERT_EQ(zuktool("replace -p abc " + lib + " wicked.cmf " + file("new.cmf")), 0);
    std::string output;
    EXPECT_EQ(zuktool("list -p abc " + lib, &output), 0);
    EXPECT_EQ(output, "LITTLE.FNT 3\nWICKED.CMF 7\nABOUT.PAK 2\n");
    ASSERT_EQ(zuktool("extract -p abc " + lib + " WICKED.CMF -o " + file("back.cmf")), 0);
    EXPECT_EQ(readbytes(file("back.cmf")), bytes(7, 5));
    // The same library as packing the new member in its place.
    writebytes(file("Wicked.CMF"), bytes(7, 5));
    bytes repacked = readbytes(pack({"little.fnt", "Wicked.CMF", "about.pak"}, "abc", "--seed 77"));
    EXPECT_EQ(readbytes(lib), repacked);
    // And back: the old bytes give the old library, to another file (-o).
    writebytes(file("old.cmf"), bytes(500, 4));
    ASSERT_EQ(zuktool("replace -p abc " + lib + " WICKED.cmf " + file("old.cmf") + " -o " +
                      file("old.zuk")),
              0);
    EXPECT_EQ(readbytes(file("old.zuk")), before);
    // With -o the result goes to the other file, and the library read from must keep its bytes.
    EXPECT_EQ(readbytes(lib), repacked);

    refused("replace -p abc " + lib + " krizel.map " + file("old.cmf") + " -o " + file("x.zuk"),
            "File not found in library: KRIZEL.MAP", file("x.zuk"));
    refused("replace -p abd " + lib + " wicked.cmf " + file("old.cmf") + " -o " + file("x.zuk"),
            "Incorrect password", file("x.zuk"));
    refused("replace -p abc " + lib + " wicked.cmf " + file("absent") + " -o " + file("x.zuk"),
            "absent", file("x.zuk"));
    // A library cut inside a member's data would lose its tail.
    bytes cut = before;
    // One byte is lost from the end while the member being replaced is the first, so the damage
    // must be noticed even though it lies outside that member.
    cut.resize(cut.size() - 1);
    writebytes(file("cut.zuk"), cut);
    refused("replace -p abc " + file("cut.zuk") + " little.fnt " + file("old.cmf") + " -o " +
                file("x.zuk"),
            "ends inside", file("x.zuk"));
    EXPECT_EQ(readbytes(file("cut.zuk")), cut);
}

TEST_F(resourcetools, EveryCommandHasHelp)
{
    struct {
        const char* command;
        std::vector<const char*> mentions;
    } cases[] = {
        {"pack", {"--password", "--seed", "OUT", "FILE"}},
        {"list", {"--password", "LIB"}},
        {"extract", {"--password", "-o,--output", "NAME"}},
        {"check", {"--password", "LIB"}},
        {"replace", {"--password", "-o,--output", "NAME", "FILE"}},
        {"spr", {"from-png", "to-png", "v >> 2"}},
        {"spr to-png", {"IN", "OUTDIR"}},
        {"blk to-png", {"--palette", "grey ramp"}},
        {"pak", {"from-png", "to-png"}},
        {"pak to-png", {"--palette"}},
        {"map", {"from-text", "to-text", "'#'", "0..255"}},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(zuktool(std::string(c.command) + " --help", &output), 0) << c.command;
        // Only fragments are looked for, so the help can be reworded as long as these options,
        // argument names and rules are still mentioned.
        for (const char* m : c.mentions)
            EXPECT_NE(output.find(m), std::string::npos) << c.command << " --help lacks " << m;
    }
    // Wrong usage ends with 2, apart from the 1 of a command that was understood but failed. The
    // three cases are missing arguments, one argument too few and a missing subcommand.
    EXPECT_EQ(zuktool("pack"), 2);
    EXPECT_EQ(zuktool("map from-text onlyone"), 2);
    EXPECT_EQ(zuktool("spr"), 2);
}

// zuktool --help, and the manual page made from it, list every command
// and every subcommand, each with its line.
TEST_F(resourcetools, TheHelpListsEverySubcommand)
{
    std::string top;
    ASSERT_EQ(zuktool("--help", &top), 0);
    std::string page;
    const std::string man = std::string(ZUK_BIN_DIR) + "/../man/zuktool.1.gz";
    // The manual page is optional: if it has not been built, `page` stays empty and the checks
    // against it are skipped.
    if (std::filesystem::exists(man)) {
        ASSERT_EQ(runcommand("gzip -dc '" + man + "'", file("man.log"), &page), 0);
    }
    std::istringstream lines(top.substr(top.find("Commands:")));
    std::string line;
    // Drops the "Commands:" heading itself, so the loop begins with the first entry.
    std::getline(lines, line);
    int commands = 0, subcommands = 0;
    while (std::getline(lines, line)) {
        // "  NAME" or "  NAME SUB", padded to 16, then the line.
        if (line.size() < 19 || line.compare(0, 2, "  ") != 0) continue;
        std::string field = line.substr(2, 16);
        // Cuts the padding off the 16-character column. "pak" is then a bare name, while "pak
        // to-png" still has an inner space and is passed over below.
        field.erase(field.find_last_not_of(' ') + 1);
        if (field.find(' ') != std::string::npos) continue; // a subcommand's line
        const std::string name = field;
        commands++;
        std::string help;
        ASSERT_EQ(zuktool(name + " --help", &help), 0) << name;
        std::size_t at = help.find("Subcommands:\n");
        if (at == std::string::npos) continue;
        // 13 is the length of "Subcommands:" with its newline. The list ends at the first blank
        // line.
        std::istringstream subs(help.substr(at + 13));
        std::string subline;
        while (std::getline(subs, subline) && !subline.empty()) {
            if (subline.compare(0, 3, "   ") == 0) continue; // a description's next line
            std::istringstream w(subline);
            std::string sub;
            w >> sub;
            subcommands++;
            // The newline and two spaces tie the match to the start of an entry, and the space at
            // the end stops a longer name with the same beginning from passing for this one.
            EXPECT_NE(top.find("\n  " + name + " " + sub + " "), std::string::npos)
                << "zuktool --help lacks " << name << " " << sub;
            if (!page.empty()) {
                std::string roff = name + " " + sub; // a hyphen is \- in the page
                // The backslash pushes the hyphen to dash + 1, so the search goes on from dash +
                // 2; starting any earlier would find the same hyphen for ever. "spr from-png"
                // becomes "spr from\-png".
                for (std::size_t dash = roff.find('-'); dash != std::string::npos;
                     dash = roff.find('-', dash + 2))
                    roff.insert(dash, "\\");
                EXPECT_NE(page.find(roff), std::string::npos)
                    << "the manual page lacks " << name << " " << sub;
            }
        }
    }
    // Lower bounds on what was parsed. Without them, a changed help layout that matched no lines
    // would let the loops pass without checking anything.
    EXPECT_GE(commands, 13);
    EXPECT_GE(subcommands, 20);
}

} // namespace
