// The text entry field: a short string edited in place on the graphics
// screen, with a blinking cursor on a grid of 8-pixel character cells.
#pragma once

#include <cstdint>

#include "text/font.h"

namespace zuk {

// Rows of the cursor bar within its 8-row cell. They start as 0 and 0, a
// one-pixel line along the cell's top, and change only with Insert; the
// shape carries over from one call to the next.
extern int16_t cursortop, cursorbottom;
// Keyboard polls in each blink phase (at least one).
extern int16_t blinkcount;
// The cursor's pixel row; its column is textpenx (text/font.h).
extern int16_t textpeny;

// Edits buf (room for maxlen + 1 bytes) at (x, y) in font f until Enter, or
// Esc, which restores the text as it was. Only characters of allowedchars
// are typed (an empty string accepts every printable character). Returns 1.
int textinput(int x, int y, char* buf, const char* allowedchars, int maxlen, font f);
// One blink of the cursor at (textpenx, textpeny) in the drawing colour.
void blinkcursor();
void setcursorshape(int top, int bottom);

} // namespace zuk
