// soundeffect: every code on every output, the voice driver's loading,
// its two fatal ends, closing at shutdown, and the music kept going.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "game/game.h"
#include "sound/fmdriver.h"
#include "sound/voice.h"
#include "soundtest.h"
#include "support/capture.h"

using namespace zuk;

namespace {

int rises(const std::vector<int16_t>& s, size_t from, size_t to)
{
    int n = 0;
    for (size_t i = from + 1; i < to && i < s.size(); i++)
        n += s[i - 1] < 0 && s[i] > 0;
    return n;
}

size_t ms(double t)
{
    return size_t(t * audiorate / 1000);
}

// A voice file of one second of a sine at `hz`, 8,000 samples a second.
std::vector<uint8_t> tonefile(double hz)
{
    std::vector<uint8_t> pcm(8000);
    for (size_t i = 0; i < pcm.size(); i++)
        pcm[i] = uint8_t(128 + 100 * std::sin(2 * M_PI * hz * double(i) / 8000));
    std::vector<uint8_t> f(26, 0);
    return cat({f, vocblock(1, cat({{uint8_t(256 - 125), 0}, pcm})), {0}});
}

struct SoundEffects : testing::Test {
    std::string dir = "/tmp/zuksound-fx-" + std::to_string(getpid());
    const double tones[4] = {200, 400, 800, 1600};

    void SetUp() override
    {
        ASSERT_EQ(std::system(("mkdir -p '" + dir + "/DRV'").c_str()), 0);
        std::ifstream src(std::string(ZUK_SOURCE_DIR) + "/assets/CT-VOICE.DRV", std::ios::binary);
        std::ofstream(dir + "/DRV/CT-VOICE.DRV", std::ios::binary) << src.rdbuf();
        setenv("SOUND", dir.c_str(), 1);
        for (int i = 0; i < 4; i++)
            voicebuffers[i] = farcopy(tonefile(tones[i]));
        soundoutput = 0;
        voicedriverloaded = 0;
        musicactive = 0;
    }
    void TearDown() override
    {
        soundeffect(6);
        voicedriverloaded = 0;
        for (auto& b : voicebuffers) {
            freevoice(b);
            b = nullptr;
        }
        soundoutput = 0;
        unsetenv("SOUND");
        ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
        audiostop();
    }
};

TEST_F(SoundEffects, SpeakerTonesByCode)
{
    audiocapturestart();
    const struct {
        int code;
        unsigned hz; // 0: the speaker is off
    } cases[] = {{1, 100}, {2, 150}, {3, 300}, {4, 700}, {8, 300}, {5, 0},
                 {6, 0},   {7, 0},   {0, 0},   {9, 0},   {-1, 0}};
    for (const auto& c : cases) {
        sound(1000); // something to turn off
        soundeffect(c.code);
        size_t start = audiocaptured().size();
        audioadvance(audiorate);
        double expect = c.hz ? 1193181.0 / (1193181 / c.hz) : 0;
        EXPECT_NEAR(rises(audiocaptured(), start, audiocaptured().size()), expect, 1.0) << c.code;
    }
    // With no sound chosen nothing changes, not even the speaker.
    soundoutput = -1;
    nosound();
    for (int code = -1; code <= 9; code++)
        soundeffect(code);
    EXPECT_EQ(voicedriver, nullptr); // code 5 did not load the driver
    size_t start = audiocaptured().size();
    audioadvance(1000);
    EXPECT_EQ(loudspan(audiocaptured(), start, audiocaptured().size()).last, start);
}

TEST_F(SoundEffects, TheDriverIsLoadedOnceAndClosedAtShutdown)
{
    SKIP_WITHOUT_FARSIZE();
    audiocapturestart();
    soundoutput = 1;
    soundeffect(5);
    ASSERT_EQ(voicedriverloaded, 1);
    uint8_t* image = voicedriver;
    // A second play: no second load (the file could be gone by now).
    std::remove((dir + "/DRV/CT-VOICE.DRV").c_str());
    soundeffect(5);
    EXPECT_EQ(voicedriver, image);

    // Two events at once: only the second is heard.
    size_t start = audiocaptured().size();
    soundeffect(1);
    soundeffect(3);
    delay(300);
    const auto& s = audiocaptured();
    double expl = powerat(s, start + ms(50), start + ms(250), tones[0]);
    double shot = powerat(s, start + ms(50), start + ms(250), tones[2]);
    EXPECT_LT(expl * 1000, shot);
    // Code 8 plays the first effect again; code 5 stops it.
    start = audiocaptured().size();
    soundeffect(8);
    delay(100);
    soundeffect(5);
    size_t stop = audiocaptured().size();
    delay(100);
    EXPECT_GT(powerat(audiocaptured(), start + ms(20), start + ms(90), tones[0]),
              100 * powerat(audiocaptured(), start + ms(20), start + ms(90), tones[2]));
    EXPECT_EQ(loudspan(audiocaptured(), start, audiocaptured().size()).last, stop);

    // The output changed to none since: shutdown still closes the driver.
    soundoutput = -1;
    soundeffect(6);
    EXPECT_EQ(voicedriver, nullptr);
}

TEST_F(SoundEffects, NoDriverFileEndsTheProgram)
{
    soundoutput = 1;
    unsetenv("SOUND"); // and none in the current directory
    processend end = runtoend([] { soundeffect(5); });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "\nError loading driver.\n");
}

TEST_F(SoundEffects, NoAudioOutputEndsTheProgram)
{
    soundoutput = 1;
    processend end = runtoend([] {
        audiostop(); // --no-audio: no sound card
        soundeffect(5);
    });
    EXPECT_EQ(end.exitcode, 1);
    EXPECT_EQ(end.output, "\nError initializing driver.\n");
}

TEST_F(SoundEffects, CodeSevenRestartsTheSongInTheNextFrame)
{
    SKIP_WITHOUT_FARSIZE();
    audiocapturestart();
    soundoutput = 1;
    // A song of 20 ticks at 100 a second.
    std::vector<uint8_t> f =
        cat({{'C', 'T', 'M', 'F'}, le16(0x0101), le16(0x28), le16(0x28), le16(120), le16(1)});
    f.resize(0x24, 0);
    f = cat({f, le16(0), le16(11932), {0x00, 0x90, 69, 127, 20, 0xFF, 0x2F, 0x00}});
    uint8_t* song = farcopy(f);
    uint8_t* saved = musicdata;
    musicdata = song;
    initfmdriver();
    musicactive = 1;
    startmusic(musicdata);
    // Each frame starts with code 7: a song that has ended plays again.
    int restarts = 0;
    for (int frame = 0; frame < 70; frame++) {
        bool ended = musicstatusbyte == 0;
        soundeffect(7);
        EXPECT_NE(musicstatusbyte, 0) << frame;
        restarts += ended;
        waitretrace();
    }
    EXPECT_GE(restarts, 4); // 200 ms a run, over one second
    musicactive = 0;
    resetfmdriver();
    closefmdriver();
    musicdata = saved;
    farfree(song);
}

} // namespace
