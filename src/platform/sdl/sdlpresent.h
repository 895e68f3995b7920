// The SDL backend's picture: video memory through the DAC, scaled into the
// window with the chosen filter, the mouse pointer and the pause mark over
// it. When to present is the display's business (sdldisplay.cpp); this draws.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace zuk {

// Makes the textures for `renderer`; false when the picture's cannot be made.
bool picturestart(SDL_Renderer* renderer);
void picturestop();

// The rectangle of the renderer's output that shows the 320 x 200 picture.
SDL_Rect outputrect();

// Draws the picture and presents it, unless nothing has changed since the
// last present (false then: nothing was sent to the display). `paused`
// adds the pause mark.
bool presentpicture(bool paused);
// The window lost its content: the next presentpicture() draws anyway.
void picturestale();

} // namespace zuk
