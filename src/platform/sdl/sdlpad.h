// Game controllers in the SDL backend: their buttons and sticks stand in
// for the keys the game uses.
#pragma once

#include <SDL.h>

#include <cstdint>

using padkeysender = void (*)(uint8_t make, bool extended, bool down);

void padstart();
void padstop();
// Handles a controller event, sending key presses and releases through
// `send`; false when the event is not a controller's.
bool padevent(const SDL_Event& e, padkeysender send);
