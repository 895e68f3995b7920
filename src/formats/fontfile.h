// Font files: a 15-byte header (not interpreted), at byte 15 the 16-bit
// position of the character table, which holds for every code 0..127 the
// 16-bit position of its glyph record: a 16-bit width (the pen advance), a
// 16-bit height, then the bit rows, most significant bit leftmost, each
// glyphbytesperrow(width) bytes. A font is used as loaded, so the codec
// finds glyphs in the bytes; the text module draws them and zuktool fnt
// writes and pictures fonts through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/limits.h"
#include "formats/report.h"

namespace zuk {

inline constexpr int fontcodes = 128; // character codes a font holds: 0..127
// The signature in a written font's header bytes 0..14 (never read back).
inline constexpr char fontsignature[15] = "ZUK FONT 1.0";

// Bytes a glyph row takes: the width rounded up to whole bytes, 1 for a
// width of 0, and 9 for every width above 64.
unsigned glyphbytesperrow(unsigned width);

// A glyph as found in a font's bytes: null rows when there is none.
struct fontglyphview {
    const uint8_t* rows = nullptr;
    unsigned width = 0;
    unsigned height = 0;
    unsigned bpr = 1;
};
// The glyph of `code` in a font of `size` bytes, as the drawing code reads
// it: codes outside 0..127, and a table entry or record that lies past the
// end, have none; of the rows only those the font holds count.
fontglyphview fontglyphat(const uint8_t* font, uint32_t size, int code);

// Every glyph of a whole font file, each with all its rows. Faults: not a
// font (shorter than its header or its table, or larger than a far
// buffer), a glyph outside the file, a glyph running past its end.
formatreport readfontfile(const uint8_t* data, std::size_t size,
                          std::vector<fontglyphview>& glyphs);

// One glyph of a font being written: its pen advance, its row count and
// height x glyphbytesperrow(width) bytes of rows, most significant bit left.
struct fontglyph {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> rows;
};

// A font file for codes 0..127: the header, the character table at byte 17,
// then the glyph records (identical records shared). False, with a message
// in `error`, when a glyph's rows do not match its size or the file would
// pass 65,532 bytes.
bool buildfont(const std::vector<fontglyph>& glyphs, std::vector<uint8_t>& file,
               std::string& error);

} // namespace zuk
