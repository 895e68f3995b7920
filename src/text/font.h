// Bitmap fonts and text drawing, and the text state all text shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A font file loaded whole into far memory; null is the built-in 8x8 set.
using font = uint8_t*;

// Text state. vgamode() resets textpaint to 2, textcolor to 1, textback to 0.
extern int16_t textcolor;
extern int16_t textback;
// 0 foreground pixels only, 1 background pixels only, else both.
extern int16_t textpaint;
// x of the next character of a drawtext call (also the text field's cursor).
extern int16_t textpenx;

// The 8x8 shapes of codes 0..127 (the PC character set), 8 bytes a code.
extern const uint8_t builtin8x8[128][8];

// A font through the library (or from disk with none named), or null.
font loadfont(const char* name);
void drawtext(int x, int y, const char* str, font f);
// Draws one character and returns the pen advance.
int drawchar(int code, int x, int y, font f);
int textwidth(const char* str, font f);
int textheight(const char* str, font f);
void settextcolor(int c);
void settextback(int c);
void settextpaint(int mode);

// Bytes a glyph row takes: the width rounded up to whole bytes, 1 for a
// width of 0, and 9 for every width above 64.
unsigned glyphbytesperrow(unsigned width);

// ---------------------------------------------------------------- font files

// One glyph of a font being written: its pen advance, its row count and
// height x glyphbytesperrow(width) bytes of rows, most significant bit left.
struct fontglyph {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> rows;
};

inline constexpr int fontcodes = 128;
// The signature in a written font's header bytes 0..14 (never read back).
inline constexpr char fontsignature[15] = "ZUK FONT 1.0";

// A font file for codes 0..127: the header, the character table at byte 17,
// then the glyph records (identical records shared). False, with a message
// in `error`, when a glyph's rows do not match its size or the file would
// pass 65,532 bytes.
bool buildfont(const std::vector<fontglyph>& glyphs, std::vector<uint8_t>& file,
               std::string& error);
