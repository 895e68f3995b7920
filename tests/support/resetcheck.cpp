// The reset between tests: whatever one test leaves behind in a module, the
// next one does not find.
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/play.h"
#include "gfx/gfx.h"
#include "gfx/rowcopy.h"
#include "input/keyboard.h"
#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "platform/scancodes.h"
#include "resource/resource.h"
#include "support/reset.h"
#include "text/font.h"
#include "text/menu.h"

using namespace zuk;

namespace {

// Dirties the modules, calls resetmodules() in the middle of the test instead of waiting for the
// listener, then checks what is left. It needs a main that has already called savemodulestate(),
// since without a snapshot resetmodules() returns at once.
TEST(reset, eachmoduleisputbackbeforethenexttest)
{
    // What a careless test might leave.
    vgamode();
    machineinput("@0 press a\n@500 press b");
    keyboardkey(scancode("a"), false, true); // 'a' now, 'b' queued for later
    biosdataarea[biosshiftflags] |= 0x43;
    setfarbudget(1000);
    pcsrand(99);
    setclip(10, 10, 20, 20);
    // The four leading bytes are two little-endian words, 64 + 1 * 256 = 320 and 200, followed by
    // 320 * 200 = 64000 pixels.
    static uint8_t other[4 + 64000] = {64, 1, 200, 0};
    setpage(other);
    // Read before useversion(0), while the version set by the reset before this test is still in
    // use.
    const char* widest = rowcopy::versionname();
    rowcopy::useversion(0);
    settextcolor(7);
    settextpaint(0);
    menutitles[3] = "LEFT";
    menulists[1].items[2] = "behind";
    openlist = 4;
    menukey = scancode("f1");
    installkeyboard();
    keyscan[9] = scancode("space");
    keystate[2] = 1;
    setlibrary("left.zuk");
    gameoptions[optionshotrate] = 77;
    soundoutput = 1;

    resetmodules();

    EXPECT_FALSE(keywaiting());
    uint32_t next = 0;
    EXPECT_FALSE(nextevent(next)) << "a queued key survived, due at " << next;
    EXPECT_EQ(biosdataarea[biosshiftflags], 0);
    EXPECT_EQ(getvect(keyboardvector), biosint9) << "the keyboard handler is still chained";
    EXPECT_GT(farcoreleft(), 1000u);
    int first = pcrand();
    pcsrand(1);
    EXPECT_EQ(first, pcrand()) << "the random numbers start from the same seed";
    // vgamode() above leaves mode 0x13 on, so the page, clip and text checks expect the fixed
    // graphics-mode values, not the snapshot's.
    EXPECT_EQ(page, vgamemory);
    EXPECT_EQ(clipleft, 0);
    EXPECT_EQ(clipbottom, 199);
    EXPECT_STREQ(rowcopy::versionname(), widest);
    EXPECT_EQ(textcolor, 1);
    EXPECT_EQ(textpaint, 2);
    EXPECT_EQ(menutitles[3], nullptr);
    EXPECT_EQ(menulists[1].items[2], nullptr);
    EXPECT_EQ(openlist, nolistopen);
    EXPECT_EQ(menukey, scancode("f10"));
    EXPECT_EQ(keyscan[9], 0);
    EXPECT_EQ(keystate[2], 0);
    EXPECT_EQ(libraryfile(), nullptr);
    // Indexing the table by option works only while this row's position equals its index; the
    // reset itself goes by row.index.
    EXPECT_EQ(gameoptions[optionshotrate], gameoptiontable[optionshotrate].defaultvalue);
    EXPECT_EQ(soundoutput, 0);
}

} // namespace
