// Small data built in memory for tests: sprite files, libraries, fonts.
// Each builder writes the format exactly as the game's own data has it,
// with what a test needs to vary (counts, tags, sizes) as arguments.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/bytes.h"
#include "formats/libfile.h"
#include "support/files.h"
#include "text/font.h"

using namespace zuk;

// A sprite file: `tag`, a palette whose entry i is (i, i/2, i/4) unless
// given, `count`, then the records as given (flag, and for flag 1 the
// size and pixels).
struct spriterecord {
    unsigned flag;
    unsigned width = 0, height = 0;
    uint8_t fill = 0;
};
inline bytes spritefilebytes(const std::vector<spriterecord>& records, int count = -1,
                             const char* tag = " Sprite File ", const bytes& palette = {})
{
    bytes b;
    b.reserve(785);
    b.push_back(0);
    b.push_back(0);
    for (int i = 0; i < 13; i++)
        b.push_back(uint8_t(tag[i]));
    for (int i = 0; i < 256; i++) {
        if (palette.size() == 768) {
            b.insert(b.end(), palette.begin() + 3 * i, palette.begin() + 3 * i + 3);
        } else {
            b.push_back(uint8_t(i & 63));
            b.push_back(uint8_t(i / 2 & 63));
            b.push_back(uint8_t(i / 4));
        }
    }
    putle16(b, unsigned(count < 0 ? int(records.size()) : count));
    for (const auto& r : records) {
        putle16(b, r.flag);
        if (r.flag != 1) continue;
        putle16(b, r.width);
        putle16(b, r.height);
        for (unsigned y = 0; y < r.height; y++)
            for (unsigned x = 0; x < r.width; x++)
                b.push_back(uint8_t(r.fill + x + y));
    }
    return b;
}

// A library of the named files (names upper case, 1..12 characters) under
// `password`, with the seed the tool would derive from them.
inline bytes libraryfile(const std::vector<std::pair<std::string, bytes>>& files,
                         const std::string& password)
{
    std::vector<std::string> names;
    std::vector<bytes> contents;
    for (const auto& [name, data] : files) {
        names.push_back(name);
        contents.push_back(data);
    }
    return buildlibrary(libcontentseed(names, contents), password, names, contents);
}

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

// A font file holding the given glyphs (every other code empty).
inline bytes fontof(const std::vector<std::pair<int, fontglyph>>& glyphs)
{
    std::vector<fontglyph> table(fontcodes);
    for (const auto& [code, g] : glyphs)
        table[code] = g;
    bytes file;
    std::string error;
    EXPECT_TRUE(buildfont(table, file, error)) << error;
    return file;
}
