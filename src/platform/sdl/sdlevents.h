// The SDL backend's events (sdlevents.cpp): each handed to the machine as
// the PC's keyboard, mouse or a window's doings.
#pragma once

#include <SDL.h>

namespace zuk {

namespace sdl {

void handle(const SDL_Event& e);
// Every event waiting, then the controllers and the input due by the clock;
// unfocused (with the focus pause on), waits here until the focus is back.
void pump();

} // namespace sdl

} // namespace zuk
