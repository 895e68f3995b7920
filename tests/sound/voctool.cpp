// zuktool voc: WAV to voice file and back, and its refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "formats/vocfile.h"
#include "soundtest.h"

using namespace zuk;

namespace {

// Runs the built zuktool as a separate process on small files made in memory, then judges it by
// its exit code and the bytes it leaves behind. The fixture gives the tests a scratch folder and a
// way to run the voc command. One test takes a sine to a voice file and back and measures its
// pitch, one converts blocks of unlike rates and channels, and one feeds in bad input. Outputs are
// checked byte by byte at fixed header offsets.
const std::string zuktool = std::string(ZUK_BIN_DIR) + "/zuktool";

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A file that cannot be opened reads as an empty vector, so callers assert the size before they
// index.
std::vector<uint8_t> readall(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

void writeall(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before the tool opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// A 16-bit PCM WAV file of a sine.
std::vector<uint8_t> sinewav(uint32_t rate, int channels, double hz, double seconds,
                             unsigned format = 1, unsigned bits = 16)
{
    // `format` and `bits` change only their header fields; the samples and block sizes stay
    // 16-bit. That is enough to pose as another encoding.
    std::vector<uint8_t> data;
    size_t frames = size_t(rate * seconds);
    for (size_t i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++) {
            auto v = int16_t(12000 * std::sin(2 * M_PI * hz * double(i) / rate));
            data.push_back(uint8_t(v));
            data.push_back(uint8_t(v >> 8));
        }
    // The RIFF size leaves out its own first 8 bytes, so a 44-byte header counts as 36 plus the
    // data.
    return cat({{'R', 'I', 'F', 'F'},
                le32(uint32_t(36 + data.size())),
                {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '},
                le32(16),
                le16(format),
                le16(unsigned(channels)),
                le32(rate),
                le32(rate * 2 * unsigned(channels)),
                le16(2 * unsigned(channels)),
                le16(bits),
                {'d', 'a', 't', 'a'},
                le32(uint32_t(data.size())),
                data});
}

// The process id keeps test programs running side by side apart. Tests within one process share
// the folder name, so each removes the folder when it ends.
struct VocTool : testing::Test {
    std::string dir = "/tmp/zuksound-tool-" + std::to_string(getpid());
    void SetUp() override
    {
        // A skip here bypasses the test body but TearDown still runs; `rm -rf` succeeds on a
        // folder that was never made.
        if (!exists(zuktool)) GTEST_SKIP() << "zuktool is not built";
        ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }
    int tool(const std::string& args)
    {
        // The shell splits `args` at spaces, so paths go in unquoted and must contain none.
        int status = std::system((zuktool + " voc " + args + " 2>/dev/null").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(VocTool, WavToVocAndBackKeepsThePitch)
{
    writeall(dir + "/in.wav", sinewav(22050, 2, 440, 0.5));
    ASSERT_EQ(tool(dir + "/in.wav " + dir + "/out.voc"), 2); // no sub-command
    ASSERT_EQ(tool("from-wav " + dir + "/in.wav " + dir + "/out.voc"), 0);
    std::vector<uint8_t> voc = readall(dir + "/out.voc");
    ASSERT_GT(voc.size(), 26u);
    EXPECT_TRUE(std::equal(voc.begin(), voc.begin() + 26, vocheader().begin()));
    EXPECT_EQ(voc[26], 1);    // a type-1 block
    EXPECT_EQ(voc[30], 211);  // 22,050 Hz has its nearest time constant at 22,222 Hz
    EXPECT_EQ(voc[31], 0);    // 8-bit PCM
    EXPECT_EQ(voc.back(), 0); // the terminator
    vocsound s = vocdecode(voc.data() + 26, voc.size() - 26);
    ASSERT_EQ(s.segments.size(), 1u);
    EXPECT_EQ(s.segments[0].rate, 22222u);
    // Half a second at 22,222 Hz is 11,111 samples. The 11,025 input frames merely relabelled
    // would miss the tolerance of 30, and so would two channels left unmixed.
    EXPECT_NEAR(double(s.segments[0].samples.size()), 22222 * 0.5, 30);

    ASSERT_EQ(tool("to-wav " + dir + "/out.voc " + dir + "/back.wav"), 0);
    std::vector<uint8_t> wav = readall(dir + "/back.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav[22], 1);
    // The rate is below 65,536, so its two low bytes hold all of it.
    EXPECT_EQ(wav[24] | wav[25] << 8, 22222);
    std::vector<int16_t> samples((wav.size() - 44) / 2);
    std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
    // The tone at 22,222 samples a second: measured as if at 44,100, it
    // reads 440 * 44,100 / 22,222.
    double f = frequencynear(samples, 1000, 9000, 440.0 * audiorate / 22222, 10);
    EXPECT_NEAR(f * 22222 / audiorate, 440, 0.5);
}

TEST_F(VocTool, ToWavTakesTheHighestRateAndChannels)
{
    // Time constant 256 - 125 = 131 means 1,000,000 / 125 = 8,000 Hz, mono with four samples. The
    // type-9 block holds a single 16-bit stereo frame at 16,000 Hz.
    std::vector<uint8_t> file =
        cat({vocheader(),
             vocblock(1, {uint8_t(256 - 125), 0, 100, 100, 100, 100}),
             vocblock(9, cat({le32(16000), {16, 2}, le16(4), le32(0), le16(1000), le16(2000)})),
             {0}});
    writeall(dir + "/mixed.voc", file);
    ASSERT_EQ(tool("to-wav " + dir + "/mixed.voc " + dir + "/mixed.wav"), 0);
    std::vector<uint8_t> wav = readall(dir + "/mixed.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav[22], 2);
    EXPECT_EQ(wav[24] | wav[25] << 8 | wav[26] << 16, 16000);
    // Four samples at 8 kHz become about eight frames at 16 kHz, then one.
    EXPECT_NEAR(double(wav.size() - 44) / 4, 9, 2);
}

TEST_F(VocTool, BadInputGetsAMessageAndNoFile)
{
    writeall(dir + "/text.txt", {'h', 'e', 'l', 'l', 'o'});
    writeall(dir + "/adpcm.wav", sinewav(8000, 1, 440, 0.1, 2, 4));
    writeall(dir + "/empty.voc", cat({vocheader(), {0}}));
    std::vector<uint8_t> badoffset = cat({vocheader(), {0}});
    // Byte 20 is the low byte of the header's data offset; 0xFF points it past the end of this
    // 27-byte file.
    badoffset[20] = 0xFF;
    writeall(dir + "/badoffset.voc", badoffset);
    const char* cases[] = {"from-wav text.txt out",    "from-wav adpcm.wav out",
                           "from-wav missing.wav out", "to-wav text.txt out",
                           "to-wav empty.voc out",     "to-wav badoffset.voc out"};
    for (const char* c : cases) {
        std::string args = c;
        for (const char* name :
             {"text.txt", "adpcm.wav", "missing.wav", "empty.voc", "badoffset.voc", "out"}) {
            // Only the first match is replaced, and "out" comes last, after folder paths have been
            // put in. The folder name must therefore not contain "out".
            size_t at = args.find(name);
            if (at != std::string::npos) args.replace(at, std::strlen(name), dir + "/" + name);
        }
        // Refused input exits with 1, distinct from the 2 for a missing sub-command.
        EXPECT_EQ(tool(args), 1) << c;
        EXPECT_FALSE(exists(dir + "/out")) << c;
    }
}

} // namespace
