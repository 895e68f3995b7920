// The scroll engine's frame (updatescroll + drawobjects + showwindow)
// against a plain redraw of every visible tile and object into the window
// each frame, on a test world the size of the game's level, in the game's
// 17 x 7 window with the view moving as in a play.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "gfx/gfx.h"
#include "platform/machine.h"
#include "scroll/map.h"
#include "scroll/scroll.h"

using namespace zuk;

namespace {

constexpr int columns = 17, rows = 7;
constexpr int levelwidth = 200, levelheight = 12;

std::vector<uint8_t> worldcells;

block patternblock(int w, int h, int seed, bool holes)
{
    resetpage();
    block b = newblock(0, 0, w - 1, h - 1);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int c = 1 + (seed * 31 + x * 5 + y * 11) % 250;
            b[4 + y * w + x] = static_cast<uint8_t>(holes && (x + y) % 3 == 0 ? 0 : c);
        }
    return b;
}

// Tiles 1..40, sprites 1..12, a random level with some blank cells, and
// about twenty objects around the view: a ship, its shots, enemy shots.
void buildworld()
{
    static bool built = false;
    if (built) return;
    built = true;
    vgamode();
    for (int t = 1; t <= 40; t++)
        tileset[t] = patternblock(16, 16, t, false);
    for (int s = 1; s <= 12; s++)
        objectsprites[s] = s < 4 ? patternblock(6, 3, s, true) : patternblock(16, 16, s, true);
    std::mt19937 rng(5);
    worldcells.resize(levelwidth * levelheight);
    for (auto& c : worldcells)
        c = static_cast<uint8_t>(rng() % 5 == 0 ? blanktile : 1 + rng() % 40);
}

void placeobjects(int frame)
{
    std::memset(objecttable, 0, sizeof objecttable);
    lastobject = 150;
    objecttable[0] = {1, static_cast<int16_t>(viewx + 40), static_cast<int16_t>(viewy + 50), 4};
    for (int i = 1; i <= 10; i++)
        objecttable[26 + i] = {1, static_cast<int16_t>(viewx + 50 + 22 * i + frame % 7),
                               static_cast<int16_t>(viewy + 53), 3};
    for (int i = 0; i < 10; i++)
        objecttable[37 + i] = {1, static_cast<int16_t>(viewx + 30 * i + 3),
                               static_cast<int16_t>(viewy + (frame + 11 * i) % 100), 2};
    objecttable[26] = {1, static_cast<int16_t>(viewx + 120), static_cast<int16_t>(viewy + 70), 8};
}

// The view's path: one pixel a frame to the right, now and then three,
// with runs up and down as the ship moves off the middle.
void viewstep(int frame, int& dx, int& dy)
{
    dx = (frame / 100) % 4 == 3 ? 3 : 1;
    int phase = frame % 96;
    dy = phase < 8 ? 4 : (phase >= 48 && phase < 56) ? -4 : 0;
}

struct enginerun {
    int frame = 0;
    void start()
    {
        mapwidth = levelwidth;
        mapheight = levelheight;
        initscroll(columns, rows);
        scrollwindow(0, 2, worldcells.data());
        frame = 0;
    }
    void step()
    {
        if (viewx >= worldmaxx) scrollwindow(0, viewy / 16, worldcells.data());
        int dx, dy;
        viewstep(frame, dx, dy);
        scrolldx = static_cast<int16_t>(dx);
        scrolldy = static_cast<int16_t>(dy);
        placeobjects(frame);
        updatescroll(worldcells.data());
        drawobjects();
        showwindow(26, 22);
        frame++;
    }
    void stop() { endscroll(); }
};

// A rectangle of a block drawn at (x, y) on the page, cut to the window:
// the plain redraw's own copy, inline, with no call per tile.
inline void drawinline(block b, int x, int y, bool transparent)
{
    int w = blockwidth(b), h = blockheight(b);
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w - 1, static_cast<int>(winright));
    int y1 = std::min(y + h - 1, static_cast<int>(winbottom));
    for (int py = y0; py <= y1; py++) {
        const uint8_t* from = b + 4 + (py - y) * w + (x0 - x);
        uint8_t* to = page + py * 320 + x0;
        if (!transparent) {
            std::memcpy(to, from, static_cast<size_t>(x1 - x0 + 1));
        } else {
            for (int i = 0; i <= x1 - x0; i++)
                if (from[i]) to[i] = from[i];
        }
    }
}

// The same frames drawn the plain way: every tile the view touches and
// every visible object straight into the window page, then the window to
// the screen; with the toolkit's putblock and bar, or with the copies
// written inline.
template <bool inlinecopies> struct plainrun {
    int frame = 0;
    void start()
    {
        mapwidth = levelwidth;
        mapheight = levelheight;
        initscroll(columns, rows);
        viewx = 0;
        viewy = 32;
        frame = 0;
    }
    void step()
    {
        if (viewx >= worldmaxx) viewx = 0;
        int dx, dy;
        viewstep(frame, dx, dy);
        viewx = static_cast<int16_t>(std::clamp(viewx + dx, 0, static_cast<int>(worldmaxx)));
        viewy = static_cast<int16_t>(std::clamp(viewy + dy, 0, static_cast<int>(worldmaxy)));
        placeobjects(frame);
        setpage(windowpage);
        setclip(0, 0, winright, winbottom);
        for (int r = viewy / 16; r <= (viewy + winbottom) / 16; r++)
            for (int c = viewx / 16; c <= (viewx + winright) / 16; c++) {
                int t = worldcells[r * levelwidth + c];
                int px = 16 * c - viewx, py = 16 * r - viewy;
                if (t == blanktile) {
                    setcolor(0);
                    bar(px, py, px + 15, py + 15);
                } else if (inlinecopies) {
                    drawinline(tileset[t], px, py, false);
                } else {
                    putblock(px, py, tileset[t], 0);
                }
            }
        for (int i = 0; i <= lastobject; i++) {
            const objectrecord& o = objecttable[i];
            if (o.on != 1 || o.sprite < 0 || !objectsprites[o.sprite]) continue;
            block b = objectsprites[o.sprite];
            if (o.x < viewx + winright && o.y < viewy + winbottom && o.x + blockwidth(b) > viewx &&
                o.y + blockheight(b) > viewy) {
                if (inlinecopies)
                    drawinline(b, o.x - viewx, o.y - viewy, true);
                else
                    putblock(o.x - viewx, o.y - viewy, b, 1);
            }
        }
        copyrect(0, 0, winright, winbottom, windowpage, 26, 22, nullptr);
        frame++;
    }
    void stop() { endscroll(); }
};

template <class Run> void framesasecond(benchmark::State& state)
{
    buildworld();
    Run run;
    run.start();
    for (auto _ : state) {
        run.step();
        benchmark::DoNotOptimize(vgamemory[22 * 320 + 26]);
    }
    run.stop();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void scroll_engine(benchmark::State& state)
{
    framesasecond<enginerun>(state);
}
void scroll_plainredraw(benchmark::State& state)
{
    framesasecond<plainrun<false>>(state);
}
void scroll_plaininline(benchmark::State& state)
{
    framesasecond<plainrun<true>>(state);
}

template <class Run> double secondsfor(int frames)
{
    Run run;
    run.start();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; i++)
        run.step();
    auto t1 = std::chrono::steady_clock::now();
    run.stop();
    return std::chrono::duration<double>(t1 - t0).count();
}

// The three ways over the same frames, in turn, so that the ratios come
// from one run: how many times more frames a second the engine gives than
// a plain redraw through putblock, and than one with inline copies.
void scroll_engineoverplain(benchmark::State& state)
{
    buildworld();
    constexpr int frames = 2000;
    double engine = 0, plain = 0, inlined = 0;
    for (auto _ : state) {
        engine += secondsfor<enginerun>(frames);
        plain += secondsfor<plainrun<false>>(frames);
        inlined += secondsfor<plainrun<true>>(frames);
    }
    double n = static_cast<double>(state.iterations()) * frames;
    state.counters["engine frames/s"] = n / engine;
    state.counters["putblock redraw frames/s"] = n / plain;
    state.counters["inline redraw frames/s"] = n / inlined;
    state.counters["engine/putblock redraw"] = plain / engine;
    state.counters["engine/inline redraw"] = inlined / engine;
}

BENCHMARK(scroll_engine);
BENCHMARK(scroll_plainredraw);
BENCHMARK(scroll_plaininline);
BENCHMARK(scroll_engineoverplain)->Unit(benchmark::kMillisecond);

} // namespace
