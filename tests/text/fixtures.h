// Fonts built in memory and a screen to draw them on.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "platform/machine.h"
#include "text/font.h"

// A glyph from rows of '#' and '.', each up to 8 x bpr long.
inline fontglyph glyphof(unsigned width, const std::vector<std::string>& rows)
{
    fontglyph g;
    g.width = static_cast<uint16_t>(width);
    g.height = static_cast<uint16_t>(rows.size());
    unsigned bpr = glyphbytesperrow(width);
    g.rows.assign(rows.size() * bpr, 0);
    for (std::size_t j = 0; j < rows.size(); ++j)
        for (std::size_t i = 0; i < rows[j].size(); ++i)
            if (rows[j][i] == '#') g.rows[j * bpr + i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return g;
}

inline std::vector<uint8_t> fontof(const std::vector<std::pair<int, fontglyph>>& glyphs)
{
    std::vector<fontglyph> table(fontcodes);
    for (const auto& [code, g] : glyphs)
        table[code] = g;
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(buildfont(table, file, error)) << error;
    return file;
}

// The screen after vgamode, cleared to `fill`.
class textscreen : public testing::Test {
  protected:
    void SetUp() override
    {
        vgamode();
        std::memset(vgamemory, 0xEE, vgasize);
        settextcolor(1);
        settextback(2);
        settextpaint(2);
    }
    static uint8_t at(int x, int y) { return vgamemory[y * 320 + x]; }
    // The pixels of a w x h area as rows of characters: the colour index
    // as a digit for 0..9, '-' for the untouched fill.
    static std::vector<std::string> area(int x0, int y0, int w, int h)
    {
        std::vector<std::string> rows;
        for (int y = y0; y < y0 + h; ++y) {
            std::string row;
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t v = at(x, y);
                row += v == 0xEE ? '-' : v < 10 ? static_cast<char>('0' + v) : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
};
