// The intro "quorva.fli": the fighter cruising past the planet Quorva.
//
// Every moving thing runs on a whole number of cycles over the length of
// the animation (star layers wrap the window exactly, the planet turns
// once, the ship bobs twice), so the last frame leads straight back into
// the first and the loop shows no seam.
#include "mkassets.h"

using namespace art;

namespace {

constexpr int X0 = 26, Y0 = 23, W = 270, H = 110;
constexpr double pi = 3.14159265358979323846;

struct scene {
    canvas clouds;               // W x H, wraps horizontally
    std::vector<double> surface; // planet map, 256 x 128 of 0..1
    canvas ship;
    scene() : clouds(W, H), surface(256 * 128)
    {
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                double n = fbm(x, y * 1.6, 54, 4, W, 5150);
                double cloud = std::max(0.0, n - 0.47) * 2.4;
                int col = shade(space, 0.04 + 0.1 * y / H, x, y);
                if (cloud > 0.07) col = shade(nebula, cloud * 0.7, x, y);
                clouds.set(x, y, col);
            }
        for (int y = 0; y < 128; y++)
            for (int x = 0; x < 256; x++) {
                double lat = (y / 127.0 - 0.5) * pi;
                double band = 0.5 + 0.5 * std::sin(lat * 9 + 2 * fbm(x, y, 32, 3, 256, 77));
                double storm = fbm(x, y * 2, 16, 3, 256, 91);
                surface[y * 256 + x] = 0.35 + 0.4 * band + 0.25 * (storm - 0.5);
            }
        ship = makesprites()[4];
    }
};

// A star layer: `count` stars wrapping the window, moving `cycles` window
// widths over the animation.
void starlayer(canvas& c, double t, int cycles, int count, uint32_t seed, int streak, int col1,
               int col2)
{
    for (int i = 0; i < count; i++) {
        double x0 = hash(seed, i, 1) % W;
        int y = (int)(hash(seed, i, 2) % H);
        double x = x0 - t * cycles * W;
        x = x - std::floor(x / W) * W;
        int xi = (int)x;
        for (int s = 0; s <= streak; s++) {
            int xx = (xi + s) % W;
            if (c.get(X0 + xx, Y0 + y) == 0 || c.get(X0 + xx, Y0 + y) < space + 6)
                c.set(X0 + xx, Y0 + y, s == 0 ? col1 : col2);
        }
    }
}

} // namespace

canvas makeintroframe(int i, int count)
{
    static scene sc;
    double t = (double)i / count; // 0..1 over the loop
    canvas c(320, 200, 0);
    // The nebula drifts one window width per loop.
    int shift = (int)std::floor(t * W);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            c.set(X0 + x, Y0 + y, sc.clouds.get((x + shift) % W, y));
    starlayer(c, t, 2, 90, 11, 0, star1, star1);
    starlayer(c, t, 4, 45, 12, 0, star2, star2);

    // A comet crossing once a loop, off screen at both ends of it.
    {
        double cx = W + 40 - t * (W + 80), cy = 14 + 26 * t;
        for (int k = 40; k >= 0; k--) {
            double x = cx + k, y = cy - k * 0.3;
            double fade = 1 - k / 40.0;
            for (int o = -1; o <= 1; o++) {
                int px = (int)std::floor(x), py = (int)std::floor(y) + o;
                if (px < 0 || px >= W || py < 0 || py >= H) continue;
                if (o != 0 && (k > 18 || hashf(k, o + 5, i % 2) > fade)) continue;
                if (hashf(k, i % 3, 1) > fade + 0.25) continue;
                c.set(X0 + px, Y0 + py, shade(ice, fade * (o == 0 ? 1.0 : 0.55), px, py));
            }
        }
        int hx = (int)std::floor(cx), hy = (int)std::floor(cy);
        if (hx >= 1 && hx < W - 1 && hy >= 1 && hy < H - 1) {
            c.set(X0 + hx, Y0 + hy, white);
            c.set(X0 + hx - 1, Y0 + hy, level(ice, 13));
            c.set(X0 + hx, Y0 + hy - 1, level(ice, 12));
            c.set(X0 + hx, Y0 + hy + 1, level(ice, 12));
        }
    }

    // Quorva, turning once a loop, lit from the upper left.
    double pcx = X0 + 196, pcy = Y0 + 96, pr = 70;
    for (int y = Y0; y < Y0 + H; y++)
        for (int x = X0 + 110; x < X0 + W; x++) {
            double dx = (x + 0.5 - pcx) / pr, dy = (y + 0.5 - pcy) / pr;
            double d2 = dx * dx + dy * dy;
            if (d2 > 1) {
                double d = std::sqrt(d2);
                if (d < 1.045 && dx + dy < 0.2)
                    c.set(x, y, shade(ice, (1.045 - d) * 14 * (0.2 - dx - dy), x, y));
                continue;
            }
            double nz = std::sqrt(1 - d2);
            double lon = std::atan2(dx, nz) / pi * 0.5 + 0.5; // 0..1 across the visible face
            double lat = std::asin(std::clamp(dy, -1.0, 1.0)) / pi + 0.5;
            int u = ((int)std::floor((lon * 0.5 + t) * 256) % 256 + 256) % 256;
            int v = std::clamp((int)(lat * 127), 0, 127);
            double l = std::max(0.0, -0.55 * dx - 0.45 * dy + 0.7 * nz);
            double val = sc.surface[v * 256 + u] * (0.15 + 0.95 * l);
            c.set(x, y, shade(dusk, val, x, y));
        }
    starlayer(c, t, 8, 22, 13, 3, star3, star2);

    // The fighter, twice its sprite size, bobbing gently with a flickering flame.
    int sx = X0 + 56, sy = Y0 + 40 + (int)std::lround(6 * std::sin(2 * pi * 2 * t));
    for (int y = 0; y < sc.ship.h; y++)
        for (int x = 0; x < sc.ship.w; x++) {
            int col = sc.ship.get(x, y);
            if (col) c.fill(sx + 2 * x, sy + 2 * y, sx + 2 * x + 1, sy + 2 * y + 1, col);
        }
    int flick = (int)(hash(i % 12, 3) % 4);
    for (int k = 0; k < 8 + flick; k++) {
        int fx = sx - 1 - k, col = level(fire, 15 - k * 2);
        for (int r = k > 4 ? 7 : 6; r <= (k > 4 ? 8 : 9); r++)
            c.set(fx, sy + r, col);
    }
    return c;
}
