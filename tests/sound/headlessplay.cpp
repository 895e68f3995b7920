// Whole headless runs of the game with sound: the speaker's shot tone in
// the --wav file, a play with the Sound Blaster (music and effects), and
// the Sound Blaster's two fatal ends.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "soundtest.h"

namespace {

const std::string bindir = ZUK_BIN_DIR;

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string readtext(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<int16_t> readwav(const std::string& path)
{
    std::string f = readtext(path);
    std::vector<int16_t> s;
    if (f.size() < 44 || f.compare(0, 4, "RIFF") != 0 || f.compare(8, 4, "WAVE") != 0) return s;
    uint32_t rate = uint8_t(f[24]) | uint8_t(f[25]) << 8 | uint8_t(f[26]) << 16;
    uint32_t bytes = uint8_t(f[40]) | uint8_t(f[41]) << 8 | uint8_t(f[42]) << 16 |
                     uint32_t(uint8_t(f[43])) << 24;
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(f[22], 1); // mono
    EXPECT_EQ(f[34], 16);
    EXPECT_EQ(bytes, f.size() - 44);
    s.resize((f.size() - 44) / 2);
    std::memcpy(s.data(), f.data() + 44, s.size() * 2);
    return s;
}

// The ticks at which the trace saw soundeffect(code).
std::vector<int> soundticks(const std::string& trace, int code)
{
    std::vector<int> ticks;
    std::istringstream lines(trace);
    std::string line;
    std::string tail = ",\"sound\":" + std::to_string(code) + "}";
    while (std::getline(lines, line)) {
        if (line.size() > tail.size() &&
            line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            ticks.push_back(std::atoi(line.c_str() + line.find(':') + 1));
    }
    return ticks;
}

struct run {
    int exitcode = -1;
    std::string output, trace;
    std::vector<int16_t> wav;
};

struct HeadlessPlay : testing::Test {
    std::string dir = "/tmp/zuksound-run-" + std::to_string(getpid());
    void SetUp() override
    {
        if (!exists(bindir + "/zuk") || !exists(bindir + "/star.zuk") ||
            !exists(bindir + "/CT-VOICE.DRV"))
            GTEST_SKIP() << "no game or game data in " << bindir;
        ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }

    run start(const std::string& script, const std::string& options,
              const std::string& data = bindir)
    {
        std::ofstream(dir + "/script.txt") << script;
        std::string cmd = "cd '" + dir + "' && env -u SOUND '" + bindir +
                          "/zuk' --headless --no-mouse --data '" + data +
                          "' --input script.txt --trace trace.txt --wav out.wav " + options +
                          " >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        run r;
        r.exitcode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.output = readtext(dir + "/stdout.txt");
        r.trace = readtext(dir + "/trace.txt");
        if (exists(dir + "/out.wav")) r.wav = readwav(dir + "/out.wav");
        return r;
    }
};

// Past the introduction to the menu, then the SOUND item `cycles` times,
// a play from tick 150 with a shot at 200, and QUIT.
std::string playscript(int cycles, const std::string& inplay = "@200 press ctrl\n")
{
    std::string s = "@90 press esc\n";
    int t = 110;
    for (int i = 0; i < cycles; i++) {
        s += "@" + std::to_string(t) + " press f10\n@" + std::to_string(t + 3) + " press right\n@" +
             std::to_string(t + 6) + " press right\n@" + std::to_string(t + 9) + " press right\n@" +
             std::to_string(t + 12) + " press down\n@" + std::to_string(t + 15) + " press enter\n";
        t += 20;
    }
    s += "@150 press f10\n@153 press right\n@156 press down\n@159 press enter\n";
    s += inplay;
    s += "@300 press esc\n@320 press f10\n@323 press down\n@326 press enter\n";
    return s;
}

constexpr double tick = 44100.0 / 70;

TEST_F(HeadlessPlay, AShotOnTheSpeakerIsOneFrameAt300Hz)
{
    run r = start(playscript(0), "");
    ASSERT_EQ(r.exitcode, 0) << r.output;
    std::vector<int> shots = soundticks(r.trace, 3);
    ASSERT_EQ(shots.size(), 1u);
    ASSERT_GT(r.wav.size(), size_t(300 * tick));
    span loud = loudspan(r.wav, 0, r.wav.size());
    // The only sound of the run: from the shot to the end of its frame.
    EXPECT_NEAR(double(loud.first), shots[0] * tick, 50);
    EXPECT_NEAR(double(loud.last - loud.first), tick, 50);
    EXPECT_NEAR(frequencynear(r.wav, loud.first, loud.last, 300, 60), 300, 15);
}

TEST_F(HeadlessPlay, SoundBlasterPlaysMusicAndEffects)
{
    SKIP_WITHOUT_FARSIZE();
    // Sound Blaster for two plays: the driver is loaded once, the music
    // plays in each, the shot is heard over it.
    std::string script = playscript(1) + "";
    script.replace(script.find("@320"), std::string::npos,
                   "@320 press f10\n@323 press right\n@326 press down\n@329 press enter\n"
                   "@400 press esc\n@420 press f10\n@423 press down\n@426 press enter\n");
    run r = start(script, "");
    ASSERT_EQ(r.exitcode, 0) << r.output;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(soundticks(r.trace, 5).size(), 2u);
    std::vector<int> shots = soundticks(r.trace, 3);
    ASSERT_EQ(shots.size(), 1u);
    ASSERT_GT(r.wav.size(), size_t(400 * tick));
    // Silence in the menu, music in the play, effects above it.
    EXPECT_EQ(loudspan(r.wav, size_t(100 * tick), size_t(145 * tick)).last, size_t(100 * tick));
    // The same run without the shot: the music alone, sample for sample.
    std::string quiet = script;
    quiet.erase(quiet.find("@200 press ctrl\n"), 16);
    run m = start(quiet, "");
    ASSERT_EQ(m.wav.size(), r.wav.size());
    auto rms = [&](const std::vector<int16_t>& a, const std::vector<int16_t>* minus, double from,
                   double to) {
        double sum = 0;
        for (size_t i = size_t(from * tick); i < size_t(to * tick); i++) {
            double v = a[i] - (minus ? (*minus)[i] : 0);
            sum += v * v;
        }
        return std::sqrt(sum / ((to - from) * tick));
    };
    double shot = rms(r.wav, &m.wav, shots[0], shots[0] + 8);
    double music = rms(m.wav, nullptr, shots[0], shots[0] + 8);
    EXPECT_GT(music, 300);
    EXPECT_GT(shot, 1.5 * music);
    EXPECT_GT(rms(m.wav, nullptr, 345, 395), 300); // the second play has its music
    int peak = 0;
    for (int16_t v : r.wav)
        peak = std::max(peak, std::abs(int(v)));
    EXPECT_LT(peak, 32767);
}

// zuktool cmf to-wav plays the song through the same driver and mixer as
// a flight: from the song's first sound to the first effect of the
// flight, the two are the same samples.
TEST_F(HeadlessPlay, ZuktoolPlaysTheSongAsAFlightDoes)
{
    SKIP_WITHOUT_FARSIZE();
    std::string script = playscript(1, "");
    run flight = start(script, "");
    ASSERT_EQ(flight.exitcode, 0) << flight.output;
    std::vector<int> plays = soundticks(flight.trace, 5);
    ASSERT_EQ(plays.size(), 1u);
    // The flight's sound is the song alone up to its first effect, or the
    // end of the play (Esc at tick 300).
    int until = 300;
    for (int code : {1, 2, 3, 4, 8})
        for (int t : soundticks(flight.trace, code))
            until = std::min(until, t);
    ASSERT_GT(until, plays[0] + 70) << "an effect in the flight's first second";

    std::string cmd = "cd '" + dir + "' && '" + bindir + "/zuktool' extract '" + bindir +
                      "/star.zuk' wicked.cmf -o wicked.cmf && '" + bindir +
                      "/zuktool' cmf to-wav --seconds 10 wicked.cmf song.wav";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<int16_t> song = readwav(dir + "/song.wav");
    ASSERT_EQ(song.size(), size_t(10 * 44100));

    auto firstsound = [](const std::vector<int16_t>& s) {
        size_t i = 0;
        while (i < s.size() && s[i] == 0)
            i++;
        return i;
    };
    size_t inflight = firstsound(flight.wav), intool = firstsound(song);
    ASSERT_LT(intool, size_t(tick)) << "the tool's song starts at once";
    // The flight starts its song in the play's first frame.
    EXPECT_NEAR(double(inflight), plays[0] * tick, 2 * tick);
    size_t start = inflight - intool;
    size_t span = size_t((until - plays[0] - 1) * tick);
    ASSERT_LE(start + span, flight.wav.size());
    size_t differ = 0;
    for (size_t i = 0; i < span; i++)
        if (flight.wav[start + i] != song[i]) differ++;
    EXPECT_EQ(differ, 0u) << "of " << span << " samples";
    EXPECT_GT(loudspan(song, 0, span).last - loudspan(song, 0, span).first, span / 2);
}

TEST_F(HeadlessPlay, SoundBlasterWithoutDriverOrOutputEndsTheProgram)
{
    // No audio output: the driver is found but cannot initialise.
    run r = start(playscript(1), "--no-audio");
    EXPECT_EQ(r.exitcode, 1);
    EXPECT_EQ(r.output, "\nError initializing driver.\n");
    // No driver file in the data directory.
    std::string data = dir + "/data";
    ASSERT_EQ(std::system(("mkdir -p '" + data + "' && cp '" + bindir + "/star.zuk' '" + bindir +
                           "/quorva.fli' '" + data + "/'")
                              .c_str()),
              0);
    r = start(playscript(1), "", data);
    EXPECT_EQ(r.exitcode, 1);
    EXPECT_EQ(r.output, "\nError loading driver.\n");
}

} // namespace
