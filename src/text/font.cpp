// Bitmap fonts and text drawing.
#include "text/font.h"

int16_t textcolor = 0, textback = 0, textpaint = 0, textpenx = 0;
