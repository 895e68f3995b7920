// Songs between MIDI and CMF: the game's song makes the round trip with
// its notes at their ticks, a MIDI file zuktool wrote comes back byte for
// byte, tempo changes land at their times, a MIDI file made elsewhere plays
// in the game in time with a second renderer, and bad files are refused.
#include <cmath>

#include "../sound/soundtest.h"
#include "modkit.h"
#include "sound/fmdriver.h"
#include "tools/codec/codecs.h"

using namespace zuk;

namespace {

using musictest = modkittest;

// Runs zuktool's cmf commands on the game's song and on MIDI files put together byte by byte, then
// reads the results back and compares notes, times, instruments or error messages. The note lists
// leave velocity out, so two songs are equal when the same keys go on and off at the same ticks
// and channels. smf, delta and cat build the test files. For the comparison with timidity, onsets
// turns each recording into a list of start times and matched compares two lists, so the renderers
// must agree in time but not in sound.
struct note {
    uint32_t tick;
    int channel, key;
    bool on;
    bool operator==(const note&) const = default;
};

// Reads a CMF file and keeps its note events in file order; an unreadable file fails the test.
std::vector<note> notesof(const std::string& path)
{
    codec::cmfsong song;
    std::string error;
    EXPECT_TRUE(codec::readcmf(readbytes(path), song, error)) << path << ": " << error;
    std::vector<note> notes;
    // The mask keeps status bytes 0x80 to 0x9F, note-offs and note-ons on any channel. A note-on
    // with velocity 0 counts as off, as MIDI has it.
    for (const auto& e : song.events)
        if ((e.bytes[0] & 0xE0) == 0x80)
            notes.push_back({e.tick, e.bytes[0] & 15, e.bytes[1],
                             (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0});
    return notes;
}

TEST_F(musictest, TheGamesSongMakesTheRoundTripThroughMidi)
{
    std::string cmf = gamefile("wicked.cmf");
    ASSERT_EQ(zuktool("cmf to-midi " + cmf + " " + file("wicked.mid")), 0);
    // The export writes the song's instruments as a bank beside the MIDI file, and the next
    // command needs it.
    ASSERT_TRUE(std::filesystem::exists(file("wicked.ibk")));
    // With the bank it wrote, and with the project's bank.
    ASSERT_EQ(zuktool("cmf from-midi --bank " + file("wicked.ibk") + " " + file("wicked.mid") +
                      " " + file("again.cmf")),
              0);
    // Without --bank the instruments may differ, but the notes must not.
    ASSERT_EQ(zuktool("cmf from-midi " + file("wicked.mid") + " " + file("default.cmf")), 0);
    std::vector<note> original = notesof(cmf);
    ASSERT_GT(original.size(), 1000u);
    EXPECT_TRUE(notesof(file("again.cmf")) == original);
    EXPECT_TRUE(notesof(file("default.cmf")) == original);

    codec::cmfsong a, b;
    std::string error;
    ASSERT_TRUE(codec::readcmf(readbytes(cmf), a, error));
    ASSERT_TRUE(codec::readcmf(readbytes(file("again.cmf")), b, error));
    // The product is the length of a tick in timer counts. Only it has to survive the trip; the
    // two factors may be split differently.
    EXPECT_EQ(a.clockticks * a.basictempo, b.clockticks * b.basictempo) << "the same clock";
    EXPECT_EQ(a.endtick, b.endtick);
    // Only the first 11 bytes of an instrument are compared. The second table must be at least as
    // long as the first, since it is walked without an end of its own.
    EXPECT_TRUE(std::equal(a.instruments.begin(), a.instruments.end(), b.instruments.begin(),
                           [](const auto& x, const auto& y) {
                               return std::equal(x.begin(), x.begin() + 11, y.begin());
                           }))
        << "the song's own instruments come back from its bank";

    // The project's bank is made of the game's instruments: a piano plucks,
    // a bass is the bass, strings swell, brass leads, and the drums.
    const std::pair<int, int> made[] = {{0, 2},   {33, 1},  {48, 3},  {56, 0}, {115, 6},
                                        {116, 4}, {117, 8}, {118, 5}, {119, 7}};
    for (auto [program, instrument] : made)
        EXPECT_TRUE(std::equal(a.instruments[std::size_t(instrument)].begin(),
                               a.instruments[std::size_t(instrument)].begin() + 11,
                               codec::defaultbank().entries[std::size_t(program)].begin()))
            << "program " << program;

    // The MIDI file zuktool wrote, through CMF and back: the same bytes.
    ASSERT_EQ(zuktool("cmf to-midi " + file("again.cmf") + " " + file("again.mid")), 0);
    // The second MIDI file was made from a CMF that itself came from the first, so any loss on the
    // way would show.
    EXPECT_EQ(readbytes(file("again.mid")), readbytes(file("wicked.mid")));
}

// A Standard MIDI File made by hand.
struct smf {
    // Holds event bytes without an end-of-track event; build adds that.
    std::vector<bytes> tracks;
    // The header is 14 bytes long, with the format's low byte at offset 9 and the division at 12
    // and 13. The test of bad files patches those offsets.
    bytes build(int format, int division) const
    {
        bytes f = {'M',
                   'T',
                   'h',
                   'd',
                   0,
                   0,
                   0,
                   6,
                   0,
                   uint8_t(format),
                   0,
                   uint8_t(tracks.size()),
                   uint8_t(division >> 8),
                   uint8_t(division)};
        for (const auto& t : tracks) {
            bytes body = t;
            // Must come before the length is written below, because the length counts this event
            // too.
            body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
            f.insert(f.end(), {'M', 'T', 'r', 'k', 0, uint8_t(body.size() >> 16),
                               uint8_t(body.size() >> 8), uint8_t(body.size())});
            f.insert(f.end(), body.begin(), body.end());
        }
        return f;
    }
};

// Writes a MIDI variable-length number: seven bits a byte, highest group first, with the top bit
// set on all but the last. 480 is 3 * 128 + 96 and becomes 83 60 in hex; 0 still gives one byte.
bytes delta(uint32_t v)
{
    bytes out{uint8_t(v & 0x7F)};
    while (v >>= 7)
        out.insert(out.begin(), uint8_t(0x80 | (v & 0x7F)));
    return out;
}

// Delta times vary in length, so tracks are joined from parts instead of written as one list.
bytes cat(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(musictest, TempoChangesLandAtTheirTimes)
{
    // Type 1: the tempo track goes from 120 to 60 to 240 quarters a minute
    // at ticks 960 and 1440; a note on each quarter in track 2, and a drum.
    // Type 0: the tune alone, at 120 (the times up to its tempo changes).
    const int division = 480;
    // A tempo event holds microseconds per quarter: 07 A1 20 is 500000, or 120 quarters a minute,
    // then 1000000 for 60 and 250000 for 240. Deltas count from the event before, so 960 and 480
    // reach ticks 960 and 1440.
    bytes tempo = cat({delta(0),
                       {0xFF, 0x51, 3, 0x07, 0xA1, 0x20},
                       delta(960),
                       {0xFF, 0x51, 3, 0x0F, 0x42, 0x40},
                       delta(480),
                       {0xFF, 0x51, 3, 0x03, 0xD0, 0x90}});
    bytes tune;
    // Each note sounds for 240 ticks and rests for 240, which puts quarter q at tick 480 * q.
    for (int q = 0; q < 8; q++)
        tune = cat({tune,
                    delta(q ? 240 : 0),
                    {0x90, uint8_t(60 + q), 100},
                    delta(240),
                    {0x80, uint8_t(60 + q), 0}});
    // Channel 10 carries drums in General MIDI. Tick 480 is 0.5 s at the first tempo, the time
    // checked for the snare.
    bytes drums = cat({delta(480), {0x99, 38, 90}, delta(10), {0x89, 38, 0}});
    // The times of the quarters in seconds: 0.5 s each up to tick 960,
    // then 1 s, then 0.25 s.
    const double expected[8] = {0, 0.5, 1.0, 2.0, 2.25, 2.5, 2.75, 3.0};
    for (int format : {0, 1}) {
        SCOPED_TRACE("type " + std::to_string(format));
        bytes midi;
        if (format == 1) {
            midi = smf{{tempo, tune, drums}}.build(1, division);
        } else {
            // One track: the first tempo, then the tune.
            bytes merged = cat({delta(0), {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}, tune});
            midi = smf{{merged}}.build(0, division);
        }
        // With the first tempo alone the quarters stay half a second apart to the end.
        const double flat[8] = {0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5};
        writebytes(file("tempo.mid"), midi);
        ASSERT_EQ(zuktool("cmf from-midi " + file("tempo.mid") + " " + file("tempo.cmf")), 0);
        codec::cmfsong song;
        std::string error;
        ASSERT_TRUE(codec::readcmf(readbytes(file("tempo.cmf")), song, error)) << error;
        // Seconds per CMF tick: timer counts per tick divided by the PC timer's 1193180 counts a
        // second.
        double period = double(song.clockticks) * song.basictempo / 1193180.0;
        std::vector<double> ons;
        bool rhythm = false;
        for (const auto& e : song.events) {
            // In CMF a nonzero controller 67h switches rhythm mode on, which is expected only for
            // the file that has drums.
            if (e.bytes[0] == 0xB0 && e.bytes[1] == 0x67 && e.bytes[2]) rhythm = true;
            // Only the first channel is collected, so the drum does not end up among the eight
            // quarters.
            if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] && (e.bytes[0] & 15) == 0)
                ons.push_back(e.tick * period);
            // Note-on for channel 13, where CMF's rhythm mode has its snare; the drum has to move
            // there from MIDI channel 10.
            if (e.bytes[0] == 0x9C) {
                EXPECT_NEAR(e.tick * period, 0.5, 0.002) << "the snare";
            }
        }
        EXPECT_EQ(rhythm, format == 1) << "rhythm mode when there are drums";
        ASSERT_EQ(ons.size(), 8u);
        for (int q = 0; q < 8; q++)
            EXPECT_NEAR(ons[std::size_t(q)], format == 1 ? expected[q] : flat[q], 0.003)
                << "quarter " << q;
    }
}

TEST_F(musictest, BadMidiFilesAndBanksAreRefused)
{
    // Program 5 is chosen first, then key 60 sounds for 96 ticks, one quarter at this division.
    // The SBI check at the end relies on that program number.
    bytes tune = cat({delta(0), {0xC0, 5, 0x00, 0x90, 60, 100}, delta(96), {0x80, 60, 0}});
    bytes good = smf{{tune}}.build(0, 96);
    // Forty channels: three tracks on ports 0, 1 and 2 (meta 21h).
    smf many;
    // Channel 10 is left out because it is for drums, so a port offers 15 channels. Ports 0 and 1
    // give 30, and port 2 adds channels 1 to 9 and 11: 40 in all.
    for (int port = 0; port < 3; port++) {
        bytes t = cat({delta(0), {0xFF, 0x21, 1, uint8_t(port)}});
        for (int ch = 0; ch < 16 && port * 15 + ch < 40 + (ch > 9 ? 1 : 0); ch++)
            if (ch != 9) t = cat({t, delta(0), {uint8_t(0x90 | ch), 60, 100}});
        many.tracks.push_back(t);
    }
    bytes smpte = good;
    // A set top bit marks SMPTE time: E7 is -25 as a signed byte, 25 frames a second, with 40
    // ticks to a frame.
    smpte[12] = 0xE7;
    smpte[13] = 40;
    bytes type2 = good;
    type2[9] = 2;
    // A program change alone makes a well-formed track with nothing to play.
    bytes silent = smf{{cat({delta(0), {0xC0, 5}})}}.build(0, 96);
    struct {
        const char* name;
        bytes file;
        const char* message;
    } cases[] = {
        {"cut short", bytes(good.begin(), good.end() - 6), "track 1 is cut short"},
        {"cut inside the header", bytes(good.begin(), good.begin() + 10), "not a Standard MIDI"},
        {"forty channels", many.build(1, 96), "MIDI channels play notes"},
        {"SMPTE time", smpte, "SMPTE"},
        {"type 2", type2, "a type 2 MIDI file"},
        {"no notes", silent, "plays no notes"},
        {"not MIDI", bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0}, "no MThd"},
    };
    // Dropping 6 bytes leaves a track shorter than its stated length, while 10 bytes do not even
    // fill the 14-byte header.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writebytes(file("bad.mid"), c.file);
        refused("cmf from-midi " + file("bad.mid") + " " + file("bad.cmf"), c.message,
                file("bad.cmf"));
    }
    writebytes(file("good.mid"), good);
    writebytes(file("short.ibk"), bytes{'I', 'B', 'K', 0x1A, 1, 2, 3});
    refused("cmf from-midi --bank " + file("short.ibk") + " " + file("good.mid") + " " +
                file("bad.cmf"),
            "the bank is cut short", file("bad.cmf"));
    writebytes(file("short.sbi"), bytes{'S', 'B', 'I', 0x1A, 'x'});
    refused("cmf from-midi --sbi 5=" + file("short.sbi") + " " + file("good.mid") + " " +
                file("bad.cmf"),
            "an SBI file has at least 47", file("bad.cmf"));
    refused("cmf to-midi " + file("good.mid") + " " + file("bad.mid"), "not a Creative Music File",
            file("bad.mid"));

    // An SBI instrument takes its program's place in the song's table.
    bytes sbi = {'S', 'B', 'I', 0x1A};
    // Four signature bytes and 32 zeros bring the instrument data to offset 36. Of the 16 bytes
    // added next, the first 11 end at offset 47, the least size the refusal above speaks of.
    sbi.resize(36, 0);
    for (int i = 0; i < 16; i++)
        sbi.push_back(uint8_t(0x30 + i));
    writebytes(file("mine.sbi"), sbi);
    std::string output;
    ASSERT_EQ(zuktool("cmf from-midi --sbi 5=" + file("mine.sbi") + " " + file("good.mid") + " " +
                          file("good.cmf"),
                      &output),
              0)
        << output;
    codec::cmfsong song;
    std::string error;
    ASSERT_TRUE(codec::readcmf(readbytes(file("good.cmf")), song, error)) << error;
    // The tune's one program is 5, so the table must run from 0 to 5.
    ASSERT_EQ(song.instruments.size(), 6u);
    EXPECT_TRUE(std::equal(sbi.begin() + 36, sbi.begin() + 47, song.instruments[5].begin()));
}

// ---------------------------------------------------------------- a second renderer

// Onsets of a mono signal: 10 ms frames whose energy jumps by more than
// 6 dB over the frame before and is the largest jump within 50 ms.
std::vector<double> onsets(const std::vector<float>& s, double rate)
{
    // Steps are 10 ms, but each level is measured over two steps, so neighbouring frames overlap
    // by half.
    const std::size_t hop = std::size_t(rate / 100);
    std::vector<double> level;
    for (std::size_t at = 0; at + 2 * hop <= s.size(); at += hop) {
        // Starting just above zero keeps digital silence from reaching the logarithm as 0.
        double e = 1e-7;
        for (std::size_t i = at; i < at + 2 * hop; i++)
            e += double(s[i]) * s[i];
        level.push_back(10 * std::log10(e / double(2 * hop)));
    }
    std::vector<double> rise(level.size(), 0);
    // A fall counts as no rise, so the end of a note is never an onset.
    for (std::size_t i = 1; i < level.size(); i++)
        rise[i] = std::max(0.0, level[i] - level[i - 1]);
    std::vector<double> out;
    for (std::size_t i = 1; i < rise.size(); i++) {
        // Rises that stay below -50 dB are dropped too, since in near silence a tiny sound is
        // already a large jump.
        if (rise[i] < 6 || level[i] < -50) continue;
        bool peak = true;
        // Looks five frames to each side. Of two equal rises the earlier one wins, so one attack
        // gives one onset.
        for (std::size_t k = i > 5 ? i - 5 : 0; k < std::min(rise.size(), i + 6); k++)
            if (rise[k] > rise[i] || (rise[k] == rise[i] && k < i)) peak = false;
        if (peak) out.push_back(double(i) / 100);
    }
    return out;
}

// The share of `a` that has an onset of `b` within `tolerance` seconds.
double matched(const std::vector<double>& a, const std::vector<double>& b, double tolerance,
               double shift = 0)
{
    // An empty list scores 0, which fails a lower limit instead of dividing by zero.
    if (a.empty()) return 0;
    int hits = 0;
    for (double t : a) {
        // `b` must be in rising order, as onsets returns it. With a tolerance of 0.03 an onset at
        // 1.00 looks for the first entry from 0.97 on and is a hit if that is no later than 1.03.
        // One entry of `b` may serve several of `a`, so the test below compares both ways.
        auto it = std::lower_bound(b.begin(), b.end(), t + shift - tolerance);
        hits += it != b.end() && *it <= t + shift + tolerance;
    }
    return double(hits) / double(a.size());
}

// Adds the channels up without averaging and hands the sample rate back through `rate`.
std::vector<float> wavmono(const std::string& path, double& rate)
{
    codec::sound s;
    std::string error;
    EXPECT_TRUE(codec::readaudio(readbytes(path), s, error)) << path << ": " << error;
    rate = s.rate;
    std::vector<float> mono(s.samples.size() / std::size_t(std::max(s.channels, 1)));
    for (std::size_t i = 0; i < mono.size(); i++)
        for (int c = 0; c < s.channels; c++)
            mono[i] += s.samples[i * std::size_t(s.channels) + std::size_t(c)];
    return mono;
}

TEST_F(musictest, AMidiFileFromElsewherePlaysInTimeWithASecondRenderer)
{
    SKIP_WITHOUT_FARSIZE();
    const std::string song = "/usr/share/planetblupi/music/music004.mid";
    const std::string patches = "/etc/timidity/timgm6mb.cfg";
    if (!have("timidity") || !std::filesystem::exists(song) || !std::filesystem::exists(patches))
        GTEST_SKIP() << "timidity, timgm6mb-soundfont or planetblupi-music-midi is not installed "
                        "(scripts/install-deps test)";
    const double seconds = 20;
    ASSERT_EQ(zuktool("cmf from-midi --length " + std::to_string(int(seconds)) + " " + song + " " +
                      file("blupi.cmf")),
              0);
    std::string out;
    ASSERT_EQ(
        sh("timidity --preserve-silence -c " + patches + " -Ow -o timidity.wav " + song, &out), 0)
        << out;

    // The game's FM driver plays the song in virtual time.
    audiocapturestart();
    initfmdriver();
    uint8_t* music = farcopy(readbytes(file("blupi.cmf")));
    // Samples captured while the driver was being set up lie before this mark and are left out, so
    // time 0 is the start of the song.
    size_t start = audiocaptured().size();
    startmusic(music);
    delay(int(seconds * 1000));
    // The samples are copied before the capture stops, and the song's memory is freed only after
    // the driver playing it is closed.
    std::vector<float> ours(audiocaptured().begin() + long(start), audiocaptured().end());
    resetfmdriver();
    closefmdriver();
    farfree(music);
    audiostop();

    double rate = 0;
    std::vector<float> theirs = wavmono(file("timidity.wav"), rate);
    // timidity renders the whole song, so it is cut to the length our version was given.
    theirs.resize(std::min(theirs.size(), std::size_t(seconds * rate)));
    std::vector<double> a = onsets(ours, audiorate), b = onsets(theirs, rate);
    // With only a few onsets the shares below would say little.
    ASSERT_GT(a.size(), 40u);
    ASSERT_GT(b.size(), 40u);
    double both = matched(a, b, 0.03), back = matched(b, a, 0.03);
    // The same comparison with the second list read 120 ms late. In a dense song some onsets match
    // by chance, and this shows how many.
    double off = matched(a, b, 0.03, 0.12);
    std::printf("onsets: ours %zu, timidity %zu; matched %.2f and %.2f, shifted 120 ms %.2f\n",
                a.size(), b.size(), both, back, off);
    EXPECT_GT(both, 0.8);
    EXPECT_GT(back, 0.6);
    // With 0.85 matched in time, the shifted score must be below 0.55.
    EXPECT_LT(off, both - 0.3) << "a late song would not match";
    // The last quarter of the time as well as the first: no drift.
    std::vector<double> late;
    // Onsets after 15 s are judged alone, because a small error in tempo adds up and shows most at
    // the end.
    for (double t : a)
        if (t > 0.75 * seconds) late.push_back(t);
    EXPECT_GT(matched(late, b, 0.03), 0.75);
}

} // namespace
