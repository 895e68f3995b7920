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
// 1 when the first frame's colours are to be loaded (the first play, or a
// play that ended on a frame other than the first); 0 after a play's first
// frame, so that a looping intro does not reload the palette each time.
extern int16_t flipalettereload;
// The frame being played, from 1; it stays at the last one played, 0 for none.
extern int16_t fliframe;

// Clears the frame and the screen's lines and reads the speed of the file
// `name` into flidelay, without playing it.
void startfli(const char* name);
// Plays the file `name` once, frame by frame into fliframebuffer and the
// screen, waiting flidelay after each chunk; a key (kept in flilastkey)
// is read in between. A file that is no FLI ends the program (fatal).
void playfli(const char* name);

} // namespace zuk
