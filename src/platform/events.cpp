// The queue of scripted input and screenshots, shared by both backends
// (the SDL backend delivers machineinput() events too).
#include <map>

#include "platform/backend.h"
#include "platform/machine.h"
#include "platform/script.h"
#include "platform/stopsignals.h"

namespace {
std::multimap<uint32_t, scriptevent> queue;
uint32_t lasttick = 0;
bool armed = false;
bool delivering = false;
} // namespace

void queueevents(const std::vector<scriptevent>& events)
{
    for (const auto& e : events)
        queue.insert(queue.end(), {e.tick, e}); // after equal keys: order kept
}

namespace {

void deliver(const scriptevent& e)
{
    lasttick = e.tick;
    switch (e.what) {
    case scriptevent::key:
        keyboardkey(e.make, e.extended, e.down);
        break;
    case scriptevent::mouse:
        mousemoved(e.x * 2, e.y, e.buttons);
        break;
    case scriptevent::shot:
        screenshot(startpath(e.path));
        break;
    }
}

} // namespace

void deliverdue(uint32_t tick)
{
    // A vector-9 handler that polls must not deliver the rest of the queue
    // from inside this loop.
    endonstopsignal(); // every backend's pump points come through here
    if (delivering) return;
    delivering = true;
    while (!queue.empty() && queue.begin()->first <= tick) {
        scriptevent e = queue.begin()->second;
        queue.erase(queue.begin());
        deliver(e);
    }
    delivering = false;
}

bool delivernext()
{
    endonstopsignal();
    if (queue.empty()) return false;
    if (delivering) return true;
    delivering = true;
    uint32_t stamp = queue.begin()->first;
    while (!queue.empty() && queue.begin()->first == stamp) {
        scriptevent e = queue.begin()->second;
        queue.erase(queue.begin());
        deliver(e);
    }
    delivering = false;
    return true;
}

bool nextevent(uint32_t& tick)
{
    if (queue.empty()) return false;
    tick = queue.begin()->first;
    return true;
}

uint32_t lastdelivered()
{
    return lasttick;
}
bool scriptarmed()
{
    return armed;
}
void armscript()
{
    armed = true;
}
