// The window's filters as the program scales the picture itself (for SDL's
// software renderer): nearest exactly at whole multiples, and between them
// the sharp filter giving every picture row the same height on the screen,
// softened only where two rows meet; nearest giving rows of two heights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sdl/sdlscale.h"

using namespace zuk;

namespace {

struct image {
    int w, h;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(w) + size_t(x)]; }
};

image scaled(const std::vector<uint8_t>& picture, const uint32_t* colours, int w, int h, bool sharp)
{
    image out{w, h, std::vector<uint32_t>(size_t(w) * size_t(h) + 8, 0xDEADBEEF)};
    // A pitch wider than the row, as a locked texture may have.
    std::vector<uint32_t> texture(size_t(w + 8) * size_t(h), 0xDEADBEEF);
    scalepicture(picture.data(), colours, texture.data(), (w + 8) * 4, w, h, sharp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.pixels[size_t(y) * size_t(w) + size_t(x)] =
                texture[size_t(y) * size_t(w + 8) + size_t(x)];
    for (int y = 0; y < h; ++y)
        for (int x = w; x < w + 8; ++x)
            EXPECT_EQ(texture[size_t(y) * size_t(w + 8) + size_t(x)], 0xDEADBEEF) << "past the row";
    return out;
}

TEST(ownscaling, wholemultiplesarenearestexactly)
{
    std::vector<uint8_t> picture(64000);
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u | uint32_t(i) * 0x010203u;
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t(i * 7 + i / 320 * 13);
    for (auto [k, sharp] : {std::pair{1, true}, {2, true}, {3, true}, {2, false}, {4, false}}) {
        image out = scaled(picture, colours, 320 * k, 200 * k, sharp);
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < out.w; ++x)
                ASSERT_EQ(out.at(x, y), colours[picture[size_t(y / k) * 320 + size_t(x / k)]])
                    << k << (sharp ? " sharp " : " nearest ") << x << "," << y;
    }
}

// Rows of white and black in turn: each picture row's height on the screen
// is its share of light (a white row) or of dark (a black one).
std::vector<double> rowheights(const image& out, int column)
{
    // Walking down the column: a pixel's light belongs to the white row
    // nearest it, its dark to the black row nearest it.
    std::vector<double> height(200, 0.0);
    for (int y = 0; y < out.h; ++y) {
        double v = (out.at(column, y) & 0xFF) / 255.0;
        double centre = (y + 0.5) * 200 / out.h - 0.5; // in picture rows
        int white = int(std::lround(centre / 2) * 2),
            black = int(std::lround((centre - 1) / 2) * 2 + 1);
        white = std::clamp(white, 0, 198);
        black = std::clamp(black, 1, 199);
        height[size_t(white)] += v;
        height[size_t(black)] += 1 - v;
    }
    return height;
}

TEST(ownscaling, sharprowsareevenandnearestrowstaketwoheights)
{
    std::vector<uint8_t> picture(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            picture[size_t(y) * 320 + size_t(x)] = uint8_t(y % 2 ? 0 : 1);
    uint32_t colours[256] = {0xFF000000u, 0xFFFFFFFFu};
    for (auto [w, h] : {std::pair{640, 480}, {960, 720}, {1000, 750}}) {
        image sharp = scaled(picture, colours, w, h, true);
        std::vector<double> rows = rowheights(sharp, w / 2);
        double per = h / 200.0;
        for (int i = 1; i < 199; ++i)
            EXPECT_NEAR(rows[size_t(i)], per, 0.25) << w << "x" << h << " row " << i;
        // Centred: the first and last rows keep their share too.
        EXPECT_NEAR(rows[0], per, 0.25) << w << "x" << h;
        EXPECT_NEAR(rows[199], per, 0.25) << w << "x" << h;
        // Softened only where two rows meet: every pixel is white, black or
        // one blend between them, and the columns all agree.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 37)
                ASSERT_EQ(sharp.at(x, y), sharp.at(w / 2, y)) << x << "," << y;

        image nearest = scaled(picture, colours, w, h, false);
        int run = 0;
        for (int y = 0; y < h; ++y) {
            uint32_t v = nearest.at(w / 2, y);
            ASSERT_TRUE(v == colours[0] || v == colours[1]) << "only picture colours";
            ++run;
            if (y + 1 == h || nearest.at(w / 2, y + 1) != v) {
                EXPECT_TRUE(run == int(per) || run == int(per) + 1)
                    << w << "x" << h << " run " << run;
                run = 0;
            }
        }
    }
}

} // namespace
