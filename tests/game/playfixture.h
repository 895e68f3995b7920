// A small world for plays: tiles and sprites made with newblock, and a map
// written as "krizel.map" into a scratch directory that the test runs in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scroll/scroll.h"

using namespace zuk;

class playtest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // An empty (all open) map; cells are set with cell() before start().
    void newmap(int width, int height);
    uint8_t& cell(int column, int row) { return cells[row * width + column]; }
    // The map of the running play.
    int playcell(int column, int row) const;
    // Writes the map as "krizel.map".
    void writemapfile();
    // Writes the map and runs the play's set-up.
    void start();
    void frames(int count);
    objectrecord& ship() { return objecttable[0]; }
    std::string path(const char* name) const { return dir + "/" + name; }

    int width = 0, height = 0;
    std::vector<uint8_t> cells;
    std::string dir, olddir;
    bool playing = false;
};
