// The loss map: the whole level drawn from its own tiles, in four bands
// of 64 columns stacked top to bottom so that it reads on a screen, with
// the flights drawn over it.
#include <algorithm>
#include <cstring>

#include "autoplay.h"
#include "formats/pngfile.h"
#include "game/game.h"
#include "gfx/gfx.h"
#include "scroll/map.h"
#include "scroll/scroll.h"

using namespace zuk;

namespace {

constexpr int bandcolumns = 64;
constexpr int bandwidth = bandcolumns * 16;
// Under each band a strip shows how much energy was lost in each column.
constexpr int histogram = 24, gap = 6;

// Palette entries of the game's ramps (assets/README.md).
constexpr uint8_t white = 1, red = 143, darkred = 134, gold = 158, ice = 236, grey = 244;

struct picture {
    int w, h, rows;
    std::vector<uint8_t> px;
    int bandheight() const { return rows * 16 + histogram + gap; }
    // A world point in the band that holds its column.
    void set(int wx, int wy, uint8_t c)
    {
        if (wx < 0 || wy < 0 || wy >= rows * 16) return;
        const int band = wx / bandwidth;
        const int x = wx % bandwidth, y = band * bandheight() + wy;
        if (x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
};

void mark(picture& p, int x, int y, int size, uint8_t c)
{
    for (int k = -size; k <= size; k++) {
        p.set(x + k, y + k, c);
        p.set(x + k, y - k, c);
        p.set(x + k + 1, y + k, c);
        p.set(x + k + 1, y - k, c);
    }
}

} // namespace

bool writelossmap(const std::string& path, const std::vector<flight>& flights, std::string& error)
{
    uint8_t* map = loadmap("krizel.map");
    if (map == nullptr) {
        error = "cannot load krizel.map";
        return false;
    }
    const int bands = (mapwidth + bandcolumns - 1) / bandcolumns;
    picture p{bandwidth, 0, mapheight, {}};
    p.h = bands * p.bandheight();
    p.px.assign(size_t(p.w) * size_t(p.h), 0);

    for (int r = 0; r < mapheight; r++)
        for (int c = 0; c < mapwidth; c++) {
            const int t = map[r * mapwidth + c];
            const block b = t < spritesetsize ? tileset[t] : nullptr;
            for (int y = 0; y < 16; y++)
                for (int x = 0; x < 16; x++) {
                    uint8_t colour = 0;
                    if (b && x < blockwidth(b) && y < blockheight(b))
                        colour = b[4 + y * blockwidth(b) + x];
                    p.set(c * 16 + x, r * 16 + y, colour);
                }
        }
    freemap(map);
    // The sign the play hangs in the world, as the player sees it.
    if (const block sign = objectsprites[24])
        for (int y = 0; y < blockheight(sign); y++)
            for (int x = 0; x < blockwidth(sign); x++)
                if (const uint8_t colour = sign[4 + y * blockwidth(sign) + x])
                    p.set(2940 + x, 60 + y, colour);

    // The paths, faint; then the losses; then where each flight ended.
    for (const flight& f : flights)
        for (const auto& [x, y] : f.path)
            p.set(x + 8, y + 4, ice);
    std::vector<int> lost(size_t(mapwidth), 0);
    for (const flight& f : flights)
        for (const lossevent& l : f.losses) {
            mark(p, l.shipx + 8, l.shipy + 4, 3, red);
            const int c = std::clamp((l.shipx + 8) / 16, 0, int(mapwidth) - 1);
            lost[size_t(c)] += l.hits;
        }
    for (const flight& f : flights) {
        if (f.path.empty()) continue;
        const auto [x, y] = f.path.back();
        if (f.died) mark(p, x + 8, y + 4, 5, white);
        if (f.stuck) mark(p, x + 8, y + 4, 5, gold);
    }

    // The strip: one bar a column, as tall as the hits taken there (all
    // flights together), on a grey baseline.
    const int most = std::max(1, *std::max_element(lost.begin(), lost.end()));
    for (int c = 0; c < mapwidth; c++) {
        const int band = c / bandcolumns;
        const int base = band * p.bandheight() + mapheight * 16 + histogram - 1;
        const int x0 = (c % bandcolumns) * 16;
        for (int x = x0; x < x0 + 16; x++)
            p.px[size_t(base) * size_t(p.w) + size_t(x)] = grey;
        const int h =
            lost[size_t(c)] == 0 ? 0 : std::max(1, lost[size_t(c)] * (histogram - 2) / most);
        for (int y = 0; y < h; y++)
            for (int x = x0 + 2; x < x0 + 14; x++)
                p.px[size_t(base - 1 - y) * size_t(p.w) + size_t(x)] = y * 2 < h ? darkred : red;
    }
    return writepngindexed(path, p.w, p.h, p.px.data(), gamepalette, error);
}
