// The pull-down menu bar, worked by the mouse and by the keyboard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/game.h"
#include "gfx/gfx.h"
#include "input/mouse.h"
#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "text/menu.h"

using namespace zuk;

namespace {

uint8_t at(int x, int y)
{
    return vgamemory[y * 320 + x];
}

// A screen whose every pixel tells its place, so a restore shows.
void pattern()
{
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            vgamemory[y * 320 + x] = uint8_t(1 + (x * 7 + y * 13) % 250);
}

// The game's bar in the built-in 8x8 set: titles 8 pixels a character,
// barheight 10, item bands of 10 rows from y 15.
//   " QUIT  " 0..55, " PLAY " 56..103, " OPTIONS " 104..175,
//   " SOUND " 176..231, " INFO " 232..279.
class MenuBar : public testing::Test {
  protected:
    std::vector<uint8_t> before;

    void SetUp() override
    {
        vgamode();
        initmenus();
        setupmenus();
        menusettings.barcolor = 254;
        menusettings.titlecolor = 1;
        menusettings.linecolor = 255;
        menusettings.highlightcolor = 144;
        menusettings.menufont = nullptr;
        pattern();
        before.assign(vgamemory, vgamemory + vgasize);
        sizemenus();
        drawmenubar();
    }

    void TearDown() override
    {
        // Leave no list open and no saved screens for the next test.
        openlist = nolistopen;
        removemenubar();
        mousepresent = 1;
    }

    // Feeds a script and runs polling steps for `ticks` display ticks,
    // returning every code that a step reported.
    std::vector<int> run(const char* script, int ticks)
    {
        machineinput(script);
        std::vector<int> codes;
        uint32_t end = displaytick() + ticks;
        while (displaytick() < end) {
            int code = menuchoice();
            if (code != -1) codes.push_back(code);
        }
        return codes;
    }

    bool unchangedbelow(int y0) const
    {
        return std::memcmp(vgamemory + y0 * 320, before.data() + y0 * 320, vgasize - y0 * 320) == 0;
    }
};

} // namespace

TEST_F(MenuBar, StartupStateAndSizes)
{
    initmenus();
    EXPECT_EQ(mousex, 319);
    EXPECT_EQ(mousey, 199);
    EXPECT_EQ(mousebuttons, 0);
    EXPECT_EQ(mousepresent, 1);
    EXPECT_EQ(menulists[5].fillcolor, 254);
    EXPECT_EQ(menulists[5].bordercolor, 255);
    EXPECT_EQ(menulists[5].itemcolor, 1);
    EXPECT_EQ(menulists[0].items[0], nullptr); // the lists were cleared

    EXPECT_EQ(menusettings.barheight, 10);
    EXPECT_EQ(titlewidths[0], 56);
    EXPECT_EQ(titlewidths[4], 48);
    EXPECT_EQ(titlewidths[5], 0);
    EXPECT_EQ(menulists[2].width, 12 * 8 + 10);
    EXPECT_EQ(menulists[2].height, 4 * 10 + 10);
    EXPECT_EQ(menulists[7].width, 10);
    EXPECT_EQ(menulists[7].height, 10);
}

TEST_F(MenuBar, BarLooksRightAndRemovalRestoresTheScreen)
{
    EXPECT_EQ(at(300, 0), 254);
    EXPECT_EQ(at(300, 9), 254);
    EXPECT_EQ(at(0, 10), 255);
    EXPECT_EQ(at(319, 10), 255);
    EXPECT_TRUE(unchangedbelow(11));
    // Some title pixels in colour 1 on the bar's rows 1..8 only.
    int titlepixels = 0;
    for (int y = 0; y <= 10; y++)
        for (int x = 0; x < 320; x++)
            titlepixels += at(x, y) == 1 && y >= 1 && y <= 8;
    EXPECT_GT(titlepixels, 50);

    removemenubar();
    EXPECT_EQ(barsave, nullptr);
    EXPECT_TRUE(unchangedbelow(0));
}

TEST_F(MenuBar, MouseHoverOpensClickChoosesOnce)
{
    // Resting on " OPTIONS " pulls its list down with no click.
    run("@0 mouse 120 5 0", 2);
    EXPECT_EQ(openlist, 2);
    EXPECT_EQ(menusettings.listx, 104);
    EXPECT_EQ(at(104, 11), 255);            // the outline's top-left corner
    EXPECT_EQ(at(104 + 106, 11 + 50), 255); // and its bottom-right corner
    EXPECT_EQ(at(200, 57), 254);            // filled
    EXPECT_EQ(menusettings.highlighted, -1);

    // Over "Shot Rate" (band 35..44): highlighted in colour 144.
    run("@0 mouse 130 38 0", 2);
    EXPECT_EQ(menusettings.highlighted, 2);
    EXPECT_EQ(menusettings.highlighty, 35);
    int highlight = 0;
    for (int y = 35; y < 45; y++)
        for (int x = 104; x < 210; x++)
            highlight += at(x, y) == 144;
    EXPECT_GT(highlight, 20);

    // Moving to "Death Rate" puts "Shot Rate" back in the item colour.
    run("@0 mouse 130 48 0", 2);
    EXPECT_EQ(menusettings.highlighted, 3);
    for (int y = 35; y < 45; y++)
        for (int x = 104; x < 210; x++)
            ASSERT_NE(at(x, y), 144) << x << "," << y;

    // A press chooses; the code comes once, though the button stays down.
    std::vector<int> codes = run("@0 mouse 130 48 1", 3);
    EXPECT_EQ(codes, std::vector<int>{23});
    EXPECT_EQ(openlist, nolistopen);
    EXPECT_EQ(listsave, nullptr);
    EXPECT_TRUE(unchangedbelow(11));
    EXPECT_EQ(run("@0 mouse 130 48 0", 2), std::vector<int>{});
}

TEST_F(MenuBar, WideListMovesLeftToEndAtColumn319)
{
    menulists[4].items[1] = "A very long item text here"; // 26 chars: 218 wide
    sizemenus();
    run("@0 mouse 240 5 0", 2);
    ASSERT_EQ(openlist, 4);
    EXPECT_EQ(menusettings.listx, 319 - 218);
    EXPECT_EQ(at(319, 11), 255);
    EXPECT_EQ(at(319, 40), 255);
    EXPECT_EQ(at(101, 40), 255);
    EXPECT_EQ(at(100, 40), before[40 * 320 + 100]);
}

TEST_F(MenuBar, BarAboveTheBoxKeepsItOpenAndAnotherTitleSwitchesInOneStep)
{
    // " INFO " spans 232..279; its box (82 wide) reaches 314. The bar right
    // of the last title is still above the box.
    run("@0 mouse 240 5 0", 2);
    ASSERT_EQ(openlist, 4);
    block saved = listsave;
    run("@0 mouse 300 3 0", 2);
    EXPECT_EQ(openlist, 4);
    EXPECT_EQ(listsave, saved); // not reopened either

    // Below the box's last inside row, or to its right: closed.
    run("@0 mouse 300 60 0", 2);
    EXPECT_EQ(openlist, nolistopen);
    EXPECT_TRUE(unchangedbelow(11));

    // From OPTIONS straight onto PLAY: one step closes one and opens the other.
    run("@0 mouse 120 5 0", 2);
    ASSERT_EQ(openlist, 2);
    machineinput("@0 mouse 60 5 0");
    while (mousex != 60)
        menuchoice();
    EXPECT_EQ(openlist, 1);
    EXPECT_EQ(menusettings.listx, 56);
    // The OPTIONS box's right part, clear of the PLAY box, is the old screen.
    EXPECT_EQ(at(200, 40), before[40 * 320 + 200]);
    EXPECT_EQ(at(200, 20), before[20 * 320 + 200]);
}

TEST_F(MenuBar, KeyboardReachesEveryItem)
{
    mousepresent = 0;
    // F10 opens QUIT; right arrows walk the titles; down arrows the items.
    struct walk {
        const char* script;
        int code;
    } const walks[] = {
        {"@0 press f10\n@2 press down\n@4 press enter", 0},
        {"@0 press f10\n@2 press right\n@4 press down\n@6 press enter", 10},
        {"@0 press f10\n@2 press right\n@4 press right\n@6 press down\n@8 press enter", 20},
        {"@0 press f10\n@2 press right\n@4 press right\n@6 press down\n@8 press down\n@10 press "
         "enter",
         21},
        {"@0 press f10\n@2 press right\n@4 press right\n@6 press down\n@8 press down\n@10 press "
         "down\n"
         "@12 press enter",
         22},
        {"@0 press f10\n@2 press right\n@4 press right\n@6 press down\n@8 press down\n@10 press "
         "down\n"
         "@12 press down\n@14 press down\n@16 press up\n@18 press down\n@20 press enter",
         23},
        {"@0 press f10\n@2 press right\n@4 press right\n@6 press right\n@8 press down\n@10 press "
         "enter",
         30},
        {"@0 press f10\n@2 press right\n@4 press right\n@6 press right\n@8 press right\n@10 press "
         "right\n"
         "@12 press down\n@14 press enter",
         40},
    };
    for (const walk& w : walks) {
        EXPECT_EQ(run(w.script, 30), std::vector<int>{w.code}) << w.script;
        EXPECT_EQ(openlist, nolistopen);
        EXPECT_TRUE(unchangedbelow(11)) << w.script;
    }
}

TEST_F(MenuBar, KeyboardQuirks)
{
    mousepresent = 0;
    // Esc closes whatever is open.
    run("@0 press f10\n@2 press right\n@4 press esc", 8);
    EXPECT_EQ(openlist, nolistopen);
    EXPECT_EQ(mousex, 319);
    EXPECT_EQ(mousey, 199);

    // Left on the first title keeps its list; right on the last does nothing.
    run("@0 press f10\n@2 press left", 6);
    EXPECT_EQ(openlist, 0);
    run("@0 press esc\n@2 press f10\n@4 press right\n@6 press right\n@8 press right\n@10 press "
        "right\n"
        "@12 press right",
        16);
    EXPECT_EQ(openlist, 4);
    EXPECT_EQ(mousex, 232);

    // F10 opens the first list whatever was open.
    run("@0 press f10", 3);
    EXPECT_EQ(openlist, 0);

    // Enter with no item under the pointer arms the next item reached.
    EXPECT_EQ(run("@0 press esc\n@2 press enter\n@4 press f10\n@6 press right", 10),
              std::vector<int>{});
    EXPECT_EQ(mousebuttons, 1);
    EXPECT_EQ(run("@0 press down", 3), std::vector<int>{10});
    EXPECT_EQ(mousebuttons, 0);

    // Capital letters with the arrows' codes act like them: D is F10, M right, P down.
    EXPECT_EQ(run("@0 type DMP\n@6 press enter", 10), std::vector<int>{10});
}

// A program may move menukey; on an arrow's code both rules act, in order:
// first the pointer goes to the first title, then the arrow moves it on.
TEST_F(MenuBar, AMenukeyOnAnArrowsCodeDoesBoth)
{
    mousepresent = 0;
    const uint8_t saved = menukey;
    menukey = 0x50; // the down arrow's code
    // Nothing open: only the menukey's rule applies, and the first list opens.
    run("@0 press down", 3);
    EXPECT_EQ(openlist, 0);
    EXPECT_EQ(menusettings.highlighted, -1);
    // Open: the pointer goes to the first title, then down onto its first item.
    run("@0 press down", 3);
    EXPECT_EQ(openlist, 0);
    EXPECT_EQ(menusettings.highlighted, 0);

    menukey = 0x4D; // the right arrow's code: from the first title on to the second
    run("@0 press esc\n@2 press right\n@4 press right", 8);
    EXPECT_EQ(openlist, 1);
    EXPECT_EQ(mousex, 56);
    menukey = saved;
}

TEST_F(MenuBar, WithAMouseNoKeyIsRead)
{
    ASSERT_EQ(mousepresent, 1);
    run("@0 mouse 300 150 0\n@1 press f10", 4);
    EXPECT_EQ(openlist, nolistopen);
    EXPECT_NE(kbhit(), 0);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 0x44);
}

TEST_F(MenuBar, EveryDrawingStepGivesThePointerBack)
{
    // The reset in initmenus left the pointer hidden; the game shows it.
    ASSERT_EQ(mousepresent, 1);
    ASSERT_FALSE(mousevisible());
    showmouse();
    ASSERT_TRUE(mousevisible());
    // Open, highlight, move the highlight, switch lists, close, reopen and
    // choose: one step at a time, the pointer is visible after each.
    const char* const moves[] = {"120 5 0", "130 38 0", "130 48 0", "60 5 0",  "60 150 0",
                                 "120 5 0", "130 48 0", "130 48 1", "130 48 0"};
    for (const char* m : moves) {
        machineinput((std::string("@0 mouse ") + m).c_str());
        uint32_t end = displaytick() + 2;
        while (displaytick() < end) {
            menuchoice();
            ASSERT_TRUE(mousevisible()) << m;
        }
    }
    EXPECT_EQ(openlist, nolistopen);
    hidemouse();
}

TEST_F(MenuBar, ReadmouseHalvesTheDriversColumns)
{
    run("@0 mouse 319 199 1", 2);
    EXPECT_EQ(mousex, 319);
    EXPECT_EQ(mousey, 199);
    EXPECT_EQ(mousebuttons, 1);
    EXPECT_GE(mouseregs.cx, 638);
    run("@0 mouse 0 0 2", 2);
    EXPECT_EQ(mousex, 0);
    EXPECT_EQ(mousebuttons, 2);
    run("@0 mouse 0 199 0", 2);
}

TEST_F(MenuBar, PointmenuClamps)
{
    pointmenu(-3, 20);
    EXPECT_EQ(mousex, 0);
    EXPECT_EQ(mousey, 0);
    pointmenu(3, 20);
    EXPECT_EQ(mousex, 176);
    pointmenu(7, 20); // no title: the pointer stays
    EXPECT_EQ(mousex, 176);
    openmenulist(2, 104);
    pointmenu(2, 2);
    EXPECT_EQ(mousey, 11 + 5 + 20);
    pointmenu(2, 55); // beyond the last slot: slot 9, past the items
    EXPECT_EQ(mousey, 16 + 4 * 10 + 5 * 2);
    pointmenu(2, -4);
    EXPECT_EQ(mousey, 16);
}
