// The SDL backend's clocks (sdlclock.h).
#include "platform/sdl/sdlclock.h"

#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/inside/backend.h"

namespace zuk {

namespace sdl {

steady::time_point started;

uint64_t wallmicros()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - started).count());
}

std::atomic<bool> focusheld;

namespace {
bool holding;
uint64_t heldsince, heldtotal;
} // namespace

bool held()
{
    return focusheld || machinepaused();
}

uint64_t nowmicros()
{
    uint64_t wall = wallmicros();
    if (held()) {
        if (!holding) {
            holding = true;
            heldsince = wall;
        }
        return heldsince - heldtotal;
    }
    if (holding) {
        holding = false;
        heldtotal += wall - heldsince;
    }
    return wall - heldtotal;
}

int fps()
{
    return machineconfig().fps;
}

uint32_t countedticks;
uint64_t anchormicros;
uint32_t anchortick;

uint32_t currenttick()
{
    if (fps() <= 0) return countedticks;
    return anchortick + uint32_t((nowmicros() - anchormicros) * uint64_t(fps()) / 1000000);
}

uint64_t tickstart(uint64_t tick)
{
    if (tick <= anchortick) return anchormicros;
    return anchormicros + ((tick - anchortick) * 1000000 + uint64_t(fps()) - 1) / uint64_t(fps());
}

void sleepmicros(uint64_t us)
{
    if (us == 0) return;
#ifdef __EMSCRIPTEN__
    // A page has one thread, shared with the browser: a sleep there spins.
    // Waiting returns to the browser instead (Asyncify), which draws the
    // canvas and delivers the events meanwhile; its timers count in
    // milliseconds.
    emscripten_sleep(unsigned((us + 999) / 1000));
#else
    std::this_thread::sleep_for(std::chrono::microseconds(us));
#endif
}

} // namespace sdl

} // namespace zuk
