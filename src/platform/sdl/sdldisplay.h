// The SDL backend's display: the window and its renderer, the display's
// refresh and the presents paced to it, fullscreen, the window's place
// remembered in the settings file, and screenshots.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace zuk {

namespace sdl {

extern SDL_Window* window;
extern SDL_Renderer* renderer;
extern uint32_t frames; // waitretrace() calls: the frame a present shows

// SDL falls back to drivers that show nothing when no display answers;
// false (with the reason) unless a real one did, or one asked for by name.
bool realdisplay(std::string& error);
// The window (hidden until mode 13h) and its renderer, from the settings;
// either is left null when it cannot be made.
void openwindow();
// The backend's modechanged(): 13h shows the window, any other hides it.
void smodechanged(int mode);

// With vsync a present waits for the display's next refresh.
extern bool vsyncon;   // presents are paced by the display's refresh
extern bool vsyncreal; // and the display makes them wait for it
// The first refresh after `wall` (or at it), on from the last one met.
uint64_t nextrefresh(uint64_t wall);

// Presents the picture unless it is unchanged; true when it was sent to
// the display.
bool present();
// From an input poll: presents when a refresh (or a tick) has come since
// the last present.
void presentifdue();

void togglefullscreen(); // F11
void savescreenshot();   // F12
// At exit: the window as the player left it goes into the settings file.
void rememberwindow();

} // namespace sdl

} // namespace zuk
