// The FLI animation player.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"

namespace zuk {

// The 320x200 block frames are decoded into; set by the caller.
extern block fliframebuffer;
// Milliseconds waited after every chunk; never below 0.
extern int16_t flidelay;
// The last character read during playback; kept between plays.
extern uint8_t flilastkey;
extern int16_t flipalettereload;
extern int16_t fliframe;

void startfli(const char* name);
void playfli(const char* name);

} // namespace zuk
