// The whole frame loop of a play, unpaced: frames a second. On the game's
// own level when the build has made its library, else on a small level of
// plain tiles. The ship holds fire and bomb, so shots fly, tiles break and
// explosions run as in a busy play, and a simple pilot steers it round
// the walls so that the view travels the whole world.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/game.h"
#include "game/play.h"
#include "gfx/gfx.h"
#include "input/keyboard.h"
#include "resource/resource.h"
#include "scroll/map.h"
#include "scroll/scroll.h"
#include "zuksettings.h"

using namespace zuk;

namespace {

block plainblock(int w, int h, int colour)
{
    resetpage();
    setclip(0, 0, 319, 199);
    setcolor(colour);
    bar(0, 0, w - 1, h - 1);
    return newblock(0, 0, w - 1, h - 1);
}

// A level of plain tiles in a scratch directory: walls, breakable tiles
// and enemies of every kind, 200 columns by 7 rows.
std::string makeplainlevel()
{
    for (int t = 1; t <= 30; t++)
        tileset[t] = plainblock(16, 16, 32 + t);
    objectsprites[3] = plainblock(6, 2, 14);
    objectsprites[4] = plainblock(16, 8, 15);
    for (int s = 6; s <= 10; s++)
        objectsprites[s] = plainblock(16, 16, 40 + s);
    objectsprites[11] = plainblock(4, 4, 13);
    for (int s : {12, 13, 14, 22})
        objectsprites[s] = plainblock(4, 4, 12);
    objectsprites[24] = plainblock(8, 8, 11);

    char scratch[] = "/tmp/zukbenchXXXXXX";
    if (mkdtemp(scratch) == nullptr) return {};
    const std::string dir = scratch;
    const int width = 200, height = 7;
    uint8_t cells[width * height] = {};
    static const uint8_t kinds[] = {2, 4, 11, 16, 18, 23, 25, 27, 29, 20};
    for (int c = 0; c < width; c++) {
        cells[6 * width + c] = c % 5 == 0 ? 1 : 4;
        cells[0 * width + c] = c % 7 == 0 ? 9 : 18;
        if (c >= 20 && c % 6 == 0) cells[(1 + c % 4) * width + c] = kinds[c % 10];
    }
    FILE* f = std::fopen((dir + "/krizel.map").c_str(), "wb");
    if (f == nullptr) return {};
    std::fputc(width, f);
    std::fputc(height, f);
    std::fwrite(cells, 1, sizeof cells, f);
    std::fclose(f);
    return dir;
}

// Right all the time; when the ship makes no headway it climbs or dives,
// turning about each time it has been stuck a while.
struct pilot {
    int bestx = 0, stuck = 0;
    bool climbing = true;

    void steer()
    {
        const int x = objecttable[shiprecord].x;
        if (x > bestx) {
            bestx = x;
            stuck = 0;
        } else if (++stuck > 24) {
            climbing = !climbing;
            stuck = 1;
        }
        keystate[keyright] = 1;
        keystate[keyup] = stuck > 0 && climbing;
        keystate[keydown] = stuck > 0 && !climbing;
        keystate[keyctrl] = keystate[keyalt] = 1;
    }
};

// The game's level (or the plain one) loaded, a play set up, and the pilot
// flying it: one frame a step, a new play at the world's end.
struct flight {
    std::string scratch;
    char olddir[4096] = {};
    bool reallevel = false;
    pilot ship;
    int64_t plays = 1;

    bool start()
    {
        vgamode();
        const std::string library = std::string(ZUK_BIN_DIR) + "/star.zuk";
        if (getcwd(olddir, sizeof olddir) == nullptr) olddir[0] = 0;
        reallevel = std::filesystem::exists(library);
        if (reallevel) {
            setlibrary(library.c_str());
            setpassword(ZUK_LIBRARY_PASSWORD);
            loadsprites(gamepalette, "scene.spr", tileset);
            loadsprites(gamepalette, "krizel.spr", objectsprites);
            objectsprites[24] = loadblock("info.blk");
            titlepicture = loadblock("quorvane.blk");
        } else {
            scratch = makeplainlevel();
            if (scratch.empty() || chdir(scratch.c_str()) != 0) return false;
        }
        soundoutput = -1;
        gameoptions[3] = 0; // the ship survives every hit: the play runs on
        std::memset(keystate, 0, sizeof keystate);
        setupplay();
        ship = pilot();
        return true;
    }

    // One frame; true when it ended the play and a new one has begun
    // (the caller keeps that out of its timing).
    bool frame()
    {
        ship.steer();
        return playframe() || viewx >= worldmaxx;
    }

    void newplay()
    {
        endplay();
        std::memset(keystate, 0, sizeof keystate);
        setupplay();
        ship = pilot();
        plays++;
    }

    void stop()
    {
        endplay();
        std::memset(keystate, 0, sizeof keystate);
        freesprites(tileset);
        freesprites(objectsprites);
        if (reallevel) {
            freeblock(titlepicture);
            titlepicture = nullptr;
        } else {
            if (olddir[0] != 0 && chdir(olddir) != 0) std::perror("chdir");
            std::filesystem::remove_all(scratch);
        }
    }

    const char* label() const
    {
        return reallevel ? "krizel.map from star.zuk" : "plain test level";
    }
};

void benchframeloop(benchmark::State& state)
{
    flight f;
    if (!f.start()) {
        state.SkipWithError("no scratch directory for the level");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        // At the world's end (or on Esc) a new play starts, untimed.
        if (f.frame()) {
            state.PauseTiming();
            f.newplay();
            state.ResumeTiming();
        }
        frames++;
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["plays"] = double(f.plays);
    state.SetLabel(f.label());
    f.stop();
}

// A play frame against its bound: one memcpy of the bytes a frame moves at
// the least (the window assembled from the tile page, then copied to the
// screen: twice the 272 x 112 window), timed in turn in the same process,
// on the same hot cache.
void benchframeovercopy(benchmark::State& state)
{
    flight f;
    if (!f.start()) {
        state.SkipWithError("no scratch directory for the level");
        return;
    }
    constexpr size_t windowbytes = 272 * 112;
    static uint8_t from[2 * windowbytes], to[2 * windowbytes];
    std::memset(from, 7, sizeof from);
    constexpr int batch = 500;
    double framesecs = 0, copysecs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // A batch of frames is timed as the batch of copies is, with one
        // reading of the clock at each end; the rare new play at the world's
        // end is timed on its own and taken out.
        auto start = std::chrono::steady_clock::now();
        double untimed = 0;
        for (int i = 0; i < batch; i++) {
            if (f.frame()) {
                auto t0 = std::chrono::steady_clock::now();
                f.newplay();
                untimed +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            }
        }
        framesecs +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() -
            untimed;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < batch; i++) {
            std::memcpy(to, from, sizeof to);
            benchmark::DoNotOptimize(to);
            benchmark::ClobberMemory();
        }
        copysecs += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        frames += batch;
    }
    state.counters["frame us"] = framesecs / double(frames) * 1e6;
    state.counters["memcpy us"] = copysecs / double(frames) * 1e6;
    state.counters["frame/memcpy"] = framesecs / copysecs;
    state.SetLabel(f.label());
    f.stop();
}

} // namespace

// Every frame is a display tick of virtual time, and a headless run stops
// after an hour of it (252,000 ticks): a fixed count of frames keeps well
// inside that, also with a few repetitions.
BENCHMARK(benchframeloop)->Name("frameloop")->Unit(benchmark::kMicrosecond)->Iterations(40000);
BENCHMARK(benchframeovercopy)
    ->Name("frame_over_memcpy")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);
