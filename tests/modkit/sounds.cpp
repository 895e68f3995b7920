// Voice files from any sound file: FLAC, Ogg Vorbis, AIFF and WAV of other
// depths give what from-wav gives for the same sound, and bad sounds are
// refused.
#include <cmath>

#include "formats/vocfile.h"
#include "modkit.h"

using namespace zuk;

namespace {

using soundtest = modkittest;

vocsegment voiceof(const std::string& path)
{
    bytes f = readbytes(path);
    EXPECT_GT(f.size(), 26u) << path;
    if (f.size() <= 26) return {};
    vocsound s = vocdecode(f.data() + 26, f.size() - 26);
    EXPECT_EQ(s.segments.size(), 1u) << path;
    return s.segments.empty() ? vocsegment{} : s.segments[0];
}

TEST_F(soundtest, EveryFormatGivesWhatFromWavGives)
{
    if (!have("sox")) GTEST_SKIP() << "sox is not installed";
    std::string out;
    // A chord that falls off, stereo at 44.1 kHz, then the same sound in
    // other containers and depths.
    ASSERT_EQ(sh("sox -n -r 44100 -b 16 -c 2 tone.wav synth 0.4 sine 440 sine 660 fade 0 0.4 0.3 "
                 "gain -3 && sox tone.wav tone.flac && sox tone.wav -b 24 tone24.wav && "
                 "sox tone.wav tone.aiff && sox tone.wav -C 6 tone.ogg",
                 &out),
              0)
        << out;
    ASSERT_EQ(zuktool("voc from-wav " + file("tone.wav") + " " + file("wav.voc")), 0);
    vocsegment reference = voiceof(file("wav.voc"));
    ASSERT_GT(reference.samples.size(), 15000u);
    for (std::string name : {"tone.flac", "tone24.wav", "tone.aiff", "tone.wav", "tone.ogg"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(zuktool("voc from-audio " + file(name) + " " + file("out.voc"), &out), 0) << out;
        vocsegment v = voiceof(file("out.voc"));
        EXPECT_EQ(v.rate, reference.rate);
        EXPECT_EQ(v.channels, 1);
        if (name != "tone.ogg") {
            // Lossless: the same 8-bit samples.
            EXPECT_TRUE(v.samples == reference.samples);
            continue;
        }
        // Vorbis is lossy (and its decoder may pad the end): the same sound
        // within its accuracy.
        ASSERT_NEAR(double(v.samples.size()), double(reference.samples.size()), 2000);
        double dot = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < std::min(v.samples.size(), reference.samples.size()); i++) {
            dot += double(v.samples[i]) * reference.samples[i];
            aa += double(v.samples[i]) * v.samples[i];
            bb += double(reference.samples[i]) * reference.samples[i];
        }
        EXPECT_GT(dot / std::sqrt(aa * bb), 0.98);
    }
}

TEST_F(soundtest, BadSoundsAreRefused)
{
    if (!have("sox")) GTEST_SKIP() << "sox is not installed";
    std::string out;
    ASSERT_EQ(sh("sox -n -r 22050 -c 1 empty.flac trim 0 0 && "
                 "sox -n -r 22050 -c 1 tone.flac synth 0.2 sine 300 && "
                 "head -c 30 tone.flac > cut.flac && echo 'not a sound' > text.wav && "
                 "sox -n -r 500 -c 1 slow.wav synth 0.5 sine 100",
                 &out),
              0)
        << out;
    struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"empty.flac", "zero length"},
        {"cut.flac", "not a sound file zuktool reads"},
        {"text.wav", "not a sound file zuktool reads"},
        {"slow.wav", "1..192 kHz"},
        {"missing.flac", "cannot open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        refused("voc from-audio " + file(c.file) + " " + file("out.voc"), c.message,
                file("out.voc"));
    }
}

// The game loads at most 65,532 bytes of a file and stays silent for a
// longer sound: the converter says so, at the length where that begins.
TEST_F(soundtest, ASoundTooLongForTheGameIsNamed)
{
    if (!have("sox")) GTEST_SKIP() << "sox is not installed";
    std::string out;
    ASSERT_EQ(sh("sox -n -r 22050 -c 1 short.flac synth 2.9 sine 440 gain -6 && "
                 "sox -n -r 22050 -c 1 long.flac synth 2.95 sine 440 gain -6 && "
                 "sox long.flac long.wav",
                 &out),
              0)
        << out;
    EXPECT_EQ(zuktool("voc from-audio " + file("short.flac") + " " + file("short.voc"), &out), 0);
    EXPECT_EQ(out.find("warning"), std::string::npos) << out;
    EXPECT_LE(readbytes(file("short.voc")).size(), 65532u);
    for (std::string command :
         {"voc from-audio " + file("long.flac"), "voc from-wav " + file("long.wav")}) {
        SCOPED_TRACE(command);
        std::filesystem::remove(file("long.voc"));
        EXPECT_EQ(zuktool(command + " " + file("long.voc"), &out), 0);
        EXPECT_NE(out.find("the game loads at most 65,532"), std::string::npos) << out;
        EXPECT_NE(out.find("under 2.9 s"), std::string::npos) << out;
        EXPECT_GT(readbytes(file("long.voc")).size(), 65532u) << "written all the same";
    }
}

} // namespace
