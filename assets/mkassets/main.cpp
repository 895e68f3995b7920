// mkassets SOURCEDIR OUTDIR [--preview]
//
// Writes, under OUTDIR: tiles/tile_NNN.png and sprites/sprite_NNN.png (one
// indexed PNG a sprite, all in the game palette), quorvane.png, about.png,
// info.png, krizel.txt (the map as text) and the intro quorva.fli. With
// --preview it also writes enlarged contact sheets under OUTDIR/preview
// for looking at the art.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/fliwriter.h"
#include "formats/pngfile.h"
#include "mkassets.h"

using namespace zuk;

using namespace art;
namespace fs = std::filesystem;

namespace {

uint8_t pal[768];

bool save(const fs::path& path, const canvas& c)
{
    std::string error;
    if (!writepngindexed(path.string(), c.w, c.h, c.px.data(), pal, error)) {
        std::fprintf(stderr, "mkassets: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Scales a picture up by `k` for looking at it.
canvas enlarge(const canvas& c, int k)
{
    canvas o(c.w * k, c.h * k);
    for (int y = 0; y < o.h; y++)
        for (int x = 0; x < o.w; x++)
            o.set(x, y, c.get(x / k, y / k));
    return o;
}

// All sprites of a set side by side on a grey ground, numbered by position.
canvas sheet(const std::map<int, canvas>& set, int cell)
{
    int n = (int)set.size(), cols = 10;
    canvas o(cols * (cell + 2), ((n + cols - 1) / cols) * (cell + 2), level(grey, 3));
    int i = 0;
    for (auto& [num, c] : set) {
        int x = (i % cols) * (cell + 2) + 1, y = (i / cols) * (cell + 2) + 1;
        o.fill(x, y, x + cell - 1, y + cell - 1, 0);
        o.blit(c, x, y);
        i++;
    }
    return o;
}

std::string numbered(const char* stem, int n, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s_%0*d.png", stem, digits, n);
    return buf;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkassets SOURCEDIR OUTDIR [--preview] [--no-intro]\n");
        return 2;
    }
    fs::path src = argv[1], out = argv[2];
    bool preview = false, intro = true;
    for (int i = 3; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--preview")
            preview = true;
        else if (a == "--no-intro")
            intro = false;
    }
    makepalette(pal);
    glyphfont font;
    std::string error;
    if (!font.load((src / "little.txt").string(), error)) {
        std::fprintf(stderr, "mkassets: %s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    for (const char* d : {"tiles", "sprites"})
        fs::create_directories(out / d, ec);

    auto tiles = maketiles();
    for (auto& [n, c] : tiles)
        if (!save(out / "tiles" / numbered("tile", n, 3), c)) return 1;
    auto sprites = makesprites();
    for (auto& [n, c] : sprites)
        if (!save(out / "sprites" / numbered("sprite", n, 3), c)) return 1;
    canvas title = maketitle(font), about = makeabout(font), info = makeinfo(font);
    if (!save(out / "quorvane.png", title) || !save(out / "about.png", about) ||
        !save(out / "info.png", info))
        return 1;
    if (!makelevel((src / "krizel.lvl").string(), (out / "krizel.txt").string(), error)) {
        std::fprintf(stderr, "mkassets: %s\n", error.c_str());
        return 1;
    }
    if (intro) {
        // One frame a display tick: the player waits for the next tick
        // after each frame, so the header's speed only matters elsewhere.
        fliwriter fli(1);
        for (int i = 0; i < introframes; i++)
            fli.addframe(makeintroframe(i, introframes).px.data(), pal);
        if (!fli.save((out / "quorva.fli").string(), error)) {
            std::fprintf(stderr, "mkassets: %s\n", error.c_str());
            return 1;
        }
    }

    if (preview) {
        fs::create_directories(out / "preview", ec);
        save(out / "preview" / "tiles.png", enlarge(sheet(tiles, 16), 4));
        save(out / "preview" / "sprites.png", enlarge(sheet(sprites, 16), 4));
        save(out / "preview" / "title.png", enlarge(title, 3));
        save(out / "preview" / "about.png", enlarge(about, 3));
        save(out / "preview" / "info.png", enlarge(info, 4));
        save(out / "preview" / "intro.png", enlarge(makeintroframe(0, introframes), 3));
        // The whole level, in four strips one above the other.
        std::ifstream in(out / "krizel.txt");
        std::vector<std::vector<int>> rows;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream cells(line);
            rows.emplace_back();
            for (int v; cells >> v;)
                rows.back().push_back(v);
        }
        int cols = rows.empty() ? 0 : (int)rows[0].size(), strip = (cols + 3) / 4;
        canvas world(strip * 16, (int)rows.size() * 16 * 4 + 12, level(grey, 4));
        for (int r = 0; r < (int)rows.size(); r++)
            for (int col = 0; col < cols; col++) {
                int s4 = col / strip, x = (col % strip) * 16,
                    y = s4 * ((int)rows.size() * 16 + 4) + r * 16;
                auto t = tiles.find(rows[r][col]);
                if (t != tiles.end())
                    world.blit(t->second, x, y, true);
                else
                    world.fill(x, y, x + 15, y + 15, 0);
            }
        // The sign, where the game places it.
        int sx = 2940, sy = 60, s4 = sx / 16 / strip;
        world.blit(info, sx - s4 * strip * 16, s4 * ((int)rows.size() * 16 + 4) + sy);
        save(out / "preview" / "level.png", world);
    }
    return 0;
}
