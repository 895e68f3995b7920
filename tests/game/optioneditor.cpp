// The option editor strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/machine.h"
#include "text/font.h"

using namespace zuk;

namespace {

// The upper bound comes before the lower one, as in the arguments of editoption. The row {2, 2,
// 100, 0} is option 2, default 2, range 0 to 100.
struct limits {
    int index, defaultvalue, high, low;
};
constexpr limits optionlimits[4] = {{0, 1, 16, 1}, {1, 50, 100, 1}, {2, 2, 100, 0}, {3, 5, 10, 0}};

// Edits option `index`, starting from `start`, with the keys of `script`.
int edited(int index, int start, const char* script)
{
    // The start value is stored first because a refused edit must leave it in place, not the
    // default: option 0 started at 4 stays 4 although its default is 1.
    gameoptions[index] = int16_t(start);
    machineinput(script);
    const limits& l = optionlimits[index];
    editoption(l.index, l.defaultvalue, l.high, l.low);
    return gameoptions[index];
}

} // namespace

TEST(OptionEditor, KeepsValuesWithinTheLimits)
{
    vgamode();
    gamefont = nullptr;
    // Empties the field and then presses enter. Empty counts as 0, so options 2 and 3, whose lower
    // limit is 0, take it, while options 0 and 1 keep their start value.
    const char* clear3 = "@0 press delete\n@2 press delete\n@4 press delete\n@6 press enter";
    struct option_case {
        int index, start;
        const char* script;
        int result;
    } const cases[] = {
        {0, 1, "@0 type 17\n@3 press enter", 1}, // above 16
        {0, 1, "@0 type 16\n@3 press enter", 16},
        {0, 4, clear3, 4}, // empty reads 0, below 1
        {0, 4, "@0 type 9\n@2 press esc", 4},
        {1, 50, "@0 type 100\n@4 press enter", 100},
        {1, 50, "@0 type 0\n@2 press delete\n@4 press enter", 50}, // "0" below 1
        {1, 50, clear3, 50},
        {2, 2, clear3, 0},
        {2, 2, "@0 type 101\n@4 press enter", 2},
        {2, 2, "@0 type 9x\n@3 press enter", 9}, // letters refused
        {3, 5, clear3, 0},
        {3, 5, "@0 type 10\n@3 press enter", 10},
        {3, 5, "@0 type 11\n@3 press enter", 5},
        {3, 5, "@0 press esc", 5},
    };
    for (const option_case& c : cases)
        EXPECT_EQ(edited(c.index, c.start, c.script), c.result) << c.index << ": " << c.script;
    // Leave the options as the program starts with them.
    const int16_t initial[4] = {1, 50, 2, 5};
    // gameoptions is shared with the other tests, and this copy covers exactly four int16_t
    // values.
    std::memcpy(gameoptions, initial, sizeof initial);
}

TEST(OptionEditor, StripIsRestoredAndTextStateLeftForTheMenu)
{
    vgamode();
    gamefont = nullptr;
    // Neighbouring bytes differ, and each 320-byte row is shifted by 131 modulo 251 from the one
    // above, so a strip put back a pixel or a row off would fail the comparison.
    for (int i = 0; i < 64000; i++)
        vgamemory[i] = uint8_t(i * 31 % 251);
    std::vector<uint8_t> before(vgamemory, vgamemory + vgasize);
    EXPECT_EQ(edited(3, 5, "@0 type 7\n@2 press enter"), 7);
    EXPECT_EQ(std::memcmp(before.data(), vgamemory, vgasize), 0);
    EXPECT_EQ(textpaint, 0);
    EXPECT_EQ(textcolor, 254);
    EXPECT_EQ(textback, 20);
    // The accepted edit left 7 here, so the default goes back.
    gameoptions[3] = 5;
    EXPECT_STREQ(optionlabels[2], "Shot Rate:");
}

// One row per option: the menu, the editor, the play and the README all
// take the option's item, label, start value and limits from it.
TEST(OptionEditor, EachOptionIsOneRowThatTheMenuAndTheReadmeShow)
{
    std::ifstream in(std::string(ZUK_SOURCE_DIR) + "/README.md");
    std::stringstream readme;
    // If the README cannot be opened, the text stays empty and the search for every row below
    // fails.
    readme << in.rdbuf();
    // The menus as the game sets them up, put back afterwards.
    std::vector<menulist> lists(std::begin(menulists), std::end(menulists));
    std::vector<const char*> titles(std::begin(menutitles), std::end(menutitles));
    setupmenus();
    // optionlimits is indexed by the same i, so a new option needs a row there too.
    for (int i = 0; i < gameoptioncount; ++i) {
        const gameoptionrow& row = gameoptiontable[i];
        const limits& l = optionlimits[i];
        EXPECT_EQ(row.index, i);
        EXPECT_EQ(row.defaultvalue, l.defaultvalue) << row.item;
        EXPECT_EQ(row.high, l.high) << row.item;
        EXPECT_EQ(row.low, l.low) << row.item;
        EXPECT_EQ(std::string(row.label), std::string(row.item) + ":");
        EXPECT_STREQ(optionlabels[i], row.label);
        EXPECT_STREQ(menulists[optionsmenu].items[i], row.item);
        // The README columns run default, low, high, unlike the table's high before low. Option 1
        // must end in "| 50 | 1 | 100 |", with this exact spacing.
        std::string line = "| " + std::string(row.item) + " | " + std::to_string(row.defaultvalue) +
                           " | " + std::to_string(row.low) + " | " + std::to_string(row.high) +
                           " |";
        EXPECT_NE(readme.str().find(line), std::string::npos) << "README.md lacks: " << line;
    }
    // A null entry must follow the last option in the menu's list.
    EXPECT_EQ(menulists[optionsmenu].items[gameoptioncount], nullptr);
    // The checks above are EXPECTs, which do not leave the test, so a mismatch still gets here and
    // the menus are restored.
    std::copy(lists.begin(), lists.end(), menulists);
    std::copy(titles.begin(), titles.end(), menutitles);
}
