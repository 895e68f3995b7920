// mkicons TITLE.png SHIP.png OUTDIR SIZE...
//
// The game's desktop icon at each SIZE (OUTDIR/SIZExSIZE/zuk.png, RGBA): the
// player's ship from its sprite, enlarged by whole pixels so it stays as
// crisp as in the game, on a rounded square of the title picture's space.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/pngfile.h"

using namespace zuk;

namespace fs = std::filesystem;

namespace {

struct rgba {
    uint8_t r, g, b, a;
};

rgba colour(const pngimage& image, int x, int y)
{
    int i = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
    return {image.palette[i * 3], image.palette[i * 3 + 1], image.palette[i * 3 + 2], 255};
}

// Inside a square of side `size` with corners rounded by a sixth of it.
bool inside(int x, int y, int size)
{
    int r = std::max(2, size / 6);
    int cx = std::clamp(x, r, size - 1 - r);
    int cy = std::clamp(y, r, size - 1 - r);
    int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

bool makeicon(const pngimage& title, const pngimage& ship, int size, const fs::path& path)
{
    // The ship fills about seven eighths of the width; its sprite's colour 0
    // is transparent.
    int k = std::max(1, size * 7 / 8 / ship.width);
    int sx = (size - ship.width * k) / 2, sy = (size - ship.height * k) / 2;
    // The space behind it: a 16-pixel square of the title's left edge,
    // where only stars and nebula are, enlarged to the icon's size.
    std::vector<rgba> pixels(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            rgba& p = pixels[size_t(y) * size_t(size) + size_t(x)];
            if (!inside(x, y, size)) {
                p = {0, 0, 0, 0};
                continue;
            }
            p = colour(title, std::min(1 + x * 16 / size, title.width - 1),
                       std::min(24 + y * 16 / size, title.height - 1));
            int px = (x - sx) / k, py = (y - sy) / k;
            if (x >= sx && y >= sy && px < ship.width && py < ship.height &&
                ship.pixels[size_t(py) * size_t(ship.width) + size_t(px)] != 0)
                p = colour(ship, px, py);
        }
    fs::create_directories(path.parent_path());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(size);
    image.height = png_uint_32(size);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "mkicons: cannot write %s: %s\n", path.c_str(), image.message);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: mkicons TITLE.png SHIP.png OUTDIR SIZE...\n");
        return 2;
    }
    pngimage title, ship;
    std::string error;
    if (!readpngindexed(argv[1], title, error) || !readpngindexed(argv[2], ship, error)) {
        std::fprintf(stderr, "mkicons: %s\n", error.c_str());
        return 1;
    }
    if (title.width < 1 || ship.width < 1) return 1;
    for (int i = 4; i < argc; ++i) {
        int size = std::atoi(argv[i]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "mkicons: %s is not a size in 16..1024\n", argv[i]);
            return 2;
        }
        std::string dir = std::to_string(size) + "x" + std::to_string(size);
        if (!makeicon(title, ship, size, fs::path(argv[3]) / dir / "zuk.png")) return 1;
    }
    return 0;
}
