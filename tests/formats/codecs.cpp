// The format codecs on bytes: what each decodes, and where its report puts
// the first fault (the byte zuktool names and a fuzzer can check).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "formats/bytes.h"
#include "formats/fontfile.h"
#include "formats/libfile.h"
#include "formats/mapfile.h"
#include "formats/picturefile.h"
#include "formats/spritefile.h"
#include "formats/wavfile.h"

using namespace zuk;

namespace {

using bytes = std::vector<uint8_t>;

struct expected {
    bool fault;
    std::size_t where;
    std::string what; // a part of the note's text
};

// The first fault, or the first note when there is no fault.
void expectnote(const formatreport& r, const expected& e, const std::string& label)
{
    const formatnote* n = r.firstfault();
    if (!e.fault && !r.notes.empty()) n = &r.notes.front();
    if (e.what.empty()) {
        EXPECT_TRUE(r.notes.empty()) << label << ": " << (n ? n->what : "");
        return;
    }
    ASSERT_NE(n, nullptr) << label;
    EXPECT_EQ(n->fault, e.fault) << label;
    EXPECT_EQ(n->where, e.where) << label << ": " << n->what;
    EXPECT_NE(n->what.find(e.what), std::string::npos) << label << ": " << n->what;
}

TEST(pictures, PackedPicturesDecodeAsTheGameLoadsThemAndSayWhereTheyBreak)
{
    struct row {
        const char* name;
        bytes file;
        bytes pixels;
        expected note;
    } rows[] = {
        {"run, literal, run of one", {3, 0, 1, 0, 1, 5, 0, 2, 6, 7, 0, 1}, {5, 6, 7}, {}},
        {"a run past the header's pixels is cut",
         {2, 0, 1, 0, 3, 9, 0, 1},
         {9, 9},
         {true, 4, "records hold more than the 2 x 1 pixels"}},
        {"no end record", {2, 0, 1, 0, 2, 4}, {4, 4}, {true, 6, "ends before its end record"}},
        {"a literal cut short keeps its bytes",
         {4, 0, 1, 0, 0, 4, 1, 2},
         {1, 2, 0, 0},
         {true, 6, "ends inside a literal stretch"}},
        {"0, 0 does nothing", {1, 0, 1, 0, 0, 0, 1, 3, 0, 1}, {3}, {}},
        {"too few records: the rest is colour 0",
         {4, 0, 1, 0, 2, 3, 0, 1},
         {3, 3, 0, 0},
         {false, 6, "fill 2 of 4 pixels"}},
        {"header cut short", {4, 0}, {}, {true, 0, "too short for its 4-byte header"}},
        {"more than a far buffer", {0, 1, 0, 1, 0, 1}, {}, {true, 0, "256 x 256: the game loads"}},
    };
    for (const auto& r : rows) {
        bytes pixels(r.pixels.size(), 0);
        formatreport report = decodepak(r.file.data(), r.file.size(), pixels.data());
        EXPECT_EQ(pixels, r.pixels) << r.name;
        expectnote(report, r.note, r.name);
    }
}

TEST(pictures, EncodedPicturesDecodeToTheSamePixels)
{
    // Runs, single pixels between runs (which must not read as the end
    // record), a literal longer than one record and a run longer than 255.
    bytes px;
    for (int i = 0; i < 300; i++)
        px.push_back(7);
    px.insert(px.end(), {1, 2, 2, 3, 4, 4, 4, 5});
    for (int i = 0; i < 600; i++)
        px.push_back(uint8_t(i * 7 % 13));
    unsigned w = 26, h = unsigned(px.size()) / w;
    px.resize(std::size_t(w) * h);
    for (bool packed : {false, true}) {
        bytes file = packed ? encodepak(w, h, px.data()) : encodeblk(w, h, px.data());
        bytes back(px.size(), 0xEE);
        formatreport r = packed ? decodepak(file.data(), file.size(), back.data())
                                : decodeblk(file.data(), file.size(), back.data());
        EXPECT_TRUE(r.notes.empty()) << packed;
        EXPECT_EQ(back, px) << packed;
    }
}

TEST(pictures, BlockFilesReportMissingAndExtraPixels)
{
    bytes pixels(4, 0);
    bytes shortfile = {2, 0, 2, 0, 8, 8};
    expectnote(decodeblk(shortfile.data(), shortfile.size(), pixels.data()),
               {true, 6, "holds 2 pixel bytes; its header asks for 4"}, "short");
    EXPECT_EQ(pixels, (bytes{8, 8, 0, 0}));
    bytes longfile = {1, 0, 1, 0, 5, 6, 7};
    expectnote(decodeblk(longfile.data(), longfile.size(), pixels.data()),
               {false, 5, "2 bytes after its pixels"}, "long");
    // Checked without a buffer, a header that asks for 4 GiB is only a report.
    bytes huge = {255, 255, 255, 255};
    EXPECT_FALSE(decodeblk(huge.data(), huge.size(), nullptr).ok());
}

bytes palette()
{
    bytes pal(768);
    for (int i = 0; i < 768; i++)
        pal[std::size_t(i)] = uint8_t(i % 70); // some above 63: kept as stored
    return pal;
}

TEST(sprites, AWrittenFileReadsBackAndACutOneSaysWhichSprite)
{
    std::map<int, spriteimage> sprites = {{1, {2, 2, {1, 2, 3, 4}}}, {3, {3, 1, {5, 6, 7}}}};
    bytes pal = palette();
    bytes file = encodespritefile(pal.data(), sprites);
    spritefileinfo info;
    formatreport r = readspritefile(file.data(), file.size(), info);
    EXPECT_TRUE(r.notes.empty());
    ASSERT_TRUE(info.tagged);
    EXPECT_EQ(bytes(info.palette, info.palette + 768), pal);
    EXPECT_EQ(info.count, 3);
    ASSERT_EQ(info.sprites.size(), 2u); // number 2 is an empty record
    EXPECT_EQ(info.sprites[1].number, 3);
    EXPECT_EQ(bytes(file.begin() + long(info.sprites[1].pixels), file.end()), (bytes{5, 6, 7}));

    // Cut inside sprite 3's pixels: it keeps the two that are there.
    bytes cut(file.begin(), file.end() - 1);
    r = readspritefile(cut.data(), cut.size(), info);
    expectnote(r, {true, info.sprites[1].pixels, "ends inside sprite 3"}, "cut");
    EXPECT_EQ(info.sprites[1].available, 2u);

    // The tag is compared in any case; a file without it loads nothing.
    bytes upper = file;
    for (int i = 2; i < 15; i++)
        if (upper[std::size_t(i)] >= 'a') upper[std::size_t(i)] -= 32;
    EXPECT_TRUE(readspritefile(upper.data(), upper.size(), info).ok());
    upper[3] = 'X';
    r = readspritefile(upper.data(), upper.size(), info);
    EXPECT_FALSE(info.tagged);
    expectnote(r, {true, 2, "no \" Sprite File \" tag"}, "tag");
}

TEST(sprites, CountsPastTwoHundredAndOddSizesAreNoted)
{
    bytes pal = palette();
    bytes file = encodespritefile(pal.data(), {{1, {400, 1, bytes(400, 9)}}});
    file[spritecountoffset] = 0x2C; // 300
    file[spritecountoffset + 1] = 0x01;
    spritefileinfo info;
    formatreport r = readspritefile(file.data(), file.size(), info);
    expectnote(r, {false, std::size_t(spritecountoffset), "counts 300 sprites"}, "count");
    expectnote(r, {true, std::size_t(spritecountoffset + 4), "sprite 1 is 400 x 1"}, "size");
    // The game still loads it (keeping what fits), then stops at the end.
    ASSERT_EQ(info.sprites.size(), 1u);
    EXPECT_EQ(info.sprites[0].available, 400u);
}

TEST(library, ABuiltLibraryOpensWithItsPasswordAndListsItsFiles)
{
    bytes a = {1, 2, 3}, b(500, 4);
    bytes lib = buildlibrary(77, "Secret", {"LITTLE.FNT", "WICKED.CMF"}, {a, b});
    libdirectory dir;
    EXPECT_TRUE(readlibdirectory(lib.data(), lib.size(), dir).notes.empty());
    EXPECT_EQ(dir.header.seed, 77);
    ASSERT_EQ(dir.entries.size(), 2u);
    EXPECT_EQ(dir.entries[0].name, "LITTLE.FNT");
    EXPECT_EQ(dir.entries[1].name, "WICKED.CMF");
    EXPECT_EQ(dir.entries[1].size, 500u);
    EXPECT_EQ(
        bytes(lib.begin() + long(dir.entries[0].data), lib.begin() + long(dir.entries[0].data + 3)),
        a);
    EXPECT_TRUE(libpasswordopens(dir.header, "secret"));
    EXPECT_FALSE(libpasswordopens(dir.header, "secre"));
    // Names are scrambled: the plain name is nowhere in the file.
    EXPECT_EQ(std::string(lib.begin(), lib.end()).find("LITTLE"), std::string::npos);

    // A 16th character never matches, though the first 15 would.
    bytes full = buildlibrary(5, "abcdefghijklmno", {}, {});
    EXPECT_TRUE(readlibdirectory(full.data(), full.size(), dir).ok());
    EXPECT_TRUE(libpasswordopens(dir.header, "ABCDEFGHIJKLMNO"));
    EXPECT_FALSE(libpasswordopens(dir.header, "abcdefghijklmnop"));
}

TEST(library, CutAndBadEntriesAreNotedWhereTheyStand)
{
    bytes lib = buildlibrary(3, "pw", {"A.DAT", "B.DAT"}, {bytes(10, 1), bytes(10, 2)});
    std::size_t second = std::size_t(libheadersize + libentrysize + 10);
    libdirectory dir;
    bytes cut(lib.begin(), lib.end() - 1);
    expectnote(readlibdirectory(cut.data(), cut.size(), dir),
               {true, second, "ends inside the data of the entry at offset 50"}, "cut");
    EXPECT_EQ(dir.entries.size(), 2u);
    bytes bad = lib;
    bad[second] = 13; // a name length the game cannot name
    expectnote(readlibdirectory(bad.data(), bad.size(), dir), {false, second, "name length of 13"},
               "length");
    EXPECT_TRUE(dir.entries[1].name.empty());
    bytes tiny(20, 0);
    expectnote(readlibdirectory(tiny.data(), tiny.size(), dir),
               {true, 0, "20 bytes, shorter than its 21-byte header"}, "tiny");
}

TEST(maps, MapFilesAndTheirFaults)
{
    struct row {
        bytes file;
        expected note;
    } rows[] = {
        {{2, 1, 7, 8}, {}},
        {{3}, {true, 0, "too short for a map"}},
        {{0, 3, 1}, {true, 0, "an empty map (0 x 3)"}},
        {{2, 2, 1, 2, 3}, {true, 5, "ends after 3 of its 4 cells"}},
        {{1, 1, 7, 8, 9}, {false, 3, "2 bytes after its last cell"}},
    };
    for (const auto& r : rows) {
        mapinfo m;
        expectnote(readmapfile(r.file.data(), r.file.size(), m), r.note,
                   std::to_string(r.file.size()) + " bytes");
    }
    bytes cells = {1, 2, 3, 4, 5, 6};
    bytes file = encodemap(3, 2, cells.data());
    mapinfo m;
    ASSERT_TRUE(readmapfile(file.data(), file.size(), m).ok());
    EXPECT_EQ(bytes(m.cells, m.cells + m.cellcount()), cells);
}

TEST(fonts, AWrittenFontReadsBackAndACutOneKeepsTheRowsItHolds)
{
    std::vector<fontglyph> glyphs(fontcodes);
    glyphs['A'] = {6, 3, {0x70, 0x88, 0xF8}};
    glyphs['W'] = {12, 2, {0xFF, 0xF0, 0x81, 0x10}};
    bytes file;
    std::string error;
    ASSERT_TRUE(buildfont(glyphs, file, error)) << error;
    std::vector<fontglyphview> views;
    ASSERT_TRUE(readfontfile(file.data(), file.size(), views).ok());
    ASSERT_EQ(views.size(), std::size_t(fontcodes));
    EXPECT_EQ(views['W'].bpr, 2u);
    EXPECT_EQ(bytes(views['A'].rows, views['A'].rows + 3), glyphs['A'].rows);

    // Cut inside W's last row: the drawing code sees one row, the reader a fault.
    std::size_t end = std::size_t(views['W'].rows - file.data()) + 3;
    bytes cut(file.begin(), file.begin() + long(end));
    fontglyphview w = fontglyphat(cut.data(), uint32_t(cut.size()), 'W');
    EXPECT_EQ(w.height, 1u);
    EXPECT_EQ(fontglyphat(cut.data(), uint32_t(cut.size()), 200).rows, nullptr);
    formatreport r = readfontfile(cut.data(), cut.size(), views);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.firstfault()->what.find("runs past the end"), std::string::npos);
}

} // namespace

namespace {

// The one WAV writer (the game's --wav and zuktool voc to-wav): its header
// names the rate, the channels and the lengths a player reads it by, and a
// stream's longest length wraps as the fields do.
TEST(wav, TheHeaderSaysWhatFollowsAndTheSamplesAreLittleEndian)
{
    bytes file = wavbytes(22050, 2, {1, -2, 0x1234, -32768});
    ASSERT_EQ(file.size(), wavheadersize + 8);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(le32(&file[4]), 36u + 8);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le16(&file[20]), 1u);     // integer PCM
    EXPECT_EQ(le16(&file[22]), 2u);     // channels
    EXPECT_EQ(le32(&file[24]), 22050u); // frames a second
    EXPECT_EQ(le32(&file[28]), 22050u * 4);
    EXPECT_EQ(le16(&file[32]), 4u); // bytes a frame
    EXPECT_EQ(le16(&file[34]), 16u);
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
    EXPECT_EQ(le32(&file[40]), 8u);
    EXPECT_EQ(bytes(file.begin() + 44, file.end()), (bytes{1, 0, 0xFE, 0xFF, 0x34, 0x12, 0, 0x80}));
    bytes endless = wavheader(44100, 1, 0x7FFFFFEDu);
    EXPECT_EQ(le32(&endless[40]), 0xFFFFFFDAu);
    EXPECT_EQ(le32(&endless[4]), 0xFFFFFFFEu);
}

} // namespace
