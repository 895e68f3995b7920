// The mixer in machine time: the speaker's tone and timing, the voice
// channel's start and stop, the FM timer's rate.
#include <gtest/gtest.h>

#include "soundtest.h"

namespace {

constexpr double frame = double(audiorate) / 70; // samples a display tick

// Counts one rise per cycle, from strictly below zero to strictly above it, so a crossing that
// lands on an exact zero is missed. Nothing checks `to` against the size, so callers must keep it
// within the vector.
int rises(const std::vector<int16_t>& s, size_t from, size_t to)
{
    int n = 0;
    for (size_t i = from + 1; i < to; i++)
        n += s[i - 1] < 0 && s[i] > 0;
    return n;
}

TEST(Speaker, OneFrameToneLastsOneFrameAtItsPitch)
{
    audiocapturestart();
    // Start on a frame boundary; otherwise the tone would last only the rest of the current frame
    // and not a whole one.
    waitretrace();
    size_t start = audiocaptured().size();
    sound(300);
    waitretrace();
    nosound();
    // Taken before the two further waits, so the capture holds silence after this point and the
    // last loud sample can be compared with it.
    size_t stop = audiocaptured().size();
    waitretrace();
    waitretrace();
    const auto& s = audiocaptured();
    span loud = loudspan(s, 0, s.size());
    EXPECT_EQ(loud.first, start);
    EXPECT_EQ(loud.last, stop);
    EXPECT_NEAR(double(stop - start), frame, 1.0);
    // 1,193,181 / 3,977 = 300.02 Hz: count the cycles by their rising edges.
    EXPECT_NEAR(rises(s, start, stop), 300.02 * double(stop - start) / audiorate, 1.0);
    audiostop();
}

TEST(Speaker, PitchFollowsTheTimerDivisor)
{
    audiocapturestart();
    for (unsigned f : {100u, 150u, 700u, 5000u}) {
        size_t start = audiocaptured().size();
        sound(f);
        audioadvance(audiorate / 2);
        nosound();
        // The integer division is deliberate, as the timer takes a whole divisor: 5,000 Hz gives
        // 238, which sounds at 5,013.4 Hz. Over half a second that is about 2,507 cycles against
        // 2,500, which the tolerance of 1 tells apart.
        double expect = 1193181.0 / (1193181 / f);
        EXPECT_NEAR(rises(audiocaptured(), start, audiocaptured().size()), expect / 2, 1.0) << f;
    }
    audiostop();
}

TEST(Speaker, NothingWithoutTheMixer)
{
    // --no-audio and no capture: the calls do nothing.
    sound(300);
    nosound();
    // Holds only while no capture is running, which is why the other tests end with audiostop().
    EXPECT_FALSE(soundcardpresent());
    EXPECT_TRUE(audiocaptured().empty());
}

TEST(VoiceChannel, StopCutsOffAtOnce)
{
    audiocapturestart();
    voiceclip clip;
    // One second of samples, far more than the 100 ms played, so it is the stop that brings
    // silence and not the clip's end.
    for (int i = 0; i < audiorate; i++)
        clip.samples.push_back(int16_t(20000 * std::sin(i * 0.05)));
    size_t start = audiocaptured().size();
    voicechannelplay(clip);
    EXPECT_TRUE(voicechannelbusy());
    delay(100);
    voicechannelstop();
    size_t stop = audiocaptured().size();
    delay(100);
    const auto& s = audiocaptured();
    span loud = loudspan(s, 0, s.size());
    EXPECT_LE(loud.first, start + 40);
    EXPECT_EQ(loud.last, stop); // not a sample after the stop
    EXPECT_NEAR(double(stop - start), audiorate / 10.0, 1.0);
    EXPECT_FALSE(voicechannelbusy());
    audiostop();
}

TEST(VoiceChannel, NewClipCutsOffTheOldAndEndlessLoopsRepeat)
{
    audiocapturestart();
    voiceclip a;
    // The two clips are constant levels of opposite sign, so the sign of an output sample tells
    // which clip it came from.
    a.samples.assign(1000, 10000);
    voiceclip b;
    b.samples.assign(100, -10000);
    // b has only 100 samples and 400 are asked for below, so the rest must come from its loop.
    b.loopstart = 50;
    voicechannelplay(a);
    audioadvance(10);
    voicechannelplay(b);
    audioadvance(400);
    const auto& s = audiocaptured();
    ASSERT_EQ(s.size(), 410u);
    EXPECT_GT(s[9], 1000);
    for (size_t i = 10; i < 410; i++)
        ASSERT_LT(s[i], -1000) << i; // b and its loop, never a again
    EXPECT_TRUE(voicechannelbusy());
    audiostop();
}

int ticks;
void counttick()
{
    ticks++;
}

TEST(FmTimer, TicksAtTheDivisorsRate)
{
    audiocapturestart();
    // 11,520 / 1,193,180 s: 103.58 ticks a second, on the mixer's clock.
    ticks = 0;
    opltimer(counttick, 11520);
    audioadvance(audiorate * 10);
    EXPECT_NEAR(ticks, 1035.75, 1.0);
    ticks = 0;
    opltimer(counttick, 0); // 65,536: the PC's 18.2 Hz
    audioadvance(audiorate * 10);
    EXPECT_NEAR(ticks, 182.07, 1.0);
    opltimer(nullptr, 0);
    // Cleared after the timer is removed, so that a single later tick would show.
    ticks = 0;
    audioadvance(audiorate);
    EXPECT_EQ(ticks, 0);
    audiostop();
}

TEST(Mixer, RendersTheSameOnEveryRun)
{
    std::vector<int16_t> runs[2];
    for (auto& run : runs) {
        audiocapturestart();
        // The write to 0xB0 carries the key-on bit (0x20) and comes last, once the operators and
        // pitch are set. No key-off follows.
        for (auto [reg, value] : {std::pair{0x20, 0x21},
                                  {0x23, 0x21},
                                  {0x40, 0x10},
                                  {0x43, 0x00},
                                  {0x60, 0xF0},
                                  {0x63, 0xF0},
                                  {0xA0, 0x44},
                                  {0xB0, 0x32}})
            oplwrite(reg, value);
        sound(440);
        audioadvance(5000);
        nosound();
        audioadvance(5000);
        run = audiocaptured();
        audiostop();
    }
    EXPECT_EQ(runs[0], runs[1]);
    // loudspan() returns `from` when nothing is loud, so anything above 5,000 proves sound after
    // the speaker stopped.
    EXPECT_GT(loudspan(runs[0], 5000, 10000).last, 5000u); // the FM note sounds on
}

} // namespace
