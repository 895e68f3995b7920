// The SDL backend's events: the keyboard, the mouse mapped onto the
// driver's 640 x 200 range with the pointer drawn over the picture, the
// controllers (sdlpad.cpp), the window's focus and exposure, and the audio
// device's comings and goings, each handed to the machine.
#include "platform/sdl/sdlevents.h"

#include <algorithm>
#include <string>

#include "platform/audio.h"
#include "platform/inside/backend.h"
#include "platform/script.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sdl/sdlclock.h"
#include "platform/sdl/sdldisplay.h"
#include "platform/sdl/sdlkeys.h"
#include "platform/sdl/sdlpad.h"
#include "platform/sdl/sdlpresent.h"
#include "platform/sdl/sdlrecord.h"
#include "platform/stopsignals.h"

namespace zuk {

namespace sdl {
namespace {

bool hostcursorshown = true;
// The buttons as the window's own button events left them (driver bits: 1
// left, 2 right, 4 middle). Each press and release counts on its own, so a
// click whose two halves arrive in one batch still reaches the driver.
int heldbuttons;
// The keys held as the window got the focus (the Alt of Alt+Tab, the keys
// of a desktop's shortcut), which SDL then reports pressed: they were
// meant for the desktop, and like the key that ends a Pause they do
// nothing in the game, nor their repeats, until they are let go.
bool heldatfocus[SDL_NUM_SCANCODES];

void notekeysheld()
{
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int i = 0; i < SDL_NUM_SCANCODES; i++)
        heldatfocus[i] = i < count && state[i];
}

int driverbuttons(uint32_t state)
{
    return (state & SDL_BUTTON_LMASK ? 1 : 0) | (state & SDL_BUTTON_RMASK ? 2 : 0) |
           (state & SDL_BUTTON_MMASK ? 4 : 0);
}

void mouseevent(int wx, int wy, int buttons)
{
    if (!renderer) return;
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    // Window coordinates to output pixels (they differ on scaled displays).
    int px = int(int64_t(wx) * ow / std::max(ww, 1));
    int py = int(int64_t(wy) * oh / std::max(wh, 1));
    SDL_Rect r = outputrect();
    bool inside = px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h;
    bool hide = inside && mouseinstalled();
    if (hide == hostcursorshown) {
        SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        hostcursorshown = !hide;
    }
    if (!mouseinstalled() || r.w <= 0 || r.h <= 0) return;
    int x = int(int64_t(px - r.x) * 640 / r.w);
    int y = int(int64_t(py - r.y) * 200 / r.h);
    mousemoved(x, y, buttons | padmousebuttons());
    recordmouse();
}

// The pointer as a controller moves it and its buttons, with the window's
// own buttons still held.
void padpointer(int x, int y, int buttons)
{
    if (!mouseinstalled()) return;
    mousemoved(x, y, heldbuttons | buttons);
    recordmouse();
}

// A key press or release from the keyboard or a controller.
void sendkey(uint8_t make, bool extended, bool down)
{
    std::string name = keyname(make, extended);
    if (!name.empty()) recordline((down ? "down " : "up ") + name);
    keyboardkey(make, extended, down);
}

const padoutput padout = {sendkey, padpointer};

} // namespace

void handle(const SDL_Event& e)
{
    if (e.type == SDL_AUDIODEVICEREMOVED) {
        sdlaudioevent(e);
        return;
    }
    if (padevent(e, padout)) return;
    switch (e.type) {
    case SDL_QUIT:
        recordline("quit");
        pcexit(0);
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        SDL_Scancode code = e.key.keysym.scancode;
        if (code >= 0 && code < SDL_NUM_SCANCODES && heldatfocus[code]) {
            if (!down) heldatfocus[code] = false;
            return;
        }
        if (code == SDL_SCANCODE_F11 || code == SDL_SCANCODE_F12) {
            if (down && !e.key.repeat)
                code == SDL_SCANCODE_F11 ? togglefullscreen() : savescreenshot();
            return;
        }
        setone k = hostkey(code);
        if (k.make) sendkey(k.make, k.extended, down);
        return;
    }
    case SDL_MOUSEMOTION:
        // A motion carries the buttons as they were when it happened.
        heldbuttons = driverbuttons(e.motion.state);
        mouseevent(e.motion.x, e.motion.y, heldbuttons);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int bit = driverbuttons(SDL_BUTTON(e.button.button));
        heldbuttons = e.type == SDL_MOUSEBUTTONDOWN ? heldbuttons | bit : heldbuttons & ~bit;
        mouseevent(e.button.x, e.button.y, heldbuttons);
        return;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && settings().feel.focuspause)
            focusheld = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            focusheld = false;
            notekeysheld();
        }
        if (e.window.event == SDL_WINDOWEVENT_LEAVE && !hostcursorshown) {
            SDL_ShowCursor(SDL_ENABLE);
            hostcursorshown = true;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            picturestale(); // show it again at the next chance
        return;
    default:
        return;
    }
}

void pump()
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
    // Unfocused (with the focus pause on), the machine stands still here
    // until the window has the focus again, showing that it is paused. A
    // stop signal ends it here as at any other pump point: the player who
    // closes a terminal or presses Ctrl-C in it has left the window.
    while (focusheld) {
        endonstopsignal();
        present();
        if (SDL_WaitEventTimeout(&e, 50)) handle(e);
    }
    padframe(padout);
    deliverdue(currenttick());
    sdlaudiowatch();
    audiosync();
}

} // namespace sdl

} // namespace zuk
