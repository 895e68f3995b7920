// The player on the headless machine: keys, the palette rule, what reaches
// the screen, and the fatal ends.
#include <cstring>

#include "anim/fli.h"
#include "fixtures.h"
#include "formats/flidecode.h"
#include "formats/pngfile.h"
#include "gfx/gfx.h"
#include "platform/machine.h"
#include "support/capture.h"

using namespace zuk;

namespace {

class player : public testing::Test {
  protected:
    scratchdir scratch;
    block buffer = nullptr;

    void SetUp() override
    {
        vgamode();
        buffer = newblock(0, 0, 319, 199);
        fliframebuffer = buffer;
        flidelay = 0;
        flilastkey = 0;
        flipalettereload = 1;
        setclip(0, 0, 319, 199);
    }
    void TearDown() override
    {
        while (kbhit())
            getch();
        fliframebuffer = nullptr;
        freeblock(buffer);
        setclip(0, 0, 319, 199);
    }
    // `n` frames of one line-compressed chunk each, frame i filling line i.
    std::string lines(int n, const char* name = "lines.fli")
    {
        std::vector<bytes> frames;
        for (int i = 0; i < n; ++i)
            frames.push_back(frame({chunk(flilc, lcfill(i, 1, uint8_t(i + 1)))}));
        return scratch.write(name, flifile(frames));
    }
    // How many lines from the top of the screen a "lines" play has drawn.
    static int linesdrawn()
    {
        int n = 0;
        while (n < 200 && vgamemory[320 * n] == n + 1)
            ++n;
        return n;
    }
};

TEST_F(player, SpeedKeys)
{
    std::string path = lines(20);
    machineinput("@1 press plus\n@3 press plus\n@5 press plus\n");
    playfli(path.c_str());
    EXPECT_EQ(flidelay, 30);
    EXPECT_EQ(flilastkey, '+');
    // "-" at 0 stays 0.
    flidelay = 10;
    machineinput("@1 press minus\n@3 press minus\n");
    playfli(path.c_str());
    EXPECT_EQ(flidelay, 0);
    EXPECT_EQ(flilastkey, '-');
    EXPECT_EQ(linesdrawn(), 20);
}

TEST_F(player, DelayIsWaitedAfterEveryChunk)
{
    // Three frames of two chunks: six waits of 50 ms, about 21 ticks, plus a
    // tick for each chunk that reaches the screen.
    std::vector<bytes> frames(
        3, frame({chunk(flilc, lcfill(0, 1, 1)), chunk(flicolor, colourbody({{0, 1, 1}}))}));
    std::string path = scratch.write("slow.fli", flifile(frames, 5));
    startfli(path.c_str());
    EXPECT_EQ(flidelay, 50);
    uint32_t start = displaytick();
    playfli(path.c_str());
    uint32_t ticks = displaytick() - start;
    EXPECT_GE(ticks, 21u + 3u);
    EXPECT_LE(ticks, 21u + 3u + 3u);
}

TEST_F(player, EscReturnsAtOnceAndTheNextPlayStartsOver)
{
    std::string path = lines(100);
    machineinput("@5 press esc\n");
    playfli(path.c_str());
    EXPECT_EQ(flilastkey, 27);
    int drawn = linesdrawn();
    EXPECT_GE(drawn, 4);
    EXPECT_LE(drawn, 8);
    EXPECT_EQ(fliframe, drawn);
    // Esc in the middle of a frame: the frame's later chunks are not played.
    std::vector<bytes> two(
        30, frame({chunk(flilc, lcfill(150, 1, 1)), chunk(flilc, lcfill(151, 1, 2))}));
    std::string pairs = scratch.write("pairs.fli", flifile(two));
    std::memset(vgamemory, 0, vgasize);
    std::memset(buffer + 4, 0, vgasize);
    machineinput("@0 press esc\n");
    playfli(pairs.c_str());
    EXPECT_EQ(fliframe, 1);
    EXPECT_EQ(vgamemory[320 * 150], 1);
    EXPECT_EQ(vgamemory[320 * 151], 0);
    // The next play starts again from frame 1 and plays to the end.
    std::memset(vgamemory, 0, vgasize);
    playfli(path.c_str());
    EXPECT_EQ(fliframe, 100);
    EXPECT_EQ(linesdrawn(), 100);
}

TEST_F(player, PStopsAfterEveryChunkAndStepsOne)
{
    std::string path = lines(40);
    std::string early = scratch.file("early.png"), stepped = scratch.file("stepped.png");
    // "p" at tick 3, a shot while it waits, a second "p" at tick 100 (one
    // chunk more), a shot, then "x" at tick 200 resumes normal play.
    machineinput(("@3 press p\n@60 shot " + early + "\n@100 press p\n@150 shot " + stepped +
                  "\n@200 press x\n")
                     .c_str());
    uint32_t start = displaytick();
    playfli(path.c_str());
    EXPECT_GE(displaytick() - start, 200u);
    EXPECT_EQ(flilastkey, 'x');
    EXPECT_EQ(linesdrawn(), 40);
    pngimage a, b;
    std::string error;
    ASSERT_TRUE(readpngindexed(early, a, error)) << error;
    ASSERT_TRUE(readpngindexed(stepped, b, error)) << error;
    auto drawn = [](const pngimage& img) {
        int n = 0;
        while (n < 200 && img.pixels[320 * n] == n + 1)
            ++n;
        return n;
    };
    EXPECT_GE(drawn(a), 2);
    EXPECT_LE(drawn(a), 6);
    EXPECT_EQ(drawn(b), drawn(a) + 1);
}

TEST_F(player, LineCompressedChunkTouchesOnlyItsBandInsideTheClipWindow)
{
    std::string path =
        scratch.write("band.fli", flifile({frame({chunk(flilc, lcfill(10, 10, 7))})}));
    setclip(26, 5, 295, 132);
    startfli(path.c_str());
    std::memset(vgamemory, 0xEE, vgasize);
    playfli(path.c_str());
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            bool band = y >= 10 && y <= 19 && x >= 26 && x <= 295;
            ASSERT_EQ(vgamemory[320 * y + x], band ? 7 : 0xEE) << x << "," << y;
        }
    // The frame buffer holds the whole band.
    EXPECT_EQ(buffer[4 + 320 * 10], 7);
    EXPECT_EQ(buffer[4 + 320 * 9], 0);
}

TEST_F(player, StartClearsTheFrameAndItsScreenArea)
{
    std::string path = scratch.write("speed.fli", flifile({}, 7));
    std::memset(vgamemory, 0xEE, vgasize);
    std::memset(buffer + 4, 0x55, vgasize);
    setclip(26, 23, 295, 132);
    startfli(path.c_str());
    EXPECT_EQ(flidelay, 70);
    EXPECT_TRUE(std::all_of(buffer + 4, buffer + 4 + vgasize, [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(vgamemory[320 * 23 + 26], 0);
    EXPECT_EQ(vgamemory[320 * 132 + 295], 0);
    EXPECT_EQ(vgamemory[320 * 22 + 26], 0xEE);
    EXPECT_EQ(vgamemory[320 * 23 + 25], 0xEE);
}

TEST_F(player, FrameOnesColoursAcrossTwoPlays)
{
    auto entry5 = [] { return dacregisters()[15]; };
    bytes first = chunk(flicolor, colourbody({{5, 1, 40}}));
    bytes later = chunk(flicolor, colourbody({{6, 1, 20}}));
    struct {
        const char* name;
        std::vector<bytes> frames;
        uint8_t secondplay;
    } cases[] = {
        // No later frame sets colours: the second play leaves frame 1's out.
        {"once.fli", {frame({first}), frame({chunk(flilc, lcfill(0, 1, 1))})}, 11},
        // A later frame set colours: frame 1's come back on the next play.
        {"again.fli", {frame({first}), frame({later})}, 40},
    };
    for (const auto& c : cases) {
        flipalettereload = 1;
        std::string path = scratch.write(c.name, flifile(c.frames));
        const uint8_t grey[3] = {11, 11, 11};
        dacwrite(5, 1, grey);
        playfli(path.c_str());
        EXPECT_EQ(entry5(), 40) << c.name;
        dacwrite(5, 1, grey);
        playfli(path.c_str());
        EXPECT_EQ(entry5(), c.secondplay) << c.name;
    }
}

TEST_F(player, ColourCountZeroSetsAll256)
{
    std::string path =
        scratch.write("all.fli", flifile({frame({chunk(flicolor, colourbody({{0, 0, 3}}))})}));
    playfli(path.c_str());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(dacregisters()[3 * i + 2], (3 + i) & 63) << i;
}

TEST_F(player, PadByteAfterAnOddColourChunk)
{
    // A colour chunk of 7 bytes whose size does not count the pad byte,
    // then a byte-run chunk: the pad is skipped and the frame decodes.
    bytes colour = rawchunk(flicolor, colourbody({{9, 1, 30}}) + bytes{0});
    colour[0] = 13;
    std::string path = scratch.write(
        "pad.fli",
        flifile({frame({colour, chunk(flibrun, brunfill(4))}), frame({chunk(fliblack, {})})}));
    playfli(path.c_str());
    EXPECT_EQ(dacregisters()[27], 30);
    EXPECT_EQ(vgamemory[0], 0); // and the black frame after it
    EXPECT_EQ(buffer[4 + 63999], 0);
    std::string one =
        scratch.write("pad1.fli", flifile({frame({colour, chunk(flibrun, brunfill(4))})}));
    playfli(one.c_str());
    EXPECT_EQ(vgamemory[63999], 4);
}

TEST_F(player, UnknownChunksAndBadFramesPlayOn)
{
    // A chunk of another type is passed over by its size; a chunk larger
    // than the file ends the frame; the frame count says when to stop.
    bytes stamp = chunk(flicopy, bytes(64000, 9));
    std::string path = scratch.write(
        "odd.fli", flifile({frame({chunk(27, bytes(33, 1)), chunk(flilc, lcfill(3, 1, 6))})}));
    playfli(path.c_str());
    EXPECT_EQ(vgamemory[320 * 3], 6);
    EXPECT_EQ(vgamemory[320 * 4], 0);
    std::string big =
        scratch.write("big.fli", flifile({frame({rawchunk(flibrun, brunfill(5), 60000)})}));
    playfli(big.c_str());
    EXPECT_EQ(vgamemory[320 * 100], 5);
    // Frame count 0: nothing is played, whatever follows the header.
    std::memset(vgamemory, 0xEE, vgasize);
    std::string none = scratch.write("none.fli", flifile({frame({stamp})}, 0, 0) + bytes{1, 2, 3});
    playfli(none.c_str());
    EXPECT_EQ(vgamemory[0], 0xEE);
    EXPECT_EQ(fliframe, 0);
    // Negative counts are counts below 1, too.
    std::string negative = scratch.write("neg.fli", flifile({frame({stamp})}, 0, 0xFFFF));
    playfli(negative.c_str());
    EXPECT_EQ(vgamemory[0], 0xEE);
}

TEST_F(player, DecodingStraightIntoTheScreen)
{
    std::string path = scratch.write("screen.fli", flifile({frame({chunk(flibrun, brunfill(3))})}));
    fliframebuffer = vgamemory;
    setclip(0, 0, 10, 10);
    playfli(path.c_str());
    // The whole frame is decoded where it stands; the clip window does not
    // apply to what is already on the screen.
    EXPECT_EQ(vgamemory[63999], 3);
    // A frame buffer that is not a 320x200 block shows nothing.
    std::memset(vgamemory, 0xEE, vgasize);
    block small = newblock(0, 0, 9, 9);
    fliframebuffer = small;
    playfli(path.c_str());
    EXPECT_EQ(vgamemory[0], 0xEE);
    EXPECT_EQ(small[4], 0xEE);
    freeblock(small);
}

TEST_F(player, FatalEnds)
{
    std::string badfile = scratch.write("bad.fli", flifile({}, 0, 0, 0xAF12));
    std::string short_ = scratch.write("short.fli", bytes(20, 0));
    std::string badframe = scratch.write("frame.fli", flifile({frame({}, 0xF1FB)}));
    std::string truncated = scratch.write("cut.fli", flifile({frame({})}, 0, 2));
    std::string missing = scratch.file("missing.fli");
    struct {
        std::string path;
        bool start;
        const char* output;
    } cases[] = {
        {missing, false, "Could not open fli file"}, {missing, true, "Could not open fli file"},
        {badfile, false, "Invalid FLI file."},       {badfile, true, "Invalid FLI file."},
        {short_, false, "Invalid FLI file."},        {badframe, false, "Invalid frame header"},
        {truncated, false, "Invalid frame header"},
    };
    for (const auto& c : cases) {
        processend end = runtoend([&] {
            if (c.start)
                startfli(c.path.c_str());
            else
                playfli(c.path.c_str());
        });
        EXPECT_EQ(end.exitcode, 1) << c.path;
        EXPECT_EQ(end.output, c.output) << c.path;
    }
}

} // namespace
