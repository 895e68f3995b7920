// The FM driver and its sequencer, rendered headless: note times, pitch,
// programs, transposition, the status byte, reset and restart.
#include <gtest/gtest.h>

#include <tuple>

#include "sound/fmdriver.h"
#include "soundtest.h"

using namespace zuk;

namespace {

// A pure sine on the carrier (the modulator silent), sustained while held,
// released at once.
const std::vector<uint8_t> sine = {0x01, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x0F, 0x0F,
                                   0,    0,    0x00, 0,    0,    0,    0,    0};
// The same an octave up (carrier multiplier 2).
const std::vector<uint8_t> octave = {0x01, 0x22, 0x3F, 0x00, 0xF0, 0xF0, 0x0F, 0x0F,
                                     0,    0,    0x00, 0,    0,    0,    0,    0};

// A Creative Music File: header, the two instruments, the music block.
// The driver's clock is ticks * tempo (words 0Ch and 26h).
std::vector<uint8_t> cmf(const std::vector<uint8_t>& music, unsigned ticks = 1,
                         unsigned tempo = 11932)
{
    std::vector<uint8_t> f = cat({{'C', 'T', 'M', 'F'},
                                  le16(0x0101),
                                  le16(0x28),
                                  le16(0x28 + 32),
                                  le16(120),
                                  le16(ticks),
                                  le16(0),
                                  le16(0),
                                  le16(0)});
    f.resize(0x24, 0);
    return cat({f, le16(2), le16(tempo), sine, octave, music});
}

// A delta time.
std::vector<uint8_t> dt(unsigned v)
{
    std::vector<uint8_t> out{uint8_t(v & 0x7F)};
    while (v >>= 7)
        out.insert(out.begin(), uint8_t(0x80 | (v & 0x7F)));
    return out;
}

const std::vector<uint8_t> endoftrack = {0xFF, 0x2F, 0x00};

size_t ms(double t)
{
    return size_t(t * audiorate / 1000);
}

// 100 ticks a second (11,932 / 1,193,180 s a tick).
constexpr double tickms = 11932.0 / 1193180 * 1000;

double cents(double f, double ref)
{
    return 1200 * std::log2(f / ref);
}

struct Fm : testing::Test {
    uint8_t* file = nullptr;
    void SetUp() override
    {
        SKIP_WITHOUT_FARSIZE();
        audiocapturestart();
        initfmdriver();
        ASSERT_TRUE(fmdriverinstalled());
    }
    void TearDown() override
    {
        if (!farsizeknown()) return;
        resetfmdriver();
        closefmdriver();
        EXPECT_FALSE(fmdriverinstalled());
        if (file) farfree(file);
        audiostop();
    }
    size_t play(const std::vector<uint8_t>& bytes)
    {
        if (file) farfree(file);
        file = farcopy(bytes);
        size_t at = audiocaptured().size();
        startmusic(file);
        return at;
    }
};

TEST_F(Fm, NotesSoundAtTheirTimesAndInTune)
{
    // A4 at tick 10 for 50 ticks (note off), C5 at tick 100 for 50 (off by
    // velocity 0 in running status), the end at tick 200.
    size_t t0 = play(cmf(cat({dt(0),
                              {0xC0, 0},
                              dt(10),
                              {0x90, 69, 127},
                              dt(50),
                              {0x80, 69, 0},
                              dt(40),
                              {0x90, 72, 100},
                              dt(50),
                              {72, 0},
                              dt(50),
                              endoftrack})));
    delay(2200);
    const auto& s = audiocaptured();
    double tick = tickms * audiorate / 1000;
    span a = loudspan(s, t0, t0 + ms(900), 300);
    EXPECT_NEAR(double(a.first - t0), 10 * tick, tick);
    EXPECT_NEAR(double(a.last - t0), 60 * tick, tick);
    span c = loudspan(s, t0 + ms(900), s.size(), 300);
    EXPECT_NEAR(double(c.first - t0), 100 * tick, tick);
    EXPECT_NEAR(double(c.last - t0), 150 * tick, tick);

    double a4 = frequencynear(s, t0 + ms(200), t0 + ms(500), 440, 10);
    EXPECT_NEAR(cents(a4, 440), 0, 3) << a4;
    double c5 = frequencynear(s, t0 + ms(1100), t0 + ms(1400), 523.2511, 10);
    EXPECT_NEAR(cents(c5, 523.2511), 0, 3) << c5;
}

TEST_F(Fm, ProgramsTranspositionAndTheClockValue)
{
    const double semitone = std::pow(2.0, 1 / 12.0);
    struct testcase {
        const char* name;
        std::vector<uint8_t> events;
        double hz;
    } cases[] = {
        {"program 1 from the table", {0xC0, 1, 0x00, 0x90, 69, 127}, 880},
        {"program past the table: the default", {0xC3, 40, 0x00, 0x93, 69, 127}, 440},
        {"transpose up half a semitone",
         {0xB0, 0x68, 64, 0x00, 0x90, 69, 127},
         440 * std::sqrt(semitone)},
        {"transpose down",
         {0xB0, 0x69, 127, 0x00, 0x90, 69, 127},
         440 / std::pow(semitone, 127 / 128.0)},
    };
    for (const auto& c : cases) {
        size_t t0 = play(cmf(cat({dt(0), c.events, dt(100), endoftrack})));
        delay(400);
        double f = frequencynear(audiocaptured(), t0 + ms(100), t0 + ms(350), c.hz, 15);
        EXPECT_NEAR(cents(f, c.hz), 0, 3) << c.name << " " << f;
    }
    // Clock 96 * 120 = 11,520; 1,000 * 1,000 keeps its low 16 bits (16,960),
    // and so does a product past the range of int (54,000 * 65,535).
    for (auto [ticks, tempo, divisor] :
         {std::tuple{96u, 120u, 11520.0}, std::tuple{1000u, 1000u, 16960.0},
          std::tuple{54000u, 65535u, 11536.0}}) {
        size_t t0 = play(cmf(cat({dt(50), {0x90, 69, 127}, dt(10), endoftrack}), ticks, tempo));
        delay(1500);
        // (After the release of the note before.)
        span a = loudspan(audiocaptured(), t0 + ms(30), audiocaptured().size(), 300);
        double tick = divisor / 1193180 * audiorate;
        EXPECT_NEAR(double(a.first - t0), 50 * tick, tick) << divisor;
    }
}

TEST_F(Fm, StatusByteAndMarkers)
{
    EXPECT_EQ(musicstatus(), 0);
    play(cmf(cat({dt(0),
                  {0x90, 69, 127},
                  dt(20),
                  {0xB0, 0x66, 5},
                  dt(20),
                  {0xB0, 0x66, 0},
                  dt(20),
                  endoftrack})));
    EXPECT_EQ(musicstatusbyte, 0xFF);
    delay(100);
    EXPECT_EQ(musicstatus(), 0xFF);
    delay(200);
    // The marker wrote 5; reading it sets the byte back to FFh.
    EXPECT_EQ(musicstatus(), 5);
    EXPECT_EQ(musicstatusbyte, 0xFF);
    delay(150);
    // A marker of 0 is not "stopped": the song still plays.
    EXPECT_EQ(musicstatus(), 0xFF);
    delay(250);
    EXPECT_EQ(musicstatus(), 0);
    EXPECT_EQ(musicstatusbyte, 0);
    // The note was never released: the end silences it.
    size_t at = audiocaptured().size();
    delay(100);
    EXPECT_EQ(loudspan(audiocaptured(), at + ms(30), audiocaptured().size(), 300).last,
              at + ms(30));
}

TEST_F(Fm, ResetStopsWithinATickAndStartRestarts)
{
    std::vector<uint8_t> song = cmf(cat({dt(10), {0x90, 69, 127}, dt(200), endoftrack}));
    play(song);
    delay(500);
    // Restarting while it plays: from the beginning (silent for 10 ticks).
    size_t t1 = play(song);
    delay(500);
    span a = loudspan(audiocaptured(), t1 + ms(30), audiocaptured().size(), 300);
    double tick = tickms * audiorate / 1000;
    EXPECT_NEAR(double(a.first - t1), 10 * tick, tick);
    EXPECT_NE(musicstatus(), 0);
    size_t r = audiocaptured().size();
    resetfmdriver();
    EXPECT_EQ(musicstatus(), 0);
    delay(300);
    span after = loudspan(audiocaptured(), r, audiocaptured().size(), 300);
    EXPECT_LE(double(after.last), double(r) + tick);
}

TEST_F(Fm, DamagedSongsEndQuietly)
{
    const std::vector<uint8_t> songs[] = {
        {},                                   // nothing at all
        {0x00, 0x90, 69},                     // cut inside an event
        {0x00, 0x45, 0x10},                   // data before any status
        {0x00, 0xF0, 0x83, 0xFF, 0x7F, 0x01}, // system-exclusive longer than the file
        {0x05, 0x90, 69, 127, 0x81},          // cut inside a delta time
    };
    for (const auto& m : songs) {
        play(cmf(m));
        delay(200);
        EXPECT_EQ(musicstatus(), 0);
    }
    // System-exclusive and other meta events are skipped; the song goes on.
    size_t t0 = play(cmf(cat({dt(0),
                              {0xF0, 3, 1, 2, 0xF7},
                              dt(0),
                              {0xFF, 0x01, 2, 'h', 'i'},
                              dt(10),
                              {0x90, 69, 127},
                              dt(20),
                              endoftrack})));
    delay(400);
    span a = loudspan(audiocaptured(), t0, audiocaptured().size(), 300);
    double tick = tickms * audiorate / 1000;
    EXPECT_NEAR(double(a.first - t0), 10 * tick, tick);
    // A file too short for its header starts nothing.
    play({'C', 'T', 'M', 'F'});
    delay(50);
    EXPECT_EQ(musicstatus(), 0);
}

TEST_F(Fm, VoicesAndRhythmMode)
{
    // Ten notes held at once on nine channels: the first gives way.
    const int notes[] = {45, 50, 55, 60, 64, 67, 71, 74, 77, 81};
    std::vector<uint8_t> ev = {0x00, 0x90, uint8_t(notes[0]), 127};
    for (int i = 1; i < 10; i++)
        ev.insert(ev.end(), {0x00, uint8_t(notes[i]), 127});
    size_t t0 = play(cmf(cat({ev, dt(100), endoftrack})));
    delay(600);
    auto hz = [](int note) { return 440 * std::pow(2.0, (note - 69) / 12.0); };
    const auto& s = audiocaptured();
    double first = powerat(s, t0 + ms(100), t0 + ms(400), hz(notes[0]));
    double second = powerat(s, t0 + ms(100), t0 + ms(400), hz(notes[1]));
    double tenth = powerat(s, t0 + ms(100), t0 + ms(400), hz(notes[9]));
    EXPECT_LT(first * 100, second);
    EXPECT_LT(first * 100, tenth);

    // Rhythm mode: six melodic voices, so the seventh note takes the first's;
    // a bass drum on MIDI channel 11 is heard.
    std::vector<uint8_t> rh = {0x00, 0xB0, 0x67, 1, 0x00, 0x90, uint8_t(notes[0]), 127};
    for (int i = 1; i < 7; i++)
        rh.insert(rh.end(), {0x00, uint8_t(notes[i]), 127});
    t0 = play(cmf(cat({rh, dt(100), endoftrack})));
    delay(600);
    first = powerat(audiocaptured(), t0 + ms(100), t0 + ms(400), hz(notes[0]));
    second = powerat(audiocaptured(), t0 + ms(100), t0 + ms(400), hz(notes[1]));
    EXPECT_LT(first * 100, second);
    t0 = play(cmf(cat(
        {dt(0), {0xB0, 0x67, 1}, dt(0), {0xCB, 0}, dt(0), {0x9B, 36, 127}, dt(50), endoftrack})));
    delay(300);
    EXPECT_GT(loudspan(audiocaptured(), t0, audiocaptured().size(), 300).last, t0);
}

// A song starts from the chip's power-on state, however long the card ran
// before it (the chip is emulated only while it has something to play),
// and its last notes ring out after the driver is removed.
TEST(FmChip, ASongSoundsTheSameWhateverRanBeforeIt)
{
    SKIP_WITHOUT_FARSIZE();
    std::vector<uint8_t> bytes =
        cmf(cat({dt(0), {0xC0, 0}, dt(5), {0x90, 69, 127}, dt(200), endoftrack}));
    // Vibrato and tremolo, a slow attack and a slow release: the chip's own
    // clocks show in every sample.
    bytes[0x28 + 1] = 0xE1;
    bytes[0x28 + 5] = 0x86;
    bytes[0x28 + 7] = 0x06;
    uint8_t* file = farcopy(bytes);
    audiocapturestart();
    std::vector<int16_t> heard[3];
    for (int run = 0; run < 3; run++) {
        delay(run == 1 ? 777 : 100);
        initfmdriver();
        size_t at = audiocaptured().size();
        startmusic(file);
        delay(600);
        resetfmdriver();
        closefmdriver();
        size_t end = audiocaptured().size();
        delay(2500);
        const auto& s = audiocaptured();
        heard[run].assign(s.begin() + long(at), s.begin() + long(end));
        EXPECT_GT(loudspan(s, end, s.size(), 100).last, end + ms(50)) << "run " << run;
    }
    EXPECT_GT(loudspan(heard[0], 0, heard[0].size(), 1000).last, ms(500));
    EXPECT_TRUE(heard[0] == heard[1]);
    EXPECT_TRUE(heard[0] == heard[2]);
    farfree(file);
    audiostop();
}

TEST(FmDriver, FunctionAnswersAndInstallation)
{
    EXPECT_EQ(fmdriver(3), 0xFFFF);
    EXPECT_EQ(fmdriver(0x7F), 0xFFFF);
    // No sound card (--no-audio): no chip answers, nothing is taken over.
    EXPECT_EQ(fmdriver(-3, 0x220), 0);
    EXPECT_EQ(fmdriver(-1), 0);
    EXPECT_FALSE(fmdriverinstalled());
    audiocapturestart();
    interrupthandler keyboard = getvect(9);
    EXPECT_EQ(fmdriver(-1), 1);
    EXPECT_NE(getvect(9), keyboard);
    // The status address is swapped and handed back.
    volatile uint8_t mine = 0;
    volatile uint8_t* previous = nullptr;
    fmdriver(1, 0, 0, const_cast<uint8_t*>(&mine), &previous);
    volatile uint8_t* back = nullptr;
    fmdriver(1, 0, 0, const_cast<uint8_t*>(previous), &back);
    EXPECT_EQ(back, &mine);
    fmdriver(-2);
    EXPECT_EQ(getvect(9), keyboard);
    EXPECT_FALSE(fmdriverinstalled());
    audiostop();
}

} // namespace

// The player's shares of the mix (audio.music, audio.effects in the
// window): the music scales with the first alone, the speaker with the
// second; 0 is silence.
TEST_F(Fm, TheMusicAndTheEffectsHaveSharesOfTheirOwn)
{
    struct back {
        ~back() { audiogains(100, 100); }
    } restore;
    const std::vector<uint8_t> note =
        cmf(cat({dt(0), {0xC0, 0}, dt(5), {0x90, 69, 127}, dt(60), {0x80, 69, 0}, endoftrack}));
    auto peak = [](size_t from) {
        delay(500);
        const auto& s = audiocaptured();
        int p = 0;
        for (size_t i = from; i < s.size(); i++)
            p = std::max(p, std::abs(int(s[i])));
        return p;
    };
    auto song = [&](int musicshare, int effectsshare) {
        audiogains(musicshare, effectsshare);
        size_t at = play(note);
        int p = peak(at);
        resetfmdriver();
        return p;
    };
    auto beep = [&](int musicshare, int effectsshare) {
        audiogains(musicshare, effectsshare);
        size_t at = audiocaptured().size();
        sound(440);
        int p = peak(at);
        nosound();
        return p;
    };
    const int full = song(100, 100), half = song(50, 100);
    ASSERT_GT(full, 1000);
    EXPECT_NEAR(half, full / 2, full / 20);
    EXPECT_EQ(song(0, 100), 0);
    EXPECT_NEAR(song(100, 0), full, full / 20); // the chip goes on from where it was
    // The music's share 0 for the speaker: the chip may still ring out.
    const int loud = beep(0, 100);
    ASSERT_GT(loud, 1000);
    EXPECT_NEAR(beep(0, 50), loud / 2, loud / 20);
    EXPECT_EQ(beep(0, 0), 0);
}
