// The modder's guide: every block of commands marked `sh` in
// docs/modding.md runs, in order and as written, in a scratch folder.
#include <cmath>
#include <fstream>
#include <iterator>

#include "modkit.h"

namespace {

using modkitguide = modkittest;

// The samples of a PCM WAV file (8 or 16 bits, any channels interleaved),
// as fractions of full scale.
std::vector<double> wavsamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> out;
    auto u16 = [&](std::size_t at) { return unsigned(uint8_t(f[at]) | uint8_t(f[at + 1]) << 8); };
    auto u32 = [&](std::size_t at) { return u16(at) | uint32_t(u16(at + 2)) << 16; };
    if (f.size() < 12 || f.compare(0, 4, "RIFF") != 0 || f.compare(8, 4, "WAVE") != 0) return out;
    unsigned bits = 0;
    for (std::size_t at = 12; at + 8 <= f.size();) {
        std::size_t size = u32(at + 4), body = at + 8;
        if (f.compare(at, 4, "fmt ") == 0 && body + 16 <= f.size()) bits = u16(body + 14);
        if (f.compare(at, 4, "data") == 0) {
            std::size_t end = std::min(f.size(), body + size);
            if (bits == 16)
                for (std::size_t i = body; i + 1 < end; i += 2)
                    out.push_back(int16_t(u16(i)) / 32768.0);
            else if (bits == 8)
                for (std::size_t i = body; i < end; i++)
                    out.push_back((uint8_t(f[i]) - 128) / 128.0);
            break;
        }
        at = body + size + (size & 1);
    }
    return out;
}

TEST_F(modkitguide, TheRecipesRunAsWritten)
{
    for (const char* program : {"tiled", "timidity", "sox", "python3"})
        if (!have(program))
            GTEST_SKIP() << program << " is not installed (scripts/install-deps test)";
    std::string guide = readtext(std::string(ZUK_SOURCE_DIR) + "/docs/modding.md");
    std::string script = "set -eu\nZ='" + std::string(ZUK_SOURCE_DIR) + "'\nB='" + bin + "'\n";
    int blocks = 0;
    for (std::size_t at = guide.find("\n```sh\n"); at != std::string::npos;
         at = guide.find("\n```sh\n", at + 1)) {
        std::size_t from = at + 7, to = guide.find("\n```", from);
        ASSERT_NE(to, std::string::npos) << "a block without its end";
        blocks++;
        script +=
            "echo '--- block " + std::to_string(blocks) + "'\n" + guide.substr(from, to - from + 1);
    }
    ASSERT_GT(blocks, 15);
    std::ofstream(file("guide.sh")) << script;
    std::string output;
    EXPECT_EQ(sh("bash guide.sh", &output), 0) << output;
    // What the recipes leave: the modded files, the library, the pictures.
    for (const char* made : {"data/star.zuk", "mod/krizel.map", "mod/wicked.cmf", "mod/shoot1.voc",
                             "level-after.png", "check.png", "krizel.tmx", "scene.tsx"})
        EXPECT_TRUE(std::filesystem::exists(file(made))) << made << "\n" << output;
    // Every sound the recipes make is heard: a WAV of silence (a key
    // script that never reached the Sound Blaster, a song that never
    // started) fails here.
    int wavs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".wav") continue;
        wavs++;
        SCOPED_TRACE(entry.path().filename().string());
        std::vector<double> samples = wavsamples(entry.path().string());
        ASSERT_GT(samples.size(), 1000u);
        double sum = 0;
        for (double v : samples)
            sum += v * v;
        EXPECT_GT(std::sqrt(sum / double(samples.size())), 0.005) << "silent";
    }
    EXPECT_GE(wavs, 6);
    // The flight's shot: the new sound rises over the music at tick 200.
    std::vector<double> flight = wavsamples(file("shot.wav"));
    auto rms = [&](double from, double to) {
        double sum = 0;
        std::size_t a = std::size_t(from * 44100),
                    b = std::min(flight.size(), std::size_t(to * 44100));
        for (std::size_t i = a; i < b; i++)
            sum += flight[i] * flight[i];
        return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
    };
    EXPECT_GT(rms(200 / 70.0, 200 / 70.0 + 0.2), 1.5 * rms(190 / 70.0 - 0.2, 190 / 70.0));
}

} // namespace
