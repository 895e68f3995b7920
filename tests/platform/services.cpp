// The machine's services: video modes and the DAC, the display clock, the
// mouse driver, the far heap, the random numbers and the exit paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/pngfile.h"
#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "support/capture.h"

using namespace zuk;

namespace {

// Checks the machine by calling its services as a program would, then reading back what they left
// in video memory, the DAC, the registers, the clock or the far heap. That state belongs to the
// whole process and outlives a test, so each test first sets the mode, driver or budget it relies
// on, or notes a counter and compares differences. Scripted input is queued with machineinput and
// takes effect as waitretrace moves the clock. Calls that end the program run inside runtoend,
// which hands back the exit code and the output.
struct rgb {
    int index, r, g, b;
};

TEST(video, mode13hclearsthememoryandloadsthedefaultpalette)
{
    // Dirty the memory and register 100 first: a mode set that cleared or reloaded nothing could
    // otherwise pass on values that were already right.
    std::memset(vgamemory, 0x55, vgasize);
    uint8_t junk[3] = {1, 2, 3};
    dacwrite(100, 1, junk);
    setvideomode(0x13);
    EXPECT_EQ(videomode(), 0x13);
    for (size_t i = 0; i < vgasize; ++i)
        ASSERT_EQ(vgamemory[i], 0) << i;
    // Each row is a register, then red, green and blue in the DAC's six-bit range, 0..63.
    const rgb known[] = {
        {0, 0, 0, 0},     {1, 0, 0, 42},     {6, 42, 21, 0},    {7, 42, 42, 42},
        {8, 21, 21, 21},  {14, 63, 63, 21},  {15, 63, 63, 63},  {16, 0, 0, 0},
        {23, 24, 24, 24}, {31, 63, 63, 63},  {32, 0, 0, 63},    {36, 63, 0, 63},
        {40, 63, 0, 0},   {44, 63, 63, 0},   {48, 0, 63, 0},    {52, 0, 63, 63},
        {55, 0, 16, 63},  {56, 31, 31, 63},  {80, 45, 45, 63},  {100, 45, 63, 63},
        {104, 0, 0, 28},  {128, 14, 14, 28}, {152, 20, 20, 28}, {176, 0, 0, 16},
        {200, 8, 8, 16},  {224, 11, 11, 16}, {247, 11, 12, 16}, {248, 0, 0, 0},
        {255, 0, 0, 0},
    };
    uint8_t entry[3];
    for (const auto& k : known) {
        dacread(k.index, 1, entry);
        EXPECT_EQ(entry[0], k.r) << k.index;
        EXPECT_EQ(entry[1], k.g) << k.index;
        EXPECT_EQ(entry[2], k.b) << k.index;
    }
}

TEST(video, dacblocksstartattheirfirstregisterandkeepsixbits)
{
    setvideomode(0x13);
    // The last triple tells masking from clamping: 0xFF keeps its low six bits and gives 63, while
    // 64 gives 0, where a clamp would give 63.
    const uint8_t table[9] = {1, 2, 3, 4, 5, 6, 0xFF, 64, 63};
    dacwrite(10, 3, table);
    const uint8_t* dac = dacregisters();
    const uint8_t expected[9] = {1, 2, 3, 4, 5, 6, 63, 0, 63};
    // Three bytes to a register, so register 10 starts at byte 30. Bytes 27 and 40 lie in
    // registers 9 and 13, the neighbours on either side.
    EXPECT_EQ(std::memcmp(dac + 30, expected, 9), 0);
    EXPECT_EQ(dac[27], 21) << "register 9 untouched";
    EXPECT_EQ(dac[40], 21) << "register 13 untouched";
    // A block past register 255 stops there.
    uint8_t back[9] = {};
    // Only the first triple fits, in register 255. The read starts at 254, so back[3] is the red
    // of 255, and back[6] would be register 256 and keeps its initial 0.
    dacwrite(255, 3, table);
    dacread(254, 3, back);
    EXPECT_EQ(back[3], 1);
    EXPECT_EQ(back[6], 0) << "nothing read beyond register 255";
}

TEST(video, ashotisthevideomemorythroughthedac)
{
    setvideomode(0x13);
    vgamemory[0] = 4;
    vgamemory[319] = 200;
    vgamemory[199 * 320 + 5] = 15;
    const uint8_t custom[3] = {63, 32, 1};
    dacwrite(200, 1, custom);
    std::string path = testing::TempDir() + "zukshot-" + std::to_string(getpid()) + ".png";
    // The shot is only queued here; the file exists after the waitretrace that follows, so the
    // picture must be drawn and the DAC set before that wait.
    machineinput(("@0 shot " + path).c_str());
    waitretrace();
    pngimage image;
    std::string error;
    ASSERT_TRUE(readpngindexed(path, image, error)) << error;
    std::remove(path.c_str());
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    // Looks a pixel up through the PNG's own palette, so both the stored index and the widened
    // colour are checked. For example 32 becomes 128 | 2 = 130, and 1 becomes 4 | 0 = 4.
    auto colour = [&](int x, int y) {
        int i = image.pixels[size_t(y * 320 + x)];
        return std::to_string(image.palette[i * 3]) + "," +
               std::to_string(image.palette[i * 3 + 1]) + "," +
               std::to_string(image.palette[i * 3 + 2]);
    };
    EXPECT_EQ(colour(0, 0), "170,0,0");     // 42 widened
    EXPECT_EQ(colour(319, 0), "255,130,4"); // (c << 2) | (c >> 4)
    EXPECT_EQ(colour(5, 199), "255,255,255");
    EXPECT_EQ(colour(100, 100), "0,0,0");
}

TEST(clock, waitsanddelaysmovevirtualtime)
{
    uint32_t tick = displaytick();
    waitretrace();
    EXPECT_EQ(displaytick(), tick + 1);
    uint64_t t = machinemicros();
    // A second holds slightly more than 70 frames in this mode. Starting right after a retrace
    // keeps the leftover fraction from adding a 71st tick.
    delay(1000);
    EXPECT_EQ(machinemicros(), t + 1000000);
    EXPECT_EQ(displaytick(), tick + 1 + 70);
    t = machinemicros();
    kbhit();
    EXPECT_EQ(machinemicros(), t + 1000) << "an input poll costs a millisecond";
}

TEST(mouse, driverresetsnestsshowandhideandreportsa640widerange)
{
    registers r{};
    r.ax = 0;
    int33(r);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    EXPECT_FALSE(mousevisible()) << "hidden after a reset";
    // Starts from zeroed registers on each call, so a nonzero bx, cx or dx can only come from the
    // driver.
    auto call = [](uint16_t ax) {
        registers c{};
        c.ax = ax;
        int33(c);
        return c;
    };
    call(1);
    EXPECT_TRUE(mousevisible());
    // The second show must leave no credit, or the two hides and one show below would end with the
    // pointer visible.
    call(1);
    EXPECT_TRUE(mousevisible()) << "a show too many is not banked";
    call(2);
    call(2);
    call(1);
    EXPECT_FALSE(mousevisible()) << "two hides, one show";
    call(1);
    EXPECT_TRUE(mousevisible());

    // The driver's x is doubled, 319 giving 638, while y stays in picture rows. The @2 event must
    // not show after the first wait, which is one tick.
    machineinput("@0 mouse 319 199 1\n@2 mouse 0 7 2\n");
    waitretrace();
    registers m = call(3);
    EXPECT_EQ(m.cx, 638);
    EXPECT_EQ(m.dx, 199);
    EXPECT_EQ(m.bx, 1);
    waitretrace();
    m = call(3);
    EXPECT_EQ(m.cx, 0);
    EXPECT_EQ(m.dx, 7);
    EXPECT_EQ(m.bx, 2);

    // A click that went down and up between two reads is seen once.
    machineinput("@1 mouse 5 5 0\n@1 mouse 5 5 1\n@1 mouse 5 5 0\n");
    waitretrace();
    // The button is already up by now, but the press is held until a read reports it; the next
    // read gives the current state.
    EXPECT_EQ(call(3).bx, 1);
    EXPECT_EQ(call(3).bx, 0);
}

TEST(farheap, budgetsizelimitandanexactfreecount)
{
    uint32_t before = farcoreleft();
    setfarbudget(100000);
    uint32_t left = farcoreleft();
    EXPECT_EQ(left, 100000u);
    EXPECT_EQ(farmalloc(65533), nullptr) << "no buffer over 65,532 bytes";
    void* a = farmalloc(65532);
    ASSERT_NE(a, nullptr);
    std::memset(a, 1, 65532);
    EXPECT_EQ(farcoreleft(), left - 65532);
    // Blocks are charged their exact size, with no header or rounding: 100000 - 65532 - 3 leaves
    // 34465.
    void* b = farmalloc(3);
    EXPECT_EQ(farcoreleft(), left - 65535);
    EXPECT_EQ(farsize(a), 65532u);
    EXPECT_EQ(farsize(b), 3u);
    EXPECT_EQ(farsize(static_cast<uint8_t*>(a) + 1), 0u) << "only a block's start is known";
    // Any byte of a block tells how much of it is left from there.
    EXPECT_EQ(farbytesfrom(a), 65532u);
    EXPECT_EQ(farbytesfrom(static_cast<uint8_t*>(a) + 1), 65531u);
    EXPECT_EQ(farbytesfrom(static_cast<uint8_t*>(a) + 65531), 1u);
    EXPECT_EQ(farbytesfrom(static_cast<uint8_t*>(b) + 2), 1u);
    int local = 0;
    EXPECT_EQ(farbytesfrom(&local), 0u) << "not a far block";
    void* empty = farmalloc(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(farbytesfrom(empty), 0u) << "a block of no bytes holds nothing";
    farfree(empty);
    // Asks for 34466 bytes, well under the size limit, so only the budget can refuse it.
    EXPECT_EQ(farmalloc(farcoreleft() + 1), nullptr) << "over the budget";
    void* d = farmalloc(farcoreleft());
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(farcoreleft(), 0u);
    farfree(d);
    farfree(b);
    EXPECT_EQ(farsize(b), 0u) << "freed";
    EXPECT_EQ(farbytesfrom(b), 0u) << "freed";
    farfree(a);
    farfree(nullptr);
    EXPECT_EQ(farcoreleft(), left);
    // The high-water mark keeps the most that was allocated at once.
    EXPECT_GE(farhighwater(), 100000u);
    setfarbudget(64u << 20);
    uint32_t peak = farhighwater();
    std::vector<void*> blocks;
    // Allocates until more is in use than the old mark, so the mark must move and equal the
    // present use exactly. From a mark of 100000 that takes two blocks, 120000 bytes.
    while ((64u << 20) - farcoreleft() <= peak)
        blocks.push_back(farmalloc(60000));
    uint32_t most = (64u << 20) - farcoreleft();
    EXPECT_EQ(farhighwater(), most);
    for (void* p : blocks)
        farfree(p);
    void* f = farmalloc(5);
    EXPECT_EQ(farhighwater(), most) << "freed memory does not lower it";
    farfree(f);
    EXPECT_GE(farcoreleft(), before);
}

TEST(runtime, randomnumbersfollowtheruntimelibrarysgenerator)
{
    // Seeding restarts the sequence, so these values must come in exactly this order.
    pcsrand(1);
    const int first[] = {346, 130, 10982, 1090, 11656, 7117, 17595, 6415};
    for (int expected : first)
        EXPECT_EQ(pcrand(), expected);
    pcsrand(12345);
    for (int i = 0; i < 10000; ++i) {
        int r = pcrand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

void first()
{
    std::printf("first registered\n");
}
void second()
{
    std::printf("second registered\n");
}

TEST(runtime, exitpaths)
{
    // Handlers run in reverse order of registration, after the program's own output.
    processend end = runtoend([] {
        pcatexit(first);
        pcatexit(second);
        std::printf("ending\n");
        pcexit(7);
    });
    EXPECT_EQ(end.exitcode, 7);
    EXPECT_EQ(end.output, "ending\nsecond registered\nfirst registered\n");

    end = runtoend([] {
        setvideomode(0x13);
        fatal("Read Failed (%s).\n", "lib2buf");
    });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "Read Failed (lib2buf).\n");

    end = runtoend([] {
        setvideomode(0x13);
        // The handler runs after the message is printed and reports the mode in hex, which shows
        // that the exit had not left mode 13h by then.
        pcatexit([] { std::printf("mode %X\n", unsigned(videomode())); });
        fatalgraphics("Read Failed.\n");
    });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "Read Failed.\nmode 13\n") << "still in the graphics mode";

    end = runtoend([] {
        setvideomode(0x13);
        setfarbudget(100000);
        void* p = farmalloc(30000);
        (void)p;
        // The size is above 2147483647, so it prints correctly only as an unsigned number. The
        // memory left is 100000 - 30000 = 70000.
        outofmemory("Out of memory while allocating for a map!\n", 4000000000u);
    });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "Out of memory while allocating for a map!\n"
                          "Memory required: 4000000000\n"
                          "Memory left: 70000\n");
}

} // namespace
