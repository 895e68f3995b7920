// Game controllers in the SDL backend: their buttons and sticks stand in
// for the keys and the mouse the game uses (sdlpad.cpp has the mapping).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace zuk {

// Where a controller's input goes: key presses and releases as set-1 make
// codes, and the mouse driver's position (x 0..639, y 0..199) and buttons.
struct padoutput {
    void (*key)(uint8_t make, bool extended, bool down);
    void (*pointer)(int x, int y, int buttons);
};

void padstart();
void padstop();
// Handles a controller event; false when the event is not a controller's.
bool padevent(const SDL_Event& e, const padoutput& out);
// At every pump: follows what the program does (pointer, play, key entry)
// and moves the pointer while the stick or the D-pad is held.
void padframe(const padoutput& out);
// The mouse buttons the controllers hold (driver bits: 1 left, 2 right).
int padmousebuttons();

} // namespace zuk
