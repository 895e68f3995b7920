// The SDL2 backend's entry points: the machine's waits (the retrace, a
// poll, a key, a delay) paced by the clock (sdlclock.cpp) and the display
// (sdldisplay.cpp), with the events (sdlevents.cpp) pumped in each, and
// the backend's start and close.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "platform/sdl/sdl.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sdl/sdlclock.h"
#include "platform/sdl/sdldisplay.h"
#include "platform/sdl/sdlevents.h"
#include "platform/sdl/sdlkeys.h"
#include "platform/sdl/sdlpad.h"
#include "platform/sdl/sdlpresent.h"
#include "platform/sdl/sdlrecord.h"

namespace zuk {

namespace {

using namespace sdl;

uint32_t frametick;   // the tick the last frame was shown in (or due)
uint32_t sampledtick; // the display clock as the program sees it (endstep())

// Waits for the next tick and shows the frame, like a frame shown at the
// vertical retrace. With vsync and the game at its own rate, the frame is
// shown only when a refresh of the display comes before the next frame is
// due: each refresh shows the newest frame, and a frame that a newer one
// overtakes before any refresh is never shown. With the game at the
// display's rate and a display that makes presents wait, the refresh
// itself is the tick.
void retrace()
{
    ++frames;
    const feelsettings& feel = settings().feel;
    const testsettings& test = settings().test;
    if (test.stallevery && frames % test.stallevery == 0)
        sleepmicros(uint64_t(test.stallms) * 1000);
    if (fps() <= 0) {
        ++countedticks;
        pump();
        presentifdue();
        return;
    }
    if (vsyncon && vsyncreal && feel.pace == feelsettings::displayrate) {
        pump();
        uint32_t before = currenttick();
        if (present()) {
            anchortick = std::max(before + 1, currenttick());
            anchormicros = nowmicros();
        } else {
            // Nothing new to show: the clock paces instead of the display.
            uint64_t next = tickstart(uint64_t(before) + 1), now = nowmicros();
            if (next > now) sleepmicros(next - now);
        }
        return;
    }
    // The frame's tick is the one after the last frame's: a frame a little
    // late (within that tick) goes at once and the next is on time again;
    // one later still has lost its tick, and the game runs that much slower.
    // A retrace always moves the clock on as the program sees it.
    uint32_t tick = currenttick(), due = std::max(frametick, sampledtick) + 1;
    frametick = tick > due ? tick : due;
    uint64_t start = tickstart(frametick), now = nowmicros();
    if (start > now) sleepmicros(start - now);
    pump();
    // Without vsync, and at the display's rate without a display that
    // makes presents wait, each tick is a refresh: every frame is shown.
    if (!vsyncon || feel.pace == feelsettings::displayrate) {
        present();
        return;
    }
    uint64_t wall = wallmicros();
    uint64_t refresh = nextrefresh(wall);
    uint64_t nextframe = tickstart(uint64_t(frametick) + 1) + (wall - nowmicros());
    if (refresh > nextframe) return; // a newer frame will be ready for that refresh
    // Without a display that waits, the frame goes out at the refresh of
    // our own clock.
    if (!vsyncreal && refresh > wall) sleepmicros(refresh - wall);
    present();
}

// The display clock as the program sees it: read at the end of each step,
// so that it moves only where input can come in, as it does in a replay.
// A recording notes where it moved otherwise than a headless replay's
// would (one tick a retrace, nothing for the other steps), and now and
// then a check of the picture and the random numbers.
uint32_t checkedsecond;

void endstep(bool retraced)
{
    uint32_t expected = retraced ? sampledtick + 1 : sampledtick;
    // A retrace's tick is its frame's, even when showing it took the clock
    // into the next: the next frame is then due at once, not a tick later.
    sampledtick = retraced && fps() > 0 ? frametick : std::max(sampledtick, currenttick());
    if (!record) return;
    if (sampledtick != expected) recordline("clock " + std::to_string(sampledtick));
    if (sampledtick / 70 != checkedsecond) {
        checkedsecond = sampledtick / 70;
        char hash[20];
        std::snprintf(hash, sizeof hash, "%016llx", (unsigned long long)machinecheck());
        recordline(std::string("check ") + hash);
    }
}

void swaitretrace()
{
    retrace();
    endstep(true);
}

void spoll()
{
    pump();
    presentifdue();
    SDL_Delay(1);
    endstep(false);
}

void swaitkey()
{
    pump();
    if (!keywaiting()) {
        presentifdue();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 5)) handle(e);
        pump();
    }
    endstep(false);
}

void sdelay(unsigned ms)
{
    uint64_t end = nowmicros() + uint64_t(ms) * 1000;
    for (;;) {
        pump();
        presentifdue();
        uint64_t now = nowmicros();
        if (now >= end) break;
        sleepmicros(std::min<uint64_t>(end - now, 5000));
    }
    endstep(false);
}

uint64_t smicros()
{
    return nowmicros();
}
uint32_t stick()
{
    return sampledtick;
}

void sclose()
{
    rememberwindow();
    closelogs();
    picturestop();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
    padstop();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Quit();
}

} // namespace

bool sdlstill()
{
    return held();
}

bool sdlstart(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("a display SDL can open (") + SDL_GetError() + ")";
        return false;
    }
    if (!realdisplay(error)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    started = steady::now();
    openwindow();
    if (!window || !renderer) {
        error = std::string("a window on the display (") + SDL_GetError() + ")";
        sclose();
        return false;
    }
    padstart();
    readbindings();
    // The keypad starts as the host's Num Lock has it.
    if (SDL_GetModState() & KMOD_NUM) biosdataarea[biosshiftflags] |= biosnumlock;
    openlogs();
    if (videomode() == 0x13) smodechanged(0x13);
    return true;
}

const machinebackend sdlbackend = {smodechanged, swaitretrace,  spoll,          swaitkey,
                                   sdelay,       smicros,       stick,          sclose,
                                   sdlaudioopen, sdlaudioclose, sdlaudiooutputs};

} // namespace zuk
