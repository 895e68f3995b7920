// The whole frame loop of a play, unpaced: frames a second. On the game's
// own level when the build has made its library, else on a small level of
// plain tiles. The ship holds fire and bomb, so shots fly, tiles break and
// explosions run as in a busy play, and a simple pilot steers it round
// the walls so that the view travels the whole world.
#include <benchmark/benchmark.h>
#include <unistd.h>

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

void benchframeloop(benchmark::State& state)
{
    vgamode();
    const std::string library = std::string(ZUK_BIN_DIR) + "/star.zuk";
    std::string scratch;
    char olddir[4096];
    if (getcwd(olddir, sizeof olddir) == nullptr) olddir[0] = 0;
    const bool reallevel = std::filesystem::exists(library);
    if (reallevel) {
        setlibrary(library.c_str());
        setpassword(ZUK_LIBRARY_PASSWORD);
        loadsprites(gamepalette, "scene.spr", tileset);
        loadsprites(gamepalette, "krizel.spr", objectsprites);
        objectsprites[24] = loadblock("info.blk");
        titlepicture = loadblock("quorvane.blk");
    } else {
        scratch = makeplainlevel();
        if (scratch.empty() || chdir(scratch.c_str()) != 0) {
            state.SkipWithError("no scratch directory for the level");
            return;
        }
    }
    soundoutput = -1;
    gameoptions[3] = 0; // the ship survives every hit: the play runs on

    std::memset(keystate, 0, sizeof keystate);
    setupplay();
    pilot ship;
    int64_t frames = 0, plays = 1;
    for (auto _ : state) {
        ship.steer();
        // At the world's end (or on Esc) a new play starts, untimed.
        if (playframe() || viewx >= worldmaxx) {
            state.PauseTiming();
            endplay();
            std::memset(keystate, 0, sizeof keystate);
            setupplay();
            ship = pilot();
            plays++;
            state.ResumeTiming();
        }
        frames++;
    }
    endplay();
    std::memset(keystate, 0, sizeof keystate);
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["plays"] = double(plays);
    state.SetLabel(reallevel ? "krizel.map from star.zuk" : "plain test level");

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

} // namespace

// Every frame is a display tick of virtual time, and a headless run stops
// after an hour of it (252,000 ticks): a fixed count of frames keeps well
// inside that, also with a few repetitions.
BENCHMARK(benchframeloop)->Name("frameloop")->Unit(benchmark::kMicrosecond)->Iterations(40000);
