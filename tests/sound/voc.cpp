// Voice files: the block decoder against sox, the block types sox does not
// follow, damaged files; the voice driver stand-in: finding, loading,
// initialising and playing.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "formats/vocfile.h"
#include "sound/voice.h"
#include "soundtest.h"

using namespace zuk;

namespace {

std::vector<uint8_t> header()
{
    return vocheader();
}

std::vector<int16_t> flat(const vocsound& s)
{
    std::vector<int16_t> out;
    for (const auto& seg : s.segments)
        out.insert(out.end(), seg.samples.begin(), seg.samples.end());
    return out;
}

vocsound decodefile(const std::vector<uint8_t>& file)
{
    return vocdecode(file.data() + 26, file.size() - 26);
}

bool havesox()
{
    return std::system("sox --version >/dev/null 2>&1") == 0;
}

// What sox makes of a file: 16-bit signed samples at the file's own rate.
std::vector<int16_t> soxdecode(const std::string& path)
{
    std::string raw = path + ".raw";
    std::string cmd = "sox -V0 '" + path + "' -t raw -e signed -b 16 -L '" + raw + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::remove(raw.c_str());
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

std::string writetemp(const std::vector<uint8_t>& bytes, const char* name)
{
    std::string path = std::string("/tmp/zuksound-") + std::to_string(getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
}

std::vector<uint8_t> readall(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

constexpr uint8_t tc8000 = 256 - 125; // time constant of 8,000 Hz

TEST(VocDecode, RealFilesMatchSox)
{
    const char* files[] = {"/usr/lib/python3.11/test/sndhdrdata/sndhdr.voc",
                           "/usr/share/doc/allegro5-doc/examples/data/welcome.voc"};
    if (!havesox()) GTEST_SKIP() << "sox is not installed";
    int tested = 0;
    for (const char* f : files) {
        struct stat st;
        if (stat(f, &st) != 0) {
            std::printf("skipping %s: not installed (libpython3.11-testsuite, allegro5-doc)\n", f);
            continue;
        }
        std::vector<uint8_t> file = readall(f);
        vocsound s = decodefile(file);
        EXPECT_FALSE(s.truncated) << f;
        std::vector<int16_t> ours = flat(s);
        EXPECT_GT(ours.size(), 0u) << f;
        EXPECT_EQ(ours, soxdecode(f)) << f;
        tested++;
    }
    if (tested == 0) GTEST_SKIP() << "no VOC file of a Debian package found";
}

TEST(VocDecode, SyntheticBlocksMatchSox)
{
    if (!havesox()) GTEST_SKIP() << "sox is not installed";
    struct testcase {
        const char* name;
        std::vector<uint8_t> blocks;
        uint32_t rate;
        int channels;
    } cases[] = {
        {"pcm8-and-continuation",
         cat({vocblock(1, {tc8000, 0, 0, 127, 128, 255}), vocblock(2, {1, 2, 3}), {0}}), 8000, 1},
        {"unknown-block",
         cat({vocblock(1, {tc8000, 0, 140, 150}),
              vocblock(0x42, {9, 9, 9, 9}),
              vocblock(1, {tc8000, 0, 160}),
              {0}}),
         8000, 1},
        {"extended-stereo",
         cat({vocblock(8, cat({le16(65536 - 256000000 / (2 * 11025)), {0, 1}})),
              vocblock(1, {tc8000, 0, 140, 150, 160, 170}),
              {0}}),
         11025, 2},
        {"new-format-16bit-stereo",
         cat({vocblock(9, cat({le32(22050),
                               {16, 2},
                               le16(4),
                               le32(0),
                               le16(1000),
                               le16(0xFC18),
                               le16(32767),
                               le16(0x8000)})),
              {0}}),
         22050, 2},
        {"new-format-8bit",
         cat({vocblock(9, cat({le32(11025), {8, 1}, le16(0), le32(0), {1, 2, 128, 255}})), {0}}),
         11025, 1},
        {"new-format-alaw",
         cat({vocblock(9,
                       cat({le32(8000), {8, 1}, le16(6), le32(0), {0x00, 0x55, 0xD5, 0x80, 0x2A}})),
              {0}}),
         8000, 1},
        {"new-format-mulaw",
         cat({vocblock(9,
                       cat({le32(8000), {8, 1}, le16(7), le32(0), {0x00, 0x7F, 0xFF, 0x80, 0x3C}})),
              {0}}),
         8000, 1},
    };
    std::vector<testcase> all(std::begin(cases), std::end(cases));
    // Creative ADPCM: 4, 2.6 and 2 bits a sample after a reference byte,
    // continued through a type-2 block; and 4 bits in the new format.
    uint32_t seed = 7;
    auto noise = [&](size_t n) {
        std::vector<uint8_t> v(n);
        for (auto& b : v)
            b = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
        return v;
    };
    for (uint8_t pack : {1, 2, 3})
        all.push_back(
            {"adpcm",
             cat({vocblock(1, cat({{tc8000, pack}, noise(300)})), vocblock(2, noise(40)), {0}}),
             8000, 1});
    all.push_back(
        {"new-format-adpcm",
         cat({vocblock(9, cat({le32(11025), {4, 1}, le16(1), le32(0), noise(200)})), {0}}), 11025,
         1});
    for (const auto& c : all) {
        std::vector<uint8_t> file = cat({header(), c.blocks});
        std::string path = writetemp(file, c.name);
        vocsound s = decodefile(file);
        ASSERT_FALSE(s.segments.empty()) << c.name;
        EXPECT_EQ(s.segments[0].rate, c.rate) << c.name;
        EXPECT_EQ(s.segments[0].channels, c.channels) << c.name;
        EXPECT_EQ(flat(s), soxdecode(path)) << c.name;
        std::remove(path.c_str());
    }
}

// Silence, repeat loops, markers and text: sox does not follow these (it
// loses its place at a silence block, ends at a marker and plays loop
// bodies once), so the expected samples are written out here.
TEST(VocDecode, SilenceLoopsAndText)
{
    std::vector<uint8_t> blocks = cat({vocblock(1, {tc8000, 0, 200}),
                                       vocblock(3, cat({le16(4), {tc8000}})),
                                       vocblock(4, le16(7)),
                                       vocblock(5, {'h', 'i', 0}),
                                       vocblock(6, le16(2)),
                                       vocblock(1, {tc8000, 0, 100}),
                                       vocblock(7, {}),
                                       vocblock(1, {tc8000, 0, 228}),
                                       {0}});
    vocsound s = vocdecode(blocks.data(), blocks.size());
    std::vector<int16_t> expect = {72 << 8, 0, 0, 0, 0, 0, -28 << 8, -28 << 8, -28 << 8, 100 << 8};
    EXPECT_EQ(flat(s), expect);
    EXPECT_EQ(s.loopsegment, SIZE_MAX);

    // An endless loop: the body repeats; what follows it is never reached.
    std::vector<uint8_t> endless = cat({vocblock(1, {tc8000, 0, 200}),
                                        vocblock(6, le16(0xFFFF)),
                                        vocblock(1, {tc8000, 0, 100}),
                                        vocblock(7, {}),
                                        vocblock(1, {tc8000, 0, 50}),
                                        {0}});
    s = vocdecode(endless.data(), endless.size());
    ASSERT_EQ(s.loopsegment, 1u);
    EXPECT_EQ(flat(s), (std::vector<int16_t>{72 << 8, -28 << 8}));
}

TEST(VocDecode, DamagedDataEndsTheSoundNotTheProgram)
{
    std::vector<uint8_t> good = vocblock(1, {tc8000, 0, 1, 2, 3, 4});
    // A block whose length runs past the buffer: the sound ends before it.
    std::vector<uint8_t> over = cat({good, {1, 0xFF, 0xFF, 0x00, tc8000, 0, 5}});
    vocsound s = vocdecode(over.data(), over.size());
    EXPECT_TRUE(s.truncated);
    EXPECT_EQ(flat(s).size(), 4u);
    // Cut inside a block header, and no terminator at all.
    for (size_t cut : {good.size() + 2, good.size()}) {
        std::vector<uint8_t> part = cat({good, {1, 9, 0, 0}});
        s = vocdecode(part.data(), cut);
        EXPECT_EQ(flat(s).size(), 4u);
    }
    // Short headers, an unknown packing and a repeat end with no start are passed.
    std::vector<uint8_t> odd = cat({vocblock(1, {tc8000}),
                                    vocblock(1, {tc8000, 7, 9, 9}),
                                    vocblock(7, {}),
                                    vocblock(9, {1, 2}),
                                    vocblock(3, {1}),
                                    good,
                                    {0}});
    s = vocdecode(odd.data(), odd.size());
    EXPECT_FALSE(s.truncated);
    EXPECT_EQ(flat(s).size(), 4u);
    // A huge repeat count is bounded by the sample limit.
    std::vector<uint8_t> loop = cat({vocblock(6, le16(0xFFFE)), good, vocblock(7, {}), {0}});
    s = vocdecode(loop.data(), loop.size(), 1000);
    EXPECT_EQ(flat(s).size(), 1000u);
}

// 171 bytes that once decoded to 700,000 segments: six loops of 65,535
// passes over a sample at 8 kHz and one at 10 kHz.
const std::vector<uint8_t>& tworates()
{
    static const std::vector<uint8_t> blocks = [] {
        std::vector<uint8_t> b;
        for (int i = 0; i < 6; i++)
            b = cat({b, vocblock(6, le16(0xFFFE)), vocblock(1, {tc8000, 0, 200}),
                     vocblock(1, {156, 0, 200}), vocblock(7, {})});
        return b;
    }();
    return blocks;
}

// Repeat loops from a hostile file: each case must end at once, in little
// memory, with no empty segment (each would cost the mixer a resampler run).
TEST(VocDecode, RepeatLoopsAreBoundedAndLeaveNoEmptySegments)
{
    std::vector<uint8_t> sample = vocblock(1, {tc8000, 0, 200});
    std::vector<uint8_t> emptyloops, markers, manysmall;
    for (int i = 0; i < 5000; i++)
        emptyloops = cat({emptyloops, vocblock(6, le16(0xFFFE)), vocblock(7, {})});
    markers = cat({vocblock(6, le16(0xFFFE)), sample});
    for (int i = 0; i < 5000; i++)
        markers = cat({markers, vocblock(4, le16(1))});
    markers = cat({markers, vocblock(7, {})});
    for (int i = 0; i < 2000; i++)
        manysmall = cat({manysmall, vocblock(6, le16(0xFFFE)), sample, vocblock(7, {})});
    struct {
        const char* name;
        std::vector<uint8_t> blocks;
        size_t samples; // SIZE_MAX: only bounded
    } cases[] = {
        {"thousands of empty loops", emptyloops, 0},
        {"a one-sample body among thousands of markers", markers, SIZE_MAX},
        {"thousands of loops of one sample", manysmall, SIZE_MAX},
        {"a body of silence only",
         cat({vocblock(6, le16(3)), vocblock(3, {1, 0, tc8000}), vocblock(7, {})}), 8},
    };
    for (const auto& c : cases) {
        auto start = std::chrono::steady_clock::now();
        vocsound s = vocdecode(c.blocks.data(), c.blocks.size());
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 2.0) << c.name;
        size_t total = flat(s).size();
        if (c.samples != SIZE_MAX) {
            EXPECT_EQ(total, c.samples) << c.name;
        }
        EXPECT_LE(total, size_t(16) << 20) << c.name;
        EXPECT_LE(s.segments.size(), 4u) << c.name;
        for (const auto& seg : s.segments)
            EXPECT_FALSE(seg.samples.empty()) << c.name;
    }
    // The marker case stops on block visits, and says so.
    EXPECT_TRUE(vocdecode(markers.data(), markers.size()).limited);

    // Loops over two one-sample blocks at 8 and 10 kHz: two segments a
    // pass, each resampled on its own later, stopped at the segment limit.
    auto start = std::chrono::steady_clock::now();
    vocsound s = vocdecode(tworates().data(), tworates().size());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    EXPECT_EQ(s.segments.size(), maxvocsegments);
    EXPECT_TRUE(s.limited);
}

TEST(VocDecode, AFiniteLoopIsOneStretchAndAnEndlessOneStartsItsOwn)
{
    std::vector<uint8_t> sample = vocblock(1, {tc8000, 0, 200, 100});
    std::vector<uint8_t> finite =
        cat({sample, vocblock(6, le16(39)), sample, vocblock(7, {}), sample, {0}});
    vocsound s = vocdecode(finite.data(), finite.size());
    ASSERT_EQ(s.segments.size(), 1u);
    EXPECT_EQ(s.segments[0].samples.size(), 2u * 42);
    EXPECT_EQ(s.loopsegment, SIZE_MAX);

    std::vector<uint8_t> endless =
        cat({sample, vocblock(6, le16(0xFFFF)), sample, vocblock(7, {})});
    s = vocdecode(endless.data(), endless.size());
    ASSERT_EQ(s.segments.size(), 2u);
    EXPECT_EQ(s.loopsegment, 1u);
}

// ----------------------------------------------------------------- the driver

struct DriverFiles : testing::Test {
    std::string dir = "/tmp/zuksound-drv-" + std::to_string(getpid());
    char old[4096] = {};

    void SetUp() override
    {
        ASSERT_EQ(std::system(("mkdir -p '" + dir + "/DRV'").c_str()), 0);
        std::ifstream src(std::string(ZUK_SOURCE_DIR) + "/assets/CT-VOICE.DRV", std::ios::binary);
        std::ofstream(dir + "/DRV/CT-VOICE.DRV", std::ios::binary) << src.rdbuf();
        ASSERT_NE(getcwd(old, sizeof old), nullptr);
    }
    void TearDown() override
    {
        closevoicedriver();
        unsetenv("SOUND");
        ASSERT_EQ(chdir(old), 0);
        ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
        audiostop();
    }
};

TEST_F(DriverFiles, FoundThroughSoundOrInTheCurrentDirectory)
{
    bool fits = false;
    unsetenv("SOUND");
    EXPECT_EQ(voicedriverpath(fits), "CT-VOICE.DRV");
    setenv("SOUND", "C:\\SB", 1);
    EXPECT_EQ(voicedriverpath(fits), "C:/SB/DRV/CT-VOICE.DRV");
    EXPECT_TRUE(fits);

    setenv("SOUND", dir.c_str(), 1);
    EXPECT_EQ(loadvoicedriver(), 0);
    ASSERT_NE(voicedriver, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(voicedriver) % 16, 0u);
    EXPECT_EQ(std::memcmp(voicedriver, "CT-VOICE.DRV zuk stand-in 1", 27), 0);
    closevoicedriver();
    EXPECT_EQ(voicedriver, nullptr);

    // Without SOUND: the current directory only.
    unsetenv("SOUND");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    EXPECT_EQ(loadvoicedriver(), 2);
    ASSERT_EQ(chdir((dir + "/DRV").c_str()), 0);
    EXPECT_EQ(loadvoicedriver(), 0);
    closevoicedriver();

    // SOUND names the directory above DRV; an overlong value finds nothing.
    setenv("SOUND", (dir + "/DRV").c_str(), 1);
    EXPECT_EQ(loadvoicedriver(), 2);
    std::string longdir = dir + "/" + std::string(200, 'x');
    setenv("SOUND", longdir.c_str(), 1);
    voicedriverpath(fits);
    EXPECT_FALSE(fits);
    EXPECT_EQ(loadvoicedriver(), 2);
}

TEST_F(DriverFiles, NoMemoryLeavesNothingAllocated)
{
    setenv("SOUND", dir.c_str(), 1);
    setfarbudget(1u << 30);
    uint32_t used = (1u << 30) - farcoreleft();
    setfarbudget(used + 100); // less than the file + 15
    EXPECT_EQ(loadvoicedriver(), 1);
    EXPECT_EQ(voicedriver, nullptr);
    EXPECT_EQ(farcoreleft(), 100u);
    setfarbudget(1u << 30);
}

// Files up to the 65,520 bytes a driver may have load whole, though the
// block with its 15 spare bytes is larger than the far heap's largest.
TEST_F(DriverFiles, FilesUpToTheLongestLoadWhole)
{
    setenv("SOUND", dir.c_str(), 1);
    for (size_t length : {size_t(65517), size_t(65518), size_t(65520), size_t(70000)}) {
        std::string image(length, 'd');
        image[0] = 'A';
        image[std::min<size_t>(length, 65520) - 1] = 'Z';
        std::ofstream(dir + "/DRV/CT-VOICE.DRV", std::ios::binary) << image;
        ASSERT_EQ(loadvoicedriver(), 0) << length;
        ASSERT_NE(voicedriver, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(voicedriver) % 16, 0u);
        EXPECT_EQ(voicedriver[0], 'A');
        EXPECT_EQ(voicedriver[std::min<size_t>(length, 65520) - 1], 'Z') << length;
        closevoicedriver();
    }
}

TEST_F(DriverFiles, InitialisingNeedsASoundCardAndTheStandIn)
{
    setenv("SOUND", dir.c_str(), 1);
    ASSERT_EQ(loadvoicedriver(), 0);
    EXPECT_NE(initvoicedriver(), 0); // --no-audio: no card
    closevoicedriver();

    audiocapturestart();
    ASSERT_EQ(loadvoicedriver(), 0);
    EXPECT_EQ(initvoicedriver(), 0);
    closevoicedriver();

    // Any other file in its place is not the stand-in: refused, not run.
    std::ofstream(dir + "/DRV/CT-VOICE.DRV", std::ios::binary) << "MZ\x90 some program";
    ASSERT_EQ(loadvoicedriver(), 0);
    EXPECT_NE(initvoicedriver(), 0);
}

TEST_F(DriverFiles, PlaysTheBlocksAfterTheHeaderAndStopsAtOnce)
{
    SKIP_WITHOUT_FARSIZE();
    setenv("SOUND", dir.c_str(), 1);
    audiocapturestart();
    ASSERT_EQ(loadvoicedriver(), 0);
    ASSERT_EQ(initvoicedriver(), 0);
    // A header whose data-offset field lies: the blocks are read at 26.
    std::vector<uint8_t> file = header();
    file[20] = 0xFF;
    std::vector<uint8_t> pcm(8000, 0);
    for (size_t i = 0; i < pcm.size(); i++)
        pcm[i] = uint8_t(128 + 100 * std::sin(double(i) * 0.3));
    file = cat({file, vocblock(1, cat({{tc8000, 0}, pcm})), {0}});
    uint8_t* buffer = farcopy(file);
    size_t start = audiocaptured().size();
    playvoice(buffer);
    delay(250);
    stopvoice();
    size_t stop = audiocaptured().size();
    delay(100);
    const auto& s = audiocaptured();
    span loud = loudspan(s, start, s.size());
    EXPECT_LE(loud.first, start + 20);
    EXPECT_EQ(loud.last, stop);
    // 8,000 Hz data resampled: the tone keeps its pitch (0.3 rad a sample).
    double hz = 8000 * 0.3 / (2 * M_PI);
    EXPECT_NEAR(frequencynear(s, start + 1000, start + 9000, hz, 20), hz, 1.0);
    // Played to its end, the whole second is heard, then silence.
    start = audiocaptured().size();
    playvoice(buffer);
    delay(1200);
    loud = loudspan(audiocaptured(), start, audiocaptured().size());
    EXPECT_NEAR(double(loud.last - loud.first), audiorate, 60);
    freevoice(buffer);
}

TEST_F(DriverFiles, ASoundRepeatedForHoursIsCutToTwoMinutes)
{
    SKIP_WITHOUT_FARSIZE();
    setenv("SOUND", dir.c_str(), 1);
    audiocapturestart();
    ASSERT_EQ(loadvoicedriver(), 0);
    ASSERT_EQ(initvoicedriver(), 0);
    // One second at 8,000 Hz is handed over whole.
    uint8_t* second = farcopy(
        cat({header(), vocblock(1, cat({{tc8000, 0}, std::vector<uint8_t>(8000, 200)})), {0}}));
    playvoice(second);
    EXPECT_NEAR(double(voicechannellength()), audiorate, 64);
    // 60,000 samples at 3,906 Hz repeated 65,535 times: 11 days of sound
    // from a 60 KB buffer.
    uint8_t* hours = farcopy(cat({header(),
                                  vocblock(6, le16(0xFFFE)),
                                  vocblock(1, cat({{0, 0}, std::vector<uint8_t>(60000, 250)})),
                                  vocblock(7, {}),
                                  {0}}));
    playvoice(hours);
    EXPECT_LE(voicechannellength(), size_t(audiorate) * 120);
    EXPECT_GE(voicechannellength(), size_t(audiorate) * 119);
    stopvoice();
    EXPECT_EQ(voicechannellength(), 0u);
    freevoice(second);
    freevoice(hours);
}

// The most a shot of a hostile file may add to the process's peak. The
// address checker holds freed memory back (its quarantine, 256 MB unless
// told otherwise) and adds shadow memory, so its builds peak higher for the
// same work; the faults this catches cost gigabytes.
#if defined(__SANITIZE_ADDRESS__)
constexpr long hostilepeakkb = (64 + 512) * 1024;
#else
constexpr long hostilepeakkb = 64 * 1024;
#endif

// Voice files of repeat loops, each at most 20 KB, as a damaged library
// could hold: every shot plays one, so each must be ready at once and in
// little memory (empty loops once took 12 s and 4 GB at every shot).
TEST_F(DriverFiles, LoopsOfAHostileFileCostNoTimeAtEveryShot)
{
    SKIP_WITHOUT_FARSIZE();
    setenv("SOUND", dir.c_str(), 1);
    audiocapturestart();
    ASSERT_EQ(loadvoicedriver(), 0);
    ASSERT_EQ(initvoicedriver(), 0);
    std::vector<uint8_t> sample = vocblock(1, {tc8000, 0, 200});
    std::vector<uint8_t> emptyloops, markers = cat({vocblock(6, le16(0xFFFE)), sample});
    while (emptyloops.size() < 20000)
        emptyloops = cat({emptyloops, vocblock(6, le16(0xFFFE)), vocblock(7, {})});
    while (markers.size() < 20000)
        markers = cat({markers, vocblock(4, le16(1))});
    markers = cat({markers, vocblock(7, {})});
    const std::vector<uint8_t>* files[] = {&emptyloops, &markers, &tworates()};
    for (const auto* blocks : files) {
        uint8_t* buffer = farcopy(cat({header(), *blocks, {0}}));
        struct rusage before, after;
        getrusage(RUSAGE_SELF, &before);
        auto start = std::chrono::steady_clock::now();
        for (int shot = 0; shot < 3; shot++) {
            playvoice(buffer);
            stopvoice();
        }
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(seconds, 3.0);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, hostilepeakkb) << "KB more at the peak";
        freevoice(buffer);
    }
}

TEST_F(DriverFiles, ABlockRunningPastTheBufferEndsTheSound)
{
    SKIP_WITHOUT_FARSIZE();
    setenv("SOUND", dir.c_str(), 1);
    audiocapturestart();
    ASSERT_EQ(loadvoicedriver(), 0);
    ASSERT_EQ(initvoicedriver(), 0);
    // 800 samples, then a block that claims 60,000 bytes of which the
    // buffer holds 2,000: the first is heard, the sound ends before the second.
    std::vector<uint8_t> first(800, 250);
    std::vector<uint8_t> file =
        cat({header(), vocblock(1, cat({{tc8000, 0}, first})), {1, 0x60, 0xEA, 0x00, tc8000, 0}});
    file.resize(file.size() + 2000, 10);
    uint8_t* buffer = farcopy(file);
    size_t start = audiocaptured().size();
    playvoice(buffer);
    delay(500);
    const auto& s = audiocaptured();
    span loud = loudspan(s, start, s.size());
    EXPECT_NEAR(double(loud.last - loud.first), 800.0 * audiorate / 8000, 40);
    for (size_t i = loud.first; i + 40 < loud.last; i++)
        ASSERT_GT(s[i], 0) << i; // never the second block's
    freevoice(buffer);
}

} // namespace

namespace {

// The samples the channel plays for `buffer`, played to its end.
std::vector<int16_t> played(uint8_t* buffer, int ms)
{
    size_t start = audiocaptured().size();
    playvoice(buffer);
    delay(ms);
    stopvoice();
    const auto& s = audiocaptured();
    return std::vector<int16_t>(s.begin() + long(start), s.end());
}

TEST_F(DriverFiles, RepeatsAreResampledAsOneStreamAndClipsAreKept)
{
    SKIP_WITHOUT_FARSIZE();
    setenv("SOUND", dir.c_str(), 1);
    audiocapturestart();
    ASSERT_EQ(loadvoicedriver(), 0);
    ASSERT_EQ(initvoicedriver(), 0);
    // 40 passes of 75 samples at 8,000 Hz are as long as the 3,000 samples
    // written out in one block: 16,537.5 at the output rate, not a sample
    // short for every pass.
    std::vector<uint8_t> body(75);
    for (size_t i = 0; i < body.size(); i++)
        body[i] = uint8_t(128 + 90 * std::sin(double(i) * 2 * M_PI / 25));
    std::vector<uint8_t> whole;
    for (int pass = 0; pass < 40; pass++)
        whole.insert(whole.end(), body.begin(), body.end());
    uint8_t* looped = farcopy(cat({header(),
                                   vocblock(6, le16(39)),
                                   vocblock(1, cat({{tc8000, 0}, body})),
                                   vocblock(7, {}),
                                   {0}}));
    uint8_t* plain = farcopy(cat({header(), vocblock(1, cat({{tc8000, 0}, whole})), {0}}));
    playvoice(looped);
    size_t looplength = voicechannellength();
    playvoice(plain);
    EXPECT_NEAR(double(looplength), 3000.0 * audiorate / 8000, 1.0);
    EXPECT_EQ(looplength, voicechannellength());

    // A clip played again sounds the same; after its buffer changed, it
    // sounds as the new bytes say.
    std::vector<int16_t> first = played(plain, 450), again = played(plain, 450);
    EXPECT_EQ(first, again);
    EXPECT_GT(loudspan(first, 0, first.size()).last, 16000u);
    std::memset(plain + 32, 128, whole.size()); // silence in place of the tone
    std::vector<int16_t> changed = played(plain, 450);
    EXPECT_EQ(loudspan(changed, 0, changed.size(), 50).last, 0u);
    freevoice(looped);
    freevoice(plain);
}

} // namespace
