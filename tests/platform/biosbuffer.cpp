// The keyboard as the toolkit sees it: set-1 bytes through the vector-9
// chain, the BIOS's translation into its sixteen-slot buffer, and the DOS
// and BIOS reads on that buffer.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "support/capture.h"

using namespace zuk;

namespace {

// Feeds raw keyboard bytes or scripted keys to the machine and checks what lands in the BIOS key
// buffer and what the reads take out of it. Bytes go through vector 9 to biosint9, which stores a
// word at the tail; bioskey and getch take words from the head. These two constants are the
// offsets of the head and tail pointers in the BIOS data area. The buffer, the vector and the
// shift flags are global, so the fixture resets them around its tests.
constexpr uint16_t head = 0x1A, tail = 0x1C;

std::vector<int> seen;
// Stands in for the vector-9 handler: it notes the byte at port 60h, then chains to biosint9.
// Without that call no key would reach the buffer. biosint9 still finds the same byte at the port
// after this read.
void recordbyte()
{
    seen.push_back(inportb(0x60));
    biosint9();
}

class biosbuffer : public testing::Test {
  protected:
    void SetUp() override { reset(0x1E); }
    void TearDown() override
    {
        // A test may have left recordbyte on the vector or a lock flag set, and either would carry
        // over into the next test.
        setvect(9, biosint9);
        reset(0x1E);
        biosdataarea[0x17] = 0;
    }
    // Equal pointers mean an empty buffer, so this discards waiting keys. The argument picks the
    // slot the next key goes into, which lets a test start close to the wrap.
    static void reset(uint16_t at)
    {
        setbiosword(head, at);
        setbiosword(tail, at);
    }
    static void bytes(std::initializer_list<int> list)
    {
        for (int b : list)
            keyboardbyte(uint8_t(b));
    }
    // The whole buffer read through the BIOS call.
    static std::vector<int> drain()
    {
        std::vector<int> keys;
        // The check must come before each read, because a read on an empty buffer waits for a key.
        while (keywaiting())
            keys.push_back(bioskey());
        return keys;
    }
};

TEST_F(biosbuffer, translatesmakecodesintocharactersandscancodes)
{
    struct stroke {
        const char* what;
        std::initializer_list<int> bytes;
        int expected; // bioskey(): the character, or 256 + scan
    };
    const stroke strokes[] = {
        {"a", {0x1E, 0x9E}, 'a'},
        {"shift a", {0x2A, 0x1E, 0x9E, 0xAA}, 'A'},
        {"right shift 1", {0x36, 0x02, 0x82, 0xB6}, '!'},
        {"caps lock a, then shift a",
         {0x3A, 0xBA, 0x1E, 0x9E, 0x2A, 0x1E, 0x9E, 0xAA, 0x3A, 0xBA},
         'A' | 'a' << 16},
        {"digit 7", {0x08, 0x88}, '7'},
        {"minus", {0x0C, 0x8C}, '-'},
        {"shift equals", {0x2A, 0x0D, 0x8D, 0xAA}, '+'},
        {"keypad plus", {0x4E, 0xCE}, '+'},
        {"keypad minus", {0x4A, 0xCA}, '-'},
        {"enter", {0x1C, 0x9C}, 13},
        {"keypad enter", {0xE0, 0x1C, 0xE0, 0x9C}, 13},
        {"esc", {0x01, 0x81}, 27},
        {"backspace", {0x0E, 0x8E}, 8},
        {"tab", {0x0F, 0x8F}, 9},
        {"space", {0x39, 0xB9}, ' '},
        {"ctrl c", {0x1D, 0x2E, 0xAE, 0x9D}, 3},
        {"right ctrl c", {0xE0, 0x1D, 0x2E, 0xAE, 0xE0, 0x9D}, 3},
        {"alt x", {0x38, 0x2D, 0xAD, 0xB8}, 256 + 0x2D},
        {"grey up", {0xE0, 0x48, 0xE0, 0xC8}, 256 + 0x48},
        {"grey down", {0xE0, 0x50, 0xE0, 0xD0}, 256 + 0x50},
        {"grey left", {0xE0, 0x4B, 0xE0, 0xCB}, 256 + 0x4B},
        {"grey right", {0xE0, 0x4D, 0xE0, 0xCD}, 256 + 0x4D},
        {"home", {0xE0, 0x47, 0xE0, 0xC7}, 256 + 0x47},
        {"end", {0xE0, 0x4F, 0xE0, 0xCF}, 256 + 0x4F},
        {"insert", {0xE0, 0x52, 0xE0, 0xD2}, 256 + 0x52},
        {"delete", {0xE0, 0x53, 0xE0, 0xD3}, 256 + 0x53},
        {"ctrl grey left", {0x1D, 0xE0, 0x4B, 0xE0, 0xCB, 0x9D}, 256 + 0x73},
        {"right ctrl grey right", {0xE0, 0x1D, 0xE0, 0x4D, 0xE0, 0xCD, 0xE0, 0x9D}, 256 + 0x74},
        {"ctrl keypad home", {0x1D, 0x47, 0xC7, 0x9D}, 256 + 0x77},
        {"ctrl grey up", {0x1D, 0xE0, 0x48, 0xE0, 0xC8, 0x9D}, 256 + 0x8D},
        {"alt grey down", {0x38, 0xE0, 0x50, 0xE0, 0xD0, 0xB8}, 256 + 0xA0},
        {"keypad 8 without num lock", {0x48, 0xC8}, 256 + 0x48},
        {"keypad 8 with num lock", {0x45, 0xC5, 0x48, 0xC8, 0x45, 0xC5}, '8'},
        {"keyboard's fake shift before a grey key",
         {0xE0, 0x2A, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0xAA},
         256 + 0x48},
        {"f1", {0x3B, 0xBB}, 256 + 0x3B},
        {"f10", {0x44, 0xC4}, 256 + 0x44},
        {"shift f10", {0x2A, 0x44, 0xC4, 0xAA}, 256 + 0x5D},
        {"f11", {0x57, 0xD7}, 256 + 0x85},
        {"f12", {0x58, 0xD8}, 256 + 0x86},
        {"a release alone", {0x9E}, -1},
        {"shift alone", {0x2A, 0xAA}, -1},
    };
    for (const auto& s : strokes) {
        reset(0x1E);
        bytes(s.bytes);
        std::vector<int> keys = drain();
        std::vector<int> expected;
        // Up to two keys are packed into one int: 'A' | 'a' << 16 unpacks to 'A' and then 'a'. A
        // value of -1 fails both tests and leaves the list empty, meaning that no key may be
        // stored.
        if (s.expected >= 0) expected.push_back(s.expected & 0xFFFF);
        if (s.expected > 0xFFFF) expected.push_back(s.expected >> 16);
        EXPECT_EQ(keys, expected) << s.what;
        // The low four bits are the two shifts, Ctrl and Alt, which must be up again after each
        // stroke. The lock flags lie higher; strokes that use a lock press it twice so that it
        // does not affect the next stroke.
        EXPECT_EQ(biosdataarea[0x17] & 0x0F, 0) << s.what << ": a shift key stuck";
    }
}

TEST_F(biosbuffer, slotsholdcharacterandscanandwrapfromthelastslottothefirst)
{
    // Only slots 3Ah and 3Ch remain before the end, so the third key has to go to 1Eh and leave
    // the tail at 20h.
    reset(0x3A);
    bytes({0x1E, 0x9E, 0x30, 0xB0, 0x2E, 0xAE}); // a b c
    // The scan code is the high byte and the character the low one: 1Eh is the A key and 61h is
    // 'a'.
    EXPECT_EQ(biosword(0x3A), 0x1E61);
    EXPECT_EQ(biosword(0x3C), 0x3062);
    EXPECT_EQ(biosword(0x1E), 0x2E63);
    EXPECT_EQ(biosword(tail), 0x20);
    EXPECT_EQ(bioskey(), 'a');
    EXPECT_EQ(biosword(head), 0x3C);
    EXPECT_EQ(bioskey(), 'b');
    EXPECT_EQ(biosword(head), 0x1E);
    EXPECT_EQ(bioskey(), 'c');
    EXPECT_EQ(biosword(head), 0x20);
    EXPECT_FALSE(keywaiting());
}

TEST_F(biosbuffer, afullbufferdropsthekeylikeapcbios)
{
    // Sixteen slots, and head = tail means empty: fifteen keys fit.
    const int letters[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23,
                           0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19};
    // Starting at 30h makes the fill wrap. After fifteen keys the tail is at 2Eh, one slot behind
    // the head; storing the sixteenth, p, would make the two equal and the buffer look empty.
    reset(0x30);
    for (int make : letters)
        bytes({make, make | 0x80});
    std::vector<int> keys = drain();
    EXPECT_EQ(std::string(keys.begin(), keys.end()), "abcdefghijklmno");
}

TEST_F(biosbuffer, theconsolereadgivesanextendedkeyintwoparts)
{
    bytes({0xE0, 0x4B, 0xE0, 0xCB, 0x1E, 0x9E, 0x44, 0xC4}); // left, a, F10
    EXPECT_NE(kbhit(), 0);
    EXPECT_EQ(getch(), 0);
    EXPECT_NE(kbhit(), 0) << "the scan code's half is still waiting";
    EXPECT_EQ(getch(), 0x4B);
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 0x44);
    EXPECT_EQ(kbhit(), 0);
}

TEST_F(biosbuffer, chainedhandlersseeeverybyteinport60andthebiosstillstores)
{
    EXPECT_EQ(getvect(9), &biosint9);
    seen.clear();
    setvect(9, recordbyte);
    EXPECT_EQ(getvect(9), &recordbyte);
    // Both presses fall on the same tick, so both make codes come before either release. The two
    // retraces below let the release bytes arrive before the list is compared.
    machineinput("@0 press up\n@0 press a\n");
    EXPECT_EQ(bioskey(), 256 + 0x48);
    EXPECT_EQ(bioskey(), 'a');
    waitretrace();
    waitretrace();
    EXPECT_EQ(seen, (std::vector<int>{0xE0, 0x48, 0x1E, 0xE0, 0xC8, 0x9E}));
}

TEST_F(biosbuffer, scriptedtextistypedwithshiftwhereitneedsit)
{
    // The # inside a#b is typed, while the one after blanks starts a comment. The text is
    // therefore eight characters long, and the empty buffer at the end shows that nothing of the
    // comment was typed.
    machineinput("@0 type Hi+1 a#b  # a comment\n");
    std::string typed;
    for (int i = 0; i < 8; ++i)
        typed += char(getch());
    EXPECT_EQ(typed, "Hi+1 a#b");
    waitretrace();
    EXPECT_FALSE(keywaiting());
}

TEST_F(biosbuffer, ablockingreadjumpstothenextscriptedkey)
{
    uint32_t start = displaytick();
    machineinput("@500 press z\n");
    EXPECT_EQ(getch(), 'z');
    EXPECT_EQ(displaytick(), start + 500);
    waitretrace();
    // Nothing more can ever arrive: the run ends instead of hanging.
    EXPECT_EQ(runtoend([] { getch(); }).exitcode, 3);
}

// The Pause key: E1 1D 45 stops the machine until the next key, which is
// stored nowhere; its release half E1 9D C5 does nothing; a byte after E1
// that does not continue the sequence counts as itself.
TEST_F(biosbuffer, thepausekeyholdsuntilthenextkeywhichisnotstored)
{
    struct run {
        const char* what;
        std::initializer_list<int> bytes;
        bool paused;
        std::vector<int> keys;
    };
    const run runs[] = {
        {"pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, true, {}},
        {"pause, then a", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x1E, 0x9E}, false, {}},
        {"pause, a, b", {0xE1, 0x1D, 0x45, 0x1E, 0x9E, 0x30, 0xB0}, false, {'b'}},
        {"pause, grey left, b",
         {0xE1, 0x1D, 0x45, 0xE0, 0x4B, 0xE0, 0xCB, 0x30, 0xB0},
         false,
         {'b'}},
        {"pause twice", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0xE1, 0x1D, 0x45}, false, {}},
        {"a release does not end it", {0xE1, 0x1D, 0x45, 0x9E}, true, {}},
        {"caps lock ends it untoggled", {0xE1, 0x1D, 0x45, 0x3A, 0xBA, 0x1E, 0x9E}, false, {'a'}},
        {"E1 then a", {0xE1, 0x1E, 0x9E}, false, {'a'}},
    };
    for (const run& r : runs) {
        reset(0x1E);
        bytes(r.bytes);
        EXPECT_EQ(machinepaused(), r.paused) << r.what;
        EXPECT_EQ(bool(biosdataarea[0x18] & 0x08), r.paused) << r.what;
        EXPECT_EQ(drain(), r.keys) << r.what;
        if (machinepaused()) bytes({0x39, 0xB9}); // ends it for the next run
        EXPECT_EQ(biosdataarea[0x17] & 0x4F, 0) << r.what << ": a shift or lock stuck";
    }
}

// Paused, the machine stands still: a wait for the retrace does not return
// until the key that ends the pause, and the clock does not move meanwhile
// however far off that key is scripted; nothing of it reaches the buffer.
TEST_F(biosbuffer, apausedmachinekeepsitsclockuntilthekeythatendsit)
{
    uint32_t start = displaytick();
    machineinput("@1 press pause\n@400 press a\n@402 press b\n");
    waitretrace();
    EXPECT_FALSE(machinepaused());
    EXPECT_EQ(displaytick(), start + 1);
    EXPECT_FALSE(keywaiting());
    EXPECT_EQ(getch(), 'b');
    EXPECT_EQ(displaytick(), start + 402);
    waitretrace();
    // A pause that nothing will end stops the run instead of hanging it.
    machineinput("@1 press pause\n");
    EXPECT_EQ(runtoend([] {
                  waitretrace();
                  waitretrace();
              }).exitcode,
              3);
}

} // namespace
