// The loaders of sprite sets, block files, packed pictures and maps, from
// disk files and through the library.
#include <cstring>

#include "gfx/gfx.h"
#include "helpers.h"
#include "platform/machine.h"
#include "scroll/map.h"

using namespace zuk;

namespace {

class resourceloaders : public resourcetest {
  protected:
    uint8_t pal[768] = {};
    spriteset set = {};

    void SetUp() override
    {
        resourcetest::SetUp();
        vgamode();
    }
    void TearDown() override
    {
        freesprites(set);
        freeblock(set[200]);
        resourcetest::TearDown();
    }
    // Writes `data` to a disk file and returns its path.
    std::string disk(const std::string& name, const bytes& data)
    {
        writebytes(file(name), data);
        return file(name);
    }
};

// ---------------------------------------------------------------- sprite sets

TEST_F(resourceloaders, SpritesLoadWithTheirPalette)
{
    std::string path = disk("scene.spr", spritefilebytes({{1, 3, 2, 10}, {0}, {2}, {1, 1, 1, 50}}));
    block keep = newblock(0, 0, 0, 0);
    set[2] = keep;
    loadsprites(pal, path.c_str(), set);
    ASSERT_NE(set[1], nullptr);
    EXPECT_EQ(blockwidth(set[1]), 3);
    EXPECT_EQ(blockheight(set[1]), 2);
    const uint8_t first[] = {10, 11, 12, 11, 12, 13};
    EXPECT_EQ(0, std::memcmp(set[1] + 4, first, 6));
    // Flags 0 and 2 are two-byte records that leave their entries alone.
    EXPECT_EQ(set[2], keep);
    EXPECT_EQ(set[3], nullptr);
    ASSERT_NE(set[4], nullptr);
    EXPECT_EQ(set[4][4], 50);
    EXPECT_EQ(set[0], nullptr);
    // The palette goes into the buffer and the DAC.
    EXPECT_EQ(pal[3 * 200], 200 & 63);
    EXPECT_EQ(pal[3 * 200 + 2], 50);
    EXPECT_EQ(0, std::memcmp(dacregisters(), pal, 768));
}

TEST_F(resourceloaders, SpriteTagAndPalette)
{
    bytes palette(768, 5);
    palette[0] = 70;
    palette[4] = 255;
    loadsprites(pal, disk("caps.spr", spritefilebytes({}, 0, " SPRITE FILE ", palette)).c_str(),
                set);
    EXPECT_EQ(pal[0], 63);
    EXPECT_EQ(pal[4], 63);
    EXPECT_EQ(pal[5], 5);
    EXPECT_EQ(dacregisters()[0], 63);

    // A tag that differs in more than case loads nothing at all.
    uint8_t before[768];
    std::memcpy(before, dacregisters(), 768);
    uint8_t buffer[768];
    std::memset(buffer, 9, 768);
    for (const char* tag : {"Sprite File  ", " Sprite-File ", " Sprite File!"}) {
        loadsprites(buffer, disk("bad.spr", spritefilebytes({{1, 2, 2}}, -1, tag)).c_str(), set);
        EXPECT_EQ(set[1], nullptr) << tag;
        EXPECT_EQ(buffer[0], 9) << tag;
        EXPECT_EQ(0, std::memcmp(before, dacregisters(), 768)) << tag;
    }
    // No library and no such file: nothing happens.
    loadsprites(buffer, file("absent.spr").c_str(), set);
    EXPECT_EQ(buffer[0], 9);
}

TEST_F(resourceloaders, SecondSetLeavesItsPalette)
{
    bytes green(768, 0), blue(768, 0);
    for (int i = 0; i < 256; i++) {
        green[3 * i + 1] = 40;
        blue[3 * i + 2] = 30;
    }
    spriteset other = {};
    loadsprites(
        pal, disk("scene.spr", spritefilebytes({{1, 16, 16}}, -1, " Sprite File ", green)).c_str(),
        set);
    loadsprites(pal,
                disk("krizel.spr", spritefilebytes({{1, 8, 8}}, -1, " Sprite File ", blue)).c_str(),
                other);
    EXPECT_EQ(0, std::memcmp(pal, blue.data(), 768));
    EXPECT_EQ(0, std::memcmp(dacregisters(), blue.data(), 768));
    EXPECT_EQ(blockwidth(set[1]), 16);
    EXPECT_EQ(blockwidth(other[1]), 8);
    freesprites(other);
}

TEST_F(resourceloaders, FreeSpritesClearsOneToOneNinetyNine)
{
    std::vector<spriterecord> records(200, spriterecord{1, 2, 2});
    loadsprites(pal, disk("full.spr", spritefilebytes(records)).c_str(), set);
    for (int i = 1; i <= 200; i++)
        ASSERT_NE(set[i], nullptr) << i;
    block zero = newblock(0, 0, 1, 1);
    set[0] = zero;
    block last = set[200];
    freesprites(set);
    for (int i = 1; i < 200; i++)
        EXPECT_EQ(set[i], nullptr) << i;
    EXPECT_EQ(set[0], zero);
    EXPECT_EQ(set[200], last);
    freeblock(zero);
    set[0] = nullptr;
}

TEST_F(resourceloaders, SpritesThatDoNotFit)
{
    // A count above 200 reads 200 records and no more; a sprite larger than
    // the screen keeps its top-left 320 x 200 and the next record is read
    // from its own place.
    std::vector<spriterecord> records = {{1, 400, 250, 1}, {1, 3, 3, 77}};
    records.resize(230, spriterecord{1, 1, 1, 5});
    loadsprites(pal, disk("odd.spr", spritefilebytes(records)).c_str(), set);
    ASSERT_NE(set[1], nullptr);
    EXPECT_EQ(blockwidth(set[1]), 320);
    EXPECT_EQ(blockheight(set[1]), 200);
    EXPECT_EQ(set[1][4 + 319], uint8_t(1 + 319));
    EXPECT_EQ(set[1][4 + 199 * 320 + 5], uint8_t(1 + 5 + 199));
    ASSERT_NE(set[2], nullptr);
    EXPECT_EQ(blockwidth(set[2]), 3);
    EXPECT_EQ(set[2][4], 77);
    EXPECT_NE(set[200], nullptr);

    // A file cut inside a sprite keeps what was read and loads nothing after.
    bytes cut = spritefilebytes({{1, 4, 4, 20}, {1, 2, 2}});
    cut.resize(cut.size() - 4 - 6 - 8);
    spriteset part = {};
    loadsprites(pal, disk("cut.spr", cut).c_str(), part);
    ASSERT_NE(part[1], nullptr);
    EXPECT_EQ(part[1][4 + 7], 20 + 3 + 1);
    EXPECT_EQ(part[2], nullptr);
    freesprites(part);

    // No memory for a sprite's block: newblock's report.
    std::string tiles = disk("tiles.spr", spritefilebytes({{1, 16, 16}}));
    processend end = runtoend([&] {
        setfarbudget(0xffffffffu);
        setfarbudget(0xffffffffu - farcoreleft() + 100); // 100 bytes more than in use
        loadsprites(pal, tiles.c_str(), part);
    });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "Out of memory while allocating for a newblock!\nMemory required: 260\n"
                          "Memory left: 100\n");
}

// ---------------------------------------------------------------- block files and packed pictures

TEST_F(resourceloaders, PackedPictureRecords)
{
    // Runs, a literal stretch, a skipped (0, 0), and bytes after the end
    // record that are never reached.
    bytes pak = {4, 0, 2, 0, 3, 7, 0, 0, 0, 3, 1, 2, 3, 2, 9, 0, 1, 5, 5, 5, 5};
    block b = loadpak(disk("about.pak", pak).c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(blockwidth(b), 4);
    EXPECT_EQ(blockheight(b), 2);
    const uint8_t rows[] = {7, 7, 7, 1, 2, 3, 9, 9};
    EXPECT_EQ(0, std::memcmp(b + 4, rows, 8));
    freeblock(b);

    // Records past the last pixel are dropped; a file that ends without
    // its end record gives what it has, the rest colour 0.
    b = loadpak(
        disk("over.pak", {2, 0, 1, 0, 200, 4, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}).c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[4], 4);
    EXPECT_EQ(b[5], 4);
    freeblock(b);
    b = loadpak(disk("short.pak", {3, 0, 1, 0, 1, 6, 0, 5, 8}).c_str());
    ASSERT_NE(b, nullptr);
    const uint8_t part[] = {6, 8, 0};
    EXPECT_EQ(0, std::memcmp(b + 4, part, 3));
    freeblock(b);
}

TEST_F(resourceloaders, BlockFiles)
{
    bytes screen = {64, 1, 200, 0};
    for (int i = 0; i < 64000; i++)
        screen.push_back(uint8_t(i * 7));
    block b = loadblock(disk("quorvane.blk", screen).c_str());
    ASSERT_NE(b, nullptr);
    setpage(b);
    EXPECT_EQ(page, b + 4);
    resetpage();
    EXPECT_EQ(b[4 + 63999], uint8_t(63999 * 7));
    freeblock(b);

    bytes tall = {10, 0, 44, 1};
    tall.resize(4 + 3000, 3);
    b = loadblock(disk("tall.blk", tall).c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(blockwidth(b), 10);
    EXPECT_EQ(blockheight(b), 300);
    freeblock(b);

    // A file shorter than its header says: the missing pixels are 0.
    b = loadblock(disk("short.blk", {2, 0, 2, 0, 8, 8}).c_str());
    ASSERT_NE(b, nullptr);
    const uint8_t part[] = {8, 8, 0, 0};
    EXPECT_EQ(0, std::memcmp(b + 4, part, 4));
    freeblock(b);

    EXPECT_EQ(loadblock(file("absent.blk").c_str()), nullptr);
    EXPECT_EQ(loadpak(file("absent.pak").c_str()), nullptr);
}

TEST_F(resourceloaders, PictureLimits)
{
    // 65,532 bytes in all is the largest picture; one more byte gives null.
    struct {
        unsigned width, height;
        bool loads;
    } cases[] = {{16382, 4, true}, {65529, 1, false}, {256, 256, false}};
    for (const auto& c : cases) {
        bytes header = {uint8_t(c.width), uint8_t(c.width >> 8), uint8_t(c.height),
                        uint8_t(c.height >> 8)};
        bytes pak = header;
        pak.insert(pak.end(), {0, 1});
        for (bool packed : {false, true}) {
            block b = packed ? loadpak(disk("p.pak", pak).c_str())
                             : loadblock(disk("p.blk", header).c_str());
            EXPECT_EQ(b != nullptr, c.loads) << c.width << " x " << c.height;
            freeblock(b);
        }
    }
    processend end = runtoend([this] {
        setfarbudget(100);
        loadblock(disk("big.blk", {100, 0, 100, 0}).c_str());
    });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "Out of memory while allocating for a newblock!\nMemory required: 10004\n"
                          "Memory left: 100\n");
}

// ---------------------------------------------------------------- maps

TEST_F(resourceloaders, MapCells)
{
    std::string path = disk("krizel.map", {3, 2, 1, 2, 3, 4, 5, 6, 99});
    uint8_t* map = loadmap(path.c_str());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(mapwidth, 3);
    EXPECT_EQ(mapheight, 2);
    EXPECT_EQ(map[4], 5);
    // Every load is a fresh copy.
    map[4] = 0;
    uint8_t* again = loadmap(path.c_str());
    EXPECT_NE(again, map);
    EXPECT_EQ(again[4], 5);
    freemap(map);
    freemap(again);

    EXPECT_EQ(loadmap(file("absent.map").c_str()), nullptr);
    EXPECT_EQ(mapwidth, 3);
    EXPECT_EQ(mapheight, 2);
}

TEST_F(resourceloaders, MapFatalEnds)
{
    // An exit routine shows the screen mode and the map sizes as the
    // program ends: the short read leaves the graphics mode on, and the
    // sizes are set before the memory test stops the program.
    struct {
        bytes data;
        uint32_t budget;
        std::string output;
    } cases[] = {
        {{0, 5}, 0, "Read Failed (MAP).\n[mode 19, 0 x 5]"},
        {{5, 0}, 0, "Read Failed (MAP).\n[mode 19, 5 x 0]"},
        {{}, 0, "Read Failed (MAP).\n[mode 19, 0 x 0]"},
        {{3, 2, 1, 2, 3, 4, 5}, 0, "Read Failed (MAP).\n[mode 19, 3 x 2]"},
        {{200, 100},
         1000,
         "Out of memory while allocating for a map!\nMemory required: 20000\n"
         "Memory left: 1000\n[mode 3, 200 x 100]"},
    };
    for (const auto& c : cases) {
        std::string path = disk("bad.map", c.data);
        uint32_t budget = c.budget;
        processend end = runtoend([&] {
            if (budget) setfarbudget(budget);
            pcatexit([] { std::printf("[mode %d, %d x %d]", videomode(), mapwidth, mapheight); });
            loadmap(path.c_str());
        });
        EXPECT_EQ(end.exitcode, 1);
        EXPECT_EQ(end.output, c.output);
    }
}

// ---------------------------------------------------------------- through the library

TEST_F(resourceloaders, EveryLoaderReadsThroughTheLibrary)
{
    disk("scene.spr", spritefilebytes({{1, 2, 2, 30}}));
    disk("krizel.map", {2, 1, 8, 9});
    disk("info.blk", {1, 0, 1, 0, 44});
    disk("about.pak", {2, 0, 1, 0, 2, 6, 0, 1});
    std::string lib = pack({"scene.spr", "krizel.map", "info.blk", "about.pak"}, "pw");
    // The disk files go, so that only the library can answer.
    for (const char* n : {"scene.spr", "krizel.map", "info.blk", "about.pak"})
        std::filesystem::remove(file(n));
    setlibrary(lib.c_str());
    setpassword("PW");
    loadsprites(pal, "SCENE.spr", set);
    ASSERT_NE(set[1], nullptr);
    EXPECT_EQ(set[1][4], 30);
    uint8_t* map = loadmap("krizel.map");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map[1], 9);
    freemap(map);
    block b = loadblock("info.blk");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[4], 44);
    freeblock(b);
    b = loadpak("about.pak");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[5], 6);
    freeblock(b);

    // With a library named, a missing name is fatal for every loader.
    for (int which = 0; which < 4; which++) {
        processend end = runtoend([&] {
            if (which == 0) loadsprites(pal, "little.fnt", set);
            if (which == 1) loadmap("little.fnt");
            if (which == 2) loadblock("little.fnt");
            if (which == 3) loadpak("little.fnt");
        });
        EXPECT_EQ(end.exitcode, 1);
        EXPECT_EQ(end.output, "File not found in library: LITTLE.FNT");
    }
}

} // namespace
