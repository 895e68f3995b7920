// The headless backend: no window, virtual time. A tick passes when the
// program waits for it, every input poll costs a millisecond, and a
// blocking key wait jumps straight to the next scripted event, so a run
// takes as long as its computing does, and the same script always gives
// the same run.
#include <algorithm>
#include <cstdio>

#include "platform/audio.h"
#include "platform/headless/headless.h"
#include "platform/inside/backend.h"
#include "platform/machine.h"

namespace zuk {

namespace {

uint64_t now; // virtual microseconds since start-up

uint64_t rate()
{
    int fps = machineconfig().fps;
    return fps > 0 ? uint64_t(fps) : 70; // no pacing means nothing in virtual time
}

uint32_t tickat(uint64_t micros)
{
    return uint32_t(micros * rate() / 1000000);
}
uint64_t tickstart(uint64_t tick)
{
    return (tick * 1000000 + rate() - 1) / rate();
}

[[noreturn]] void stop(const char* why)
{
    std::fprintf(stderr, "%s: headless run stopped at tick %u: %s\n", settings().program.c_str(),
                 unsigned(tickat(now)), why);
    pcexit(3);
}

void advance(uint64_t to)
{
    // A long jump (a key wait, a delay) ends at the tick limit, not beyond.
    if (tickat(to) > settings().run.maxticks) to = tickstart(settings().run.maxticks);
    if (to > now) now = to;
    audiosync();
    deliverdue(tickat(now));
    // A recording's clock: the window's display clock read this tick from
    // this step on (its frame was late, or a poll saw time pass).
    uint32_t recorded = 0;
    if (takeclock(recorded) && tickstart(recorded) > now) {
        now = tickstart(std::min(recorded, settings().run.maxticks));
        audiosync();
    }
    uint32_t tick = tickat(now);
    if (tick >= settings().run.maxticks) stop("the tick limit (--max-ticks) was reached");
}

void hmode(int) {}

void hwaitretrace()
{
    advance(tickstart(tickat(now) + 1));
}

void hpoll()
{
    // A poll in the tick of the last event still belongs to it: the
    // program gets the chance to see what that event brought.
    if (scriptarmed() && inputusedup(tickat(now)))
        stop("the input script and the screenshots are used up");
    // Replaying a recording, time moves only where the recording says.
    advance(steppedscript() ? now : now + 1000);
}

void hwaitkey()
{
    // Paused, the clock stands still: the next scripted event comes at
    // once, at the tick the pause began.
    if (machinepaused()) {
        if (!delivernext()) stop("paused, and no input is scripted to end the pause");
        return;
    }
    if (keywaiting()) return;
    uint32_t next = 0;
    if (steppedscript()) {
        // The key a recorded wait ended with came at the wait's own step;
        // one that has not come means the replay went its own way: the
        // next events are given at once rather than never.
        advance(now);
        if (keywaiting()) return;
        if (delivernext()) return;
    }
    if (!nextevent(next))
        stop(scriptarmed() ? "waiting for a key after the input script was used up"
                           : "waiting for a key, and no input is scripted");
    uint64_t at = tickstart(next);
    advance(at > now + 1000 ? at : now + 1000);
}

void hdelay(unsigned ms)
{
    advance(steppedscript() ? now : now + uint64_t(ms) * 1000);
}
uint64_t hmicros()
{
    return now;
}
uint32_t htick()
{
    return tickat(now);
}
void hclose() {}

} // namespace

// No audio device: the mix is rendered as machine time moves on.
const machinebackend headlessbackend = {hmode, hwaitretrace, hpoll,   hwaitkey, hdelay, hmicros,
                                        htick, hclose,       nullptr, nullptr,  nullptr};

} // namespace zuk
