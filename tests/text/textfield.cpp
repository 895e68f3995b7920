// The text entry field, driven by scripted keys.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "formats/pngfile.h"
#include "gfx/gfx.h"
#include "platform/machine.h"
#include "text/font.h"
#include "text/textinput.h"

using namespace zuk;

namespace {

uint8_t at(int x, int y)
{
    return vgamemory[y * 320 + x];
}

// Runs one dialogue over `initial` with the keys of `script` (which ends
// it with Enter or Esc) and returns the text.
std::string edit(const char* initial, const char* allowed, int maxlen, const char* script)
{
    char buf[32];
    std::strcpy(buf, initial);
    machineinput(script);
    EXPECT_EQ(textinput(40, 40, buf, allowed, maxlen, nullptr), 1);
    return buf;
}

} // namespace

TEST(TextField, EditingKeys)
{
    vgamode();
    struct edit_case {
        const char* initial;
        const char* allowed;
        int maxlen;
        const char* script;
        const char* result;
    } const cases[] = {
        // Overwrite from the start; typing past the end lengthens.
        {"50", "1234567890", 3, "@0 type 7\n@2 press enter", "70"},
        {"50", "1234567890", 3, "@0 type 123\n@4 press enter", "123"},
        // A fourth digit is refused; overwrite at maxlen is refused.
        {"50", "1234567890", 3, "@0 type 1234\n@5 press enter", "123"},
        {"123", "", 3, "@0 press end\n@2 type 4\n@4 press enter", "123"},
        {"123", "", 3, "@0 press right\n@2 type 9\n@4 press enter", "193"},
        // Insert mode needs room; with it, characters move right.
        {"123", "", 3, "@0 press insert\n@2 type 4\n@4 press enter", "123"},
        {"12", "", 3, "@0 press insert\n@2 type 9\n@4 press enter", "912"},
        {"12", "", 3, "@0 press end\n@2 press insert\n@4 type 3\n@6 press enter", "123"},
        // Deletion on both sides of the cursor; nothing at the ends.
        {"123", "", 3, "@0 press right\n@2 press backspace\n@4 press enter", "23"},
        {"123", "", 3, "@0 press delete\n@2 press enter", "23"},
        {"123", "", 3, "@0 press backspace\n@2 press enter", "123"},
        {"123", "", 3, "@0 press end\n@2 press delete\n@4 press enter", "123"},
        {"123", "", 3, "@0 press end\n@2 press backspace\n@4 press backspace\n@6 press enter", "1"},
        // The arrows stop at 0 and len; Home goes back to 0.
        {"ab", "", 5, "@0 press left\n@2 type x\n@4 press enter", "xb"},
        {"ab", "", 5,
         "@0 press right\n@2 press right\n@4 press right\n@6 type c\n@8 press home\n@10 type "
         "z\n@12 press enter",
         "zbc"},
        // The filter: letters, spaces and signs are not digits.
        {"5", "1234567890", 3, "@0 type a -+9\n@6 press enter", "9"},
        {"", "", 8, "@0 type A b!\n@6 press enter", "A b!"},
        // Function keys are ignored.
        {"5", "1234567890", 3, "@0 press f10\n@2 press enter", "5"},
        // Esc puts the text back as it was.
        {"50", "1234567890", 3, "@0 press delete\n@2 type 99\n@4 press esc", "50"},
    };
    for (const edit_case& c : cases)
        EXPECT_EQ(edit(c.initial, c.allowed, c.maxlen, c.script), c.result)
            << c.initial << " / " << c.script;
    setcursorshape(0, 0);
}

TEST(TextField, CursorShapeCarriesOverButTheModeDoesNot)
{
    vgamode();
    setcursorshape(0, 0);
    EXPECT_EQ(edit("12", "", 3, "@0 press insert\n@2 press enter"), "12");
    EXPECT_EQ(cursortop, 6);
    EXPECT_EQ(cursorbottom, 7);
    // The next call overwrites although the underline is still shown.
    EXPECT_EQ(edit("12", "", 3, "@0 type 9\n@2 press enter"), "92");
    EXPECT_EQ(cursortop, 6);
    EXPECT_EQ(edit("12", "", 3, "@0 press insert\n@2 press insert\n@4 press enter"), "12");
    EXPECT_EQ(cursortop, 0);
    EXPECT_EQ(cursorbottom, 7);
    setcursorshape(0, 0);
}

TEST(TextField, DeletionPaintsTheOldEndCellInTheBackground)
{
    vgamode();
    clearpage(0);
    settextcolor(7);
    settextback(3);
    settextpaint(0); // foreground only: the erase alone clears a stale glyph
    EXPECT_EQ(edit("888", "", 3, "@0 press delete\n@2 press enter"), "88");
    // The third cell 56..63, and the one column after it, rows 40..47.
    for (int y = 40; y < 48; y++)
        for (int x = 56; x <= 64; x++)
            ASSERT_EQ(at(x, y), 3) << x << "," << y;
    EXPECT_EQ(at(65, 44), 0);
    EXPECT_EQ(at(56, 48), 0);
    settextpaint(2);
}

TEST(TextField, CursorIsALineAlongTheCellTopUntilInsertMakesItAnUnderline)
{
    // Until Insert is pressed the shape is the one the program starts with.
    EXPECT_EQ(cursortop, 0);
    EXPECT_EQ(cursorbottom, 0);
    vgamode();
    clearpage(0);
    settextcolor(7);
    settextback(3);
    settextpaint(2);
    // Long blink phases (100 polls, about 7 ticks), so that a screenshot
    // two ticks into a phase finds the cursor drawn.
    blinkcount = 100;
    const std::string dir = testing::TempDir() + "zuk-cursor-" + std::to_string(getpid());
    const std::string line = dir + "-line.png", under = dir + "-under.png";
    std::string script =
        "@2 shot " + line + "\n@20 press insert\n@23 shot " + under + "\n@40 press enter";
    char buf[4] = "";
    machineinput(script.c_str());
    EXPECT_EQ(textinput(40, 40, buf, "", 3, nullptr), 1);
    blinkcount = 0;

    // The empty field's first cell, 40..47 by 40..47, in the text colour
    // exactly on the rows of the shape; nothing beside or below it.
    auto expectcursor = [](const std::string& path, int top, int bottom) {
        pngimage p;
        std::string error;
        ASSERT_TRUE(readpngindexed(path, p, error)) << error;
        ASSERT_EQ(p.pixels.size(), size_t(vgasize));
        for (int y = 39; y <= 48; y++)
            for (int x = 39; x <= 48; x++) {
                bool bar = x >= 40 && x <= 47 && y >= 40 + top && y <= 40 + bottom;
                ASSERT_EQ(p.pixels[y * 320 + x], bar ? 7 : 0) << path << " " << x << "," << y;
            }
    };
    expectcursor(line, 0, 0);
    expectcursor(under, 6, 7);
    std::remove(line.c_str());
    std::remove(under.c_str());
    // Each blink puts the cell back: nothing is left of the cursor.
    for (int y = 40; y < 48; y++)
        for (int x = 40; x < 48; x++)
            ASSERT_EQ(at(x, y), 0) << x << "," << y;
    setcursorshape(0, 0);
}
