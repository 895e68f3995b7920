// FLI playback: a long animation played by playfli into a 320x200 frame
// buffer and through the clip window to the screen, and the same file
// decoded by ffmpeg in the same run (as a counter, with ffmpeg's own
// start-up taken out), so the two rates can be compared.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "anim/fli.h"
#include "anim/flidecode.h"
#include "anim/fliwriter.h"
#include "gfx/gfx.h"
#include "platform/machine.h"

namespace {

constexpr int animframes = 600;

// An intro-like animation: a star field scrolling under a few moving
// discs, a palette cycle every few frames, and a full redraw every 100.
std::string animationfile(const std::string& path, int frames)
{
    fliwriter w(0);
    std::vector<uint8_t> pixels(fliframesize), palette(768);
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < 256; ++i) {
            palette[3 * i] = static_cast<uint8_t>((i + (f / 4)) & 63);
            palette[3 * i + 1] = static_cast<uint8_t>((i / 4) & 63);
            palette[3 * i + 2] = static_cast<uint8_t>(63 - (i & 63));
        }
        int shift = (f / 100) * 7;
        for (int y = 0; y < fliheight; ++y)
            for (int x = 0; x < fliwidth; ++x) {
                unsigned h = static_cast<unsigned>((x + f * 2 + shift) * 73856093u ^ y * 19349663u);
                pixels[y * fliwidth + x] =
                    static_cast<uint8_t>(h % 97 == 0 ? 15 : (y + shift) / 25);
            }
        for (int d = 0; d < 4; ++d) {
            int cx = static_cast<int>(160 + 120 * std::sin(f * 0.03 + d * 1.6));
            int cy = static_cast<int>(100 + 70 * std::cos(f * 0.05 + d));
            for (int y = cy - 20; y <= cy + 20; ++y)
                for (int x = cx - 20; x <= cx + 20; ++x)
                    if (x >= 0 && x < fliwidth && y >= 0 && y < fliheight &&
                        (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 400)
                        pixels[y * fliwidth + x] =
                            static_cast<uint8_t>(40 + d * 20 + (x - cx + 20) / 3);
        }
        w.addframe(pixels.data(), palette.data());
    }
    std::string error;
    if (!w.save(path, error)) std::fprintf(stderr, "zukbench: %s\n", error.c_str());
    return path;
}

std::string scratchname(const char* what)
{
    return "/tmp/zukbench-" + std::string(what) + "-" + std::to_string(getpid()) + ".fli";
}

void removefiles()
{
    std::remove(scratchname("fli").c_str());
    std::remove(scratchname("fli1").c_str());
}

const std::string& longfile()
{
    static std::string path = [] {
        std::atexit(removefiles);
        return animationfile(scratchname("fli"), animframes);
    }();
    return path;
}

// Seconds of one ffmpeg decode of `path` to the null muxer, or -1.
double ffmpegseconds(const std::string& path)
{
    auto start = std::chrono::steady_clock::now();
    int status =
        std::system(("ffmpeg -v error -nostdin -i " + path + " -f null - >/dev/null 2>&1").c_str());
    if (status != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FliPlay(benchmark::State& state)
{
    const std::string& path = longfile();
    vgamode();
    block buffer = newblock(0, 0, 319, 199);
    fliframebuffer = buffer;
    setclip(26, 23, 295, 132);
    startfli(path.c_str());
    for (auto _ : state) {
        flidelay = 0;
        playfli(path.c_str());
        benchmark::DoNotOptimize(vgamemory[0]);
    }
    state.SetItemsProcessed(state.iterations() * animframes);
    fliframebuffer = nullptr;
    freeblock(buffer);
    setclip(0, 0, 319, 199);

    // ffmpeg over the same frames: the best of three runs of the long file,
    // less the best of three runs of a one-frame file (its start-up).
    static std::string one = animationfile(scratchname("fli1"), 1);
    double full = 1e9, startup = 1e9;
    for (int i = 0; i < 3; ++i) {
        full = std::min(full, ffmpegseconds(path));
        startup = std::min(startup, ffmpegseconds(one));
    }
    if (full > 0 && startup > 0 && full > startup) {
        state.counters["ffmpeg_frames_per_s"] = (animframes + 1 - 2) / (full - startup);
        state.counters["ffmpeg_with_startup_frames_per_s"] = (animframes + 1) / full;
    } else {
        state.counters["ffmpeg_frames_per_s"] = 0; // ffmpeg missing
    }
}
BENCHMARK(BM_FliPlay)->Unit(benchmark::kMillisecond)->UseRealTime();

// The chunk decoding alone, from memory, without the screen.
void BM_FliDecodeOnly(benchmark::State& state)
{
    const std::string& path = longfile();
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> file;
    if (f) {
        uint8_t buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            file.insert(file.end(), buf, buf + n);
        std::fclose(f);
    }
    std::vector<uint8_t> frame(fliframesize), palette(768);
    const fliallocator alloc{[](uint32_t n) -> void* { return std::malloc(n); }, std::free};
    for (auto _ : state) {
        flimemorysource in(file.data(), file.size());
        in.skip(128);
        for (int i = 0; i < animframes; ++i) {
            uint8_t header[16];
            in.read(header, 16);
            for (unsigned c = 0; c < fliword(header + 6); ++c) {
                uint8_t ch[6];
                in.read(ch, 6);
                flidecodechunk(in, flidword(ch), fliword(ch + 4), frame.data(), palette.data(),
                               alloc);
            }
        }
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetItemsProcessed(state.iterations() * animframes);
}
BENCHMARK(BM_FliDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
