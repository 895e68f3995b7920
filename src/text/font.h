// Bitmap fonts and text drawing, and the text state all text shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/fontfile.h"

namespace zuk {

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

// Glyph lookup, font files and their writer: formats/fontfile.h.

} // namespace zuk
