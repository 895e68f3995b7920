// A screen to draw fonts on (the fonts are built with the shared kit's
// glyphof and fontof).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "platform/machine.h"
#include "support/fixtures.h"
#include "text/font.h"

using namespace zuk;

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
