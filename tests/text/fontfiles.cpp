// Font files: loading them, and writing them from a glyph source.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixtures.h"
#include "resource/resource.h"
#include "support/capture.h"

using namespace zuk;

namespace {

using rows = std::vector<std::string>;

// Gives each test a temporary folder on top of the cleared text screen. Tests write glyph sources
// or raw font bytes into it, run the zuktool program on them as a separate process, and load the
// results with loadfont() to measure or draw them. No library is named at the start, so loadfont()
// takes its argument as a path on disk until a test calls setlibrary().
class fontfiles : public textscreen {
  protected:
    std::string dir;
    void SetUp() override
    {
        textscreen::SetUp();
        // mkdtemp() replaces the X's in place, so the name has to be a writable array and is
        // copied to dir only afterwards.
        char name[] = "/tmp/zukfont-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        setlibrary(nullptr);
    }
    void TearDown() override
    {
        // Tests may have named a library inside this folder, so it is let go before the folder is
        // deleted.
        setlibrary(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::vector<uint8_t>& data) const
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a tool or loadfont() opens it.
        std::ofstream(file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
    }
    void writetext(const std::string& name, const std::string& text) const
    {
        std::ofstream(file(name)) << text;
    }
    // Runs the tool through the shell and returns its exit code, or -1 if it did not exit
    // normally. Both output streams go to one log, overwritten by each run. The arguments are not
    // quoted, so paths in them must not contain spaces.
    int zuktool(const std::string& args, std::string* output = nullptr) const
    {
        std::string log = file("zuktool.log");
        int status = std::system(
            (std::string(ZUK_BIN_DIR) + "/zuktool " + args + " >" + log + " 2>&1").c_str());
        if (output) {
            std::stringstream text;
            text << std::ifstream(log).rdbuf();
            *output = text.str();
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(fontfiles, GlyphSourceToFontToScreen)
{
    writetext("src.txt", "# a test face\n"
                         "glyph A\n"
                         ".##\n"
                         "#..#\n"
                         "X\n"
                         "\n"
                         "glyph 66 width 10\n"
                         "##########\n"
                         "# a comment inside a glyph\n"
                         "#.......X#\n"
                         "glyph 32 width 3\n"
                         "glyph 5\n"
                         "#\n");
    ASSERT_EQ(zuktool("fnt from-text " + file("src.txt") + " " + file("f.fnt")), 0);
    font f = loadfont(file("f.fnt").c_str());
    ASSERT_NE(f, nullptr);
    // A glyph without a width takes its longest row, so A is 4 wide; B and the space use their
    // given 10 and 3. The sum is 31.
    EXPECT_EQ(textwidth("AB AB", f), 4 + 10 + 3 + 4 + 10);
    EXPECT_EQ(textheight("A", f), 3);
    // The comment line inside glyph B is not counted as a row, which leaves two.
    EXPECT_EQ(textheight("B ", f), 2);
    EXPECT_EQ(textheight(" ", f), 0);
    EXPECT_EQ(textwidth("\5", f), 1);
    EXPECT_EQ(textwidth("C", f), 0); // not given
    // With opaque paint the cells overlap: A covers x 0..7, then B covers 4..19 and overwrites A's
    // right half in rows 0 and 1. B has no third row, so there A's background survives up to x 7
    // and x 8 onwards keeps the fill.
    drawtext(0, 0, "AB", f);
    // "A" paints its 8-column cell; "B", 10 wide, paints 16 columns from x 4.
    EXPECT_EQ(area(0, 0, 21, 3),
              (rows{"21121111111111222222-", "12211222222211222222-", "12222222-------------"}));
    farfree(f);
}

TEST_F(fontfiles, GlyphSourceErrorsLeaveNoFile)
{
    struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"glyph 128\n#\n", "line 1: character code 128 is outside 0..127"},
        {"glyph 65\n#\nglyph 65\n#\n", "line 3: glyph 65 is given twice"},
        {".#.\n", "line 1: a glyph row outside a glyph"},
        {"glyph 65\n#.#\n\n.#.\n", "line 4: a glyph row outside a glyph"},
        {"glyph 65\n.o.\n", "line 2: expected"},
        {"glyph 65 width\n", "line 1: expected 'width N'"},
        {"glyph 65 height 3\n", "line 1"},
        {"glyph 65 width 3\n##########\n", "do not fit a glyph of width 3"},
        {"glyph\n", "line 1"},
    };
    // All cases share one output name, so a font file left by one case would also fail the
    // existence check of those after it.
    for (const auto& c : cases) {
        writetext("bad.txt", c.source);
        std::string output;
        EXPECT_EQ(zuktool("fnt from-text " + file("bad.txt") + " " + file("bad.fnt"), &output), 1)
            << c.source;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_FALSE(std::filesystem::exists(file("bad.fnt"))) << c.source;
    }
    writetext("long.txt", "glyph 65\n" + std::string(73, '#') + "\n");
    EXPECT_EQ(zuktool("fnt from-text " + file("long.txt") + " " + file("bad.fnt")), 1);
    EXPECT_FALSE(std::filesystem::exists(file("bad.fnt")));
    EXPECT_NE(zuktool("fnt from-text " + file("missing.txt") + " " + file("bad.fnt")), 0);
    // An unknown subcommand exits with 2, apart from the 1 that a bad source gives.
    EXPECT_EQ(zuktool("fnt bogus"), 2);
}

TEST_F(fontfiles, SheetOfAFont)
{
    writetext("src.txt", "glyph A\n.##.\n#..#\n####\n#..#\n");
    ASSERT_EQ(zuktool("fnt from-text " + file("src.txt") + " " + file("f.fnt")), 0);
    ASSERT_EQ(zuktool("fnt to-png " + file("f.fnt") + " " + file("f.png")), 0);
    EXPECT_TRUE(std::filesystem::exists(file("f.png")));
    // Three bytes are no usable font: the tool refuses them and writes no picture, whereas
    // loadfont() accepts a short file, as the broken-file test below shows.
    write("short.fnt", {1, 2, 3});
    EXPECT_EQ(zuktool("fnt to-png " + file("short.fnt") + " " + file("s.png")), 1);
    EXPECT_FALSE(std::filesystem::exists(file("s.png")));
}

TEST_F(fontfiles, LoadingFromDisk)
{
    EXPECT_EQ(loadfont(file("none.fnt").c_str()), nullptr);
    // The size limit: 65,532 bytes load, one more gives null, and text in
    // that null font is 8x8.
    auto f = fontof({{'a', glyphof(5, {"#"})}});
    // The zeros only pad the file up to the limit; the glyph in front of them still measures 5.
    f.resize(65532, 0);
    write("max.fnt", f);
    font loaded = loadfont(file("max.fnt").c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::memcmp(loaded, f.data(), f.size()), 0);
    EXPECT_EQ(textwidth("a", loaded), 5);
    farfree(loaded);
    f.push_back(0);
    write("over.fnt", f);
    font over = loadfont(file("over.fnt").c_str());
    EXPECT_EQ(over, nullptr);
    EXPECT_EQ(textwidth("a", over), 8);
}

TEST_F(fontfiles, LoadingThroughTheLibrary)
{
    auto f = fontof({{'a', glyphof(6, {"#", "#"})}});
    write("little.fnt", f);
    std::string lib = file("test.zuk");
    ASSERT_EQ(zuktool("pack " + lib + " " + file("little.fnt") + " --password abcdefghijklmno"), 0);
    setlibrary(lib.c_str());
    setpassword("abcdefghijklmno");
    // The file was packed under a lower-case name, so finding it this way shows that the lookup
    // ignores case.
    font loaded = loadfont("LITTLE.FNT");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(textwidth("aa", loaded), 12);
    farfree(loaded);
    // Through a library a missing font ends the program with code 1 instead of returning null, so
    // the load goes through runtoend(), which hands back the exit code and the output.
    processend end = runtoend([] { loadfont("other.fnt"); });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "File not found in library: OTHER.FNT");
    // A library cut short inside the font's data: the short read.
    std::filesystem::resize_file(lib, std::filesystem::file_size(lib) - 3);
    end = runtoend([] { loadfont("little.fnt"); });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "Read Failed.\n");
    // The library is still cut short here, so getting this message instead of the read failure
    // shows that the password is checked before the font's data is read.
    setpassword("wrongpassword");
    end = runtoend([] { loadfont("little.fnt"); });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "Incorrect password");
}

TEST_F(fontfiles, OutOfMemory)
{
    auto f = fontof({{'a', glyphof(6, {"#"})}});
    write("f.fnt", f);
    std::string path = file("f.fnt");
    uint32_t size = static_cast<uint32_t>(f.size());
    // The font is larger than the budget of 100: the table entry for 'a' alone sits at byte 17 + 2
    // * 97 = 211. The message must give the exact file size and the untouched 100 bytes.
    processend end = runtoend([&] {
        setfarbudget(100);
        loadfont(path.c_str());
    });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "Out of memory while allocating for a font!\nMemory required: " +
                              std::to_string(size) + "\nMemory left: 100\n");
}

TEST_F(fontfiles, BrokenFontFilesDrawNothingOutsideThemselves)
{
    // Loaded fonts are read only as far as they go (AddressSanitizer
    // watches): too short for a table, a table past the end, glyphs past
    // the end, rows cut short.
    auto good = fontof({{'a', glyphof(8, {"#", "#", "#", "#"})}});
    // The cuts fall before the table at byte 17, inside the table before the entry for 'a' at byte
    // 211, and two bytes before the end, which takes away the last two of the four rows.
    std::vector<std::vector<uint8_t>> broken = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 16),
        std::vector<uint8_t>(good.begin(), good.begin() + 100),
        std::vector<uint8_t>(good.begin(), good.end() - 2),
    };
    for (std::size_t i = 0; i < broken.size(); ++i) {
        write("b.fnt", broken[i]);
        font f = loadfont(file("b.fnt").c_str());
        ASSERT_NE(f, nullptr) << i;
        drawtext(0, 0, "aaa", f);
        // The result is not checked; the call is there so that measuring, like drawing, walks the
        // damaged data.
        textwidth("aaa", f);
        EXPECT_LE(textheight("a", f), 4) << i;
        farfree(f);
    }
    // The last one keeps the rows it has.
    write("b.fnt", broken.back());
    font f = loadfont(file("b.fnt").c_str());
    EXPECT_EQ(textheight("a", f), 2);
    farfree(f);
}

TEST_F(fontfiles, AFreedFontsPlaceServesTheNextFontWhole)
{
    // A loaded font is bounded by its file's size; once it is freed, a
    // larger font built at the same address must not be cut to that size.
    auto small = fontof({{'a', glyphof(5, {"#####"})}});
    // 896 is the size recorded for the first font, and so the offset at which the second font's
    // extra glyph will start.
    small.resize(896, 0);
    write("a.fnt", small);
    font first = loadfont(file("a.fnt").c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(textwidth("a", first), 5);
    farfree(first);

    // 'b' lies past the end of the freed font.
    std::vector<uint8_t> bigger = small;
    // The table holds little-endian offsets: 'b' is 98, so bytes 213 and 214 receive 896 as 0x80
    // and 0x03.
    bigger[17 + 2 * 'b'] = static_cast<uint8_t>(bigger.size());
    bigger[17 + 2 * 'b' + 1] = static_cast<uint8_t>(bigger.size() >> 8);
    // Width 7 and height 1 as two-byte words, then one row whose seven high bits are set. The font
    // grows to 901 bytes, with this glyph wholly beyond the old bound.
    for (uint8_t b : {7, 0, 1, 0, 0xFE})
        bigger.push_back(b);
    // Allocated and filled by hand, not through loadfont(), so that no new file size replaces the
    // old one for this address.
    auto* second = static_cast<uint8_t*>(farmalloc(static_cast<uint32_t>(bigger.size())));
    ASSERT_NE(second, nullptr);
    std::memcpy(second, bigger.data(), bigger.size());
    if (second != first) {
        farfree(second);
        GTEST_SKIP() << "the heap did not hand out the freed font's place again";
    }
    // 5 for 'a' plus 7 for 'b'; the second width can only come from bytes past 896.
    EXPECT_EQ(textwidth("ab", second), 12);
    drawtext(0, 0, "b", second);
    EXPECT_EQ(area(0, 0, 8, 1), rows{"11111112"});
    farfree(second);
}

} // namespace
