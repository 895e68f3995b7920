// The SDL backend's keyboard: host keys as PC set-1 make codes, by the
// table of SDL scan codes (sdlkeys.cpp) or the settings file's [keys].
#pragma once

#include <SDL.h>

#include <cstdint>

namespace zuk {

namespace sdl {

struct setone {
    uint8_t make;
    bool extended; // sent after the E0 prefix
};

// Reads the settings file's [keys] section (SDL's key name = the script
// name of a PC key); a row naming no key is warned of and left out.
void readbindings();
// The PC key a host key sends: its binding, else the usual one; make 0 for
// a key the PC has not.
setone hostkey(SDL_Scancode code);

} // namespace sdl

} // namespace zuk
