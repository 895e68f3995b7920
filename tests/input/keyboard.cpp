// The keyboard state handler on the machine's keyboard interrupt: held
// flags from make and break codes, the chain to the BIOS, and the pinned
// BIOS buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "input/keyboard.h"
#include "platform/machine.h"
// keyboardbyte(): one raw scan-code byte through the vector-9 chain, as
// the keyboard controller would raise it.
#include "platform/inside/backend.h"
#include "platform/scancodes.h"

using namespace zuk;

using namespace zuk;

namespace {

constexpr uint16_t head = 0x1A, tail = 0x1C;

class keyboard : public testing::Test {
  protected:
    void SetUp() override
    {
        std::memset(keystate, 0, sizeof keystate);
        emptybuffer(0x1E);
    }
    void TearDown() override
    {
        removekeyboard();
        std::memset(keystate, 0, sizeof keystate);
        emptybuffer(0x1E);
        for (int i = 7; i < keycount; i++)
            keyscan[i] = 0;
    }
    static void emptybuffer(uint16_t at)
    {
        setbiosword(head, at);
        setbiosword(tail, at);
    }
    static void bytes(std::initializer_list<int> list)
    {
        for (int b : list)
            keyboardbyte(static_cast<uint8_t>(b));
    }
    // A letter key pressed and released: a and b are 1Eh and 30h.
    static void type(int make) { bytes({make, make | 0x80}); }
};

TEST_F(keyboard, makeandbreakcodessetandcleartheheldflags)
{
    installkeyboard();
    struct step {
        std::initializer_list<int> bytes;
        std::initializer_list<int> held; // entries 0..6 that read 1 afterwards
    };
    const step steps[] = {
        {{0x48, 0x4D}, {0, 3}},             // Up and Right together
        {{0xC8}, {3}},                      // Up released, Right still held
        {{0x4D, 0x4D, 0x4D}, {3}},          // key repeat keeps the entry at 1
        {{0xCD, 0x01}, {4}},                // Right up, Esc down
        {{0x81, 0x1D, 0x38}, {5, 6}},       // Ctrl and Alt
        {{0x9D, 0xB8, 0x50, 0x4B}, {1, 2}}, // Down and Left
        {{0xD0, 0xCB}, {}},
        // The grey keys and the right-hand Ctrl and Alt: an E0 prefix,
        // then the same codes.
        {{0xE0, 0x48, 0xE0, 0x1D, 0xE0, 0x38}, {0, 5, 6}},
        {{0xE0, 0xC8, 0xE0, 0x9D}, {6}},
        {{0xE0, 0xB8, 0x1E, 0x9E}, {}}, // a letter changes no entry
    };
    int n = 0;
    for (const auto& s : steps) {
        for (int b : s.bytes)
            keyboardbyte(static_cast<uint8_t>(b));
        int16_t want[7] = {};
        for (int i : s.held)
            want[i] = 1;
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(keystate[i], want[i]) << "step " << n << ", entry " << i;
        n++;
    }
}

TEST_F(keyboard, theemptyentriesfollowbytes00and80)
{
    installkeyboard();
    keyboardbyte(0x00);
    for (int i = 7; i < keycount; i++)
        EXPECT_EQ(keystate[i], 1) << i;
    EXPECT_EQ(keystate[0], 0);
    keyboardbyte(0x80);
    for (int i = 7; i < keycount; i++)
        EXPECT_EQ(keystate[i], 0) << i;
    // A caller's own code in a free entry is watched as well.
    keyscan[20] = 0x39;
    keyboardbyte(0x39);
    EXPECT_EQ(keystate[20], 1);
    keyboardbyte(0xB9);
    EXPECT_EQ(keystate[20], 0);
}

TEST_F(keyboard, removalputsthebioshandlerbackandkeepstheflags)
{
    interrupthandler before = getvect(9);
    installkeyboard();
    EXPECT_EQ(getvect(9), &keyhandler);
    installkeyboard(); // a second install must not chain the handler to itself
    keyboardbyte(0x48);
    EXPECT_EQ(keystate[0], 1);
    removekeyboard();
    EXPECT_EQ(getvect(9), before);
    keyboardbyte(0xC8);
    EXPECT_EQ(keystate[0], 1) << "a key held at removal stays 1";
    removekeyboard(); // without an install: nothing happens
    EXPECT_EQ(getvect(9), before);
}

TEST_F(keyboard, thebiosbufferholdsatmostonekeyandonewaitsafterwards)
{
    struct bufcase {
        uint16_t at;        // head (and tail) at installation
        uint16_t fixedtail; // where the tail stays pinned
    };
    for (auto c :
         {bufcase{0x1E, 0x20}, bufcase{0x30, 0x32}, bufcase{0x3A, 0x3C}, bufcase{0x3C, 0x1E}}) {
        emptybuffer(c.at);
        installkeyboard();
        type(0x1E); // 'a': stored at the head, the one entry kept
        EXPECT_EQ(biosword(head), c.at);
        EXPECT_EQ(biosword(tail), c.fixedtail);
        // Held for a long time: the repeats are stored one slot on and
        // dropped again, so the buffer never fills.
        for (int i = 0; i < 200; i++)
            keyboardbyte(0x30);
        keyboardbyte(0xB0);
        EXPECT_EQ(biosword(tail), c.fixedtail) << std::hex << c.at;
        removekeyboard();
        EXPECT_EQ(biosword(head), c.at);
        ASSERT_TRUE(kbhit());
        EXPECT_EQ(bioskey(), 'a') << std::hex << c.at;
        EXPECT_FALSE(kbhit()) << "only one key was waiting";
    }
}

TEST_F(keyboard, akeywaitingbeforetheplayistheonekept)
{
    emptybuffer(0x1E);
    type(0x2C); // 'z' typed before the play
    ASSERT_EQ(biosword(tail), 0x20);
    installkeyboard();
    type(0x1E);
    type(0x30);
    removekeyboard();
    EXPECT_EQ(bioskey(), 'z');
    EXPECT_FALSE(kbhit());
}

TEST_F(keyboard, nostalekeycomesbackafteraplaywithoutonestored)
{
    // Keys read long ago still sit in their slots: one of them is at the
    // head when the play starts.
    emptybuffer(0x1E);
    for (int i = 0; i < 16; i++)
        type(0x2C); // 'z' into every slot, each read away at once
    while (kbhit())
        bioskey();
    uint16_t at = biosword(head);
    installkeyboard();
    // The first interrupt stores nothing (the Enter that started the play
    // is released), then letters are typed and dropped.
    keyboardbyte(0x9C);
    type(0x1E);
    type(0x30);
    removekeyboard();
    EXPECT_EQ(biosword(head), at);
    EXPECT_FALSE(kbhit()) << "the stale 'z' at the head must not count as typed";
}

TEST_F(keyboard, scriptedkeysreachthestatethroughthemachine)
{
    installkeyboard();
    machineinput("@0 down up\n@0 down ctrl\n@0 down right\n");
    kbhit();
    EXPECT_EQ(keystate[0], 1);
    EXPECT_EQ(keystate[3], 1);
    EXPECT_EQ(keystate[5], 1);
    machineinput("@0 up up\n@0 up ctrl\n@0 up right\n");
    kbhit();
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(keystate[i], 0) << i;
    removekeyboard();
    while (kbhit())
        bioskey();
}

// The key that ends a pause reaches no handler of the chain, nor do its
// repeats, until it is let go: Pause, then Esc, does not end a flight. Its
// release goes through, and so do the releases of keys let go during the
// pause; the next press is a press again.
TEST_F(keyboard, thekeythatendsapausedoesnothingelse)
{
    struct endingkey {
        const char* name;
        uint8_t make;
        int entry; // its keystate entry
        bool extended;
    };
    const endingkey keys[] = {{"esc", scancode("esc"), 4, false},
                              {"ctrl", scancode("ctrl"), 5, false},
                              {"left", scancode("left"), 2, true}};
    installkeyboard();
    for (const endingkey& k : keys) {
        const uint8_t make = k.make;
        keyboardkey(scancode("right"), true, true);
        keyboardkey(scanpauseprefix, false, true);
        ASSERT_TRUE(machinepaused()) << k.name;
        keyboardkey(scancode("right"), true, false); // let go while paused
        EXPECT_EQ(keystate[3], 0) << k.name;
        keyboardkey(make, k.extended, true);
        EXPECT_FALSE(machinepaused()) << k.name;
        EXPECT_EQ(keystate[k.entry], 0) << k.name << " ended the pause and was taken as pressed";
        keyboardkey(make, k.extended, true); // a typematic repeat
        keyboardkey(make, k.extended, true);
        EXPECT_EQ(keystate[k.entry], 0) << k.name << "'s repeat reached the handler";
        keyboardkey(make, k.extended, false);
        EXPECT_EQ(keystate[k.entry], 0) << k.name;
        keyboardkey(make, k.extended, true);
        EXPECT_EQ(keystate[k.entry], 1) << k.name << " pressed again";
        keyboardkey(make, k.extended, false);
        EXPECT_EQ(keystate[k.entry], 0) << k.name;
        // Nothing of the grey key's prefix is left for the next byte.
        type(0x1E);
        EXPECT_EQ(biosdataarea[0x96] & 0x02, 0) << k.name;
    }
    removekeyboard();
    while (kbhit())
        bioskey();
}

// Headless, a script's Pause then Esc: the same. Esc is read by nobody
// until it is pressed a second time.
TEST_F(keyboard, ascriptedpausethenescleavestheescentryalone)
{
    installkeyboard();
    machineinput("@1 press pause\n@3 down esc\n@6 up esc\n@8 down esc\n@30 up esc\n");
    std::string seen;
    for (int frame = 0; frame < 20; frame++) {
        waitretrace();
        seen += machinepaused() ? 'p' : char('0' + keystate[4]);
    }
    // Held from the second press on, and not before: the first press
    // (which ended the pause) and its release would show as 1, then 0.
    const size_t held = seen.find('1');
    ASSERT_NE(held, std::string::npos) << seen;
    EXPECT_GT(held, 0u) << seen;
    EXPECT_EQ(seen.find_first_not_of('1', held), std::string::npos) << seen;
    EXPECT_FALSE(machinepaused());
    removekeyboard();
    while (kbhit())
        bioskey();
}

} // namespace
