// The window's filters done by the program: each output row and column is
// a blend of at most two of the picture's, found once for a size. Rows are
// widened once a picture row and then copied (or blended two at a time)
// into the output, so most of the work is straight copies.
#include "platform/sdl/sdlscale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace zuk {

namespace {

constexpr int picturewidth = 320;
constexpr int pictureheight = 200;

// An output coordinate's two picture coordinates and the weight of the
// second, 0..256 (0: the first alone).
struct tap {
    uint16_t a, b, weight;
};

// The taps of `outsize` coordinates over `insize` picture ones. Sharp:
// nearest up to k * insize (k the smallest whole factor reaching outsize),
// then linear down, sampling at pixel centres; at a whole multiple that is
// nearest exactly. Otherwise nearest at pixel centres.
std::vector<tap> taps(int insize, int outsize, bool sharp)
{
    std::vector<tap> t(static_cast<size_t>(outsize));
    int k = (outsize + insize - 1) / insize;
    int enlarged = k * insize;
    for (int o = 0; o < outsize; ++o) {
        tap& p = t[static_cast<size_t>(o)];
        if (!sharp || enlarged == outsize) {
            int s = sharp ? o / k : int((o + 0.5) * insize / outsize);
            p.a = p.b = static_cast<uint16_t>(std::min(s, insize - 1));
            p.weight = 0;
            continue;
        }
        double e = (o + 0.5) * enlarged / outsize - 0.5;
        if (e < 0) e = 0;
        int i0 = int(std::floor(e));
        int i1 = std::min(i0 + 1, enlarged - 1);
        int w = int(std::lround((e - i0) * 256));
        p.a = static_cast<uint16_t>(i0 / k);
        p.b = static_cast<uint16_t>(i1 / k);
        p.weight = static_cast<uint16_t>(p.a == p.b ? 0 : w);
        if (p.weight == 256) {
            p.a = p.b;
            p.weight = 0;
        }
    }
    return t;
}

// a and b blended, 8 bits a channel: b's part is w / 256.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t v = 256 - w;
    uint32_t low = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    uint32_t high = (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return low | high;
}

// Rows a and b blended into dst, `w` pixels, b's part weight / 256: each
// channel as a 16-bit lane, (a * (256 - w) + b * w) >> 8 as blend() has
// it (the sum never passes 16 bits), sixteen channels at a time.
void blendrow(uint32_t* dst, const uint32_t* a, const uint32_t* b, int w, uint32_t weight)
{
    typedef uint8_t bytes __attribute__((vector_size(16), aligned(1)));
    typedef uint16_t lanes __attribute__((vector_size(32)));
    const uint16_t wb = static_cast<uint16_t>(weight), wa = static_cast<uint16_t>(256 - weight);
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        bytes pa, pb;
        std::memcpy(&pa, a + x, sizeof pa);
        std::memcpy(&pb, b + x, sizeof pb);
        lanes sum =
            __builtin_convertvector(pa, lanes) * wa + __builtin_convertvector(pb, lanes) * wb;
        bytes out = __builtin_convertvector(sum >> 8, bytes);
        std::memcpy(dst + x, &out, sizeof out);
    }
    for (; x < w; ++x)
        dst[x] = blend(a[x], b[x], weight);
}

struct scaler {
    int w = 0, h = 0;
    bool sharp = false;
    std::vector<tap> columns, rows;
    int repeat = 0;                // the width a whole multiple, nearest: each pixel so many times
    std::vector<uint32_t> widened; // each picture row at the output's width
};

// Whole multiples of the picture's width come out of nearest (and sharp)
// as each pixel repeated: its colour looked up once, not once a column.
int repeatof(const std::vector<tap>& columns, int w)
{
    if (w % picturewidth != 0) return 0;
    const int k = w / picturewidth;
    for (int x = 0; x < w; ++x) {
        const tap& c = columns[size_t(x)];
        if (c.weight || c.a != x / k) return 0;
    }
    return k;
}

} // namespace

void scalepicture(const uint8_t* pixels, const uint32_t* colours, uint32_t* out, int pitch, int w,
                  int h, bool sharp)
{
    static scaler s;
    if (s.w != w || s.h != h || s.sharp != sharp) {
        s.w = w;
        s.h = h;
        s.sharp = sharp;
        s.columns = taps(picturewidth, w, sharp);
        s.repeat = repeatof(s.columns, w);
        s.rows = taps(pictureheight, h, sharp);
        s.widened.assign(size_t(w) * pictureheight, 0);
    }
    for (int y = 0; y < pictureheight; ++y) {
        const uint8_t* src = pixels + y * picturewidth;
        uint32_t* row = s.widened.data() + size_t(y) * size_t(w);
        if (s.repeat) {
            for (int x = 0; x < picturewidth; ++x, row += s.repeat)
                std::fill(row, row + s.repeat, colours[src[x]]);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const tap& c = s.columns[size_t(x)];
            uint32_t a = colours[src[c.a]];
            row[x] = c.weight ? blend(a, colours[src[c.b]], c.weight) : a;
        }
    }
    for (int y = 0; y < h; ++y) {
        const tap& r = s.rows[size_t(y)];
        auto* dst = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) +
                                                size_t(y) * size_t(pitch));
        const uint32_t* a = s.widened.data() + size_t(r.a) * size_t(w);
        if (!r.weight) {
            std::memcpy(dst, a, size_t(w) * 4);
            continue;
        }
        const uint32_t* b = s.widened.data() + size_t(r.b) * size_t(w);
        blendrow(dst, a, b, w, r.weight);
    }
}

} // namespace zuk
