// The queue of scripted input and screenshots, shared by both backends
// (the SDL backend delivers machineinput() events too).
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "platform/script.h"
#include "platform/stopsignals.h"

namespace zuk {

namespace {
std::multimap<uint32_t, scriptevent> queue;     // stamped by ticks
std::multimap<uint32_t, scriptevent> stepqueue; // stamped by the program's steps
// Stamps of the last event delivered from each queue, which inputusedup compares with the present
// tick and step.
uint32_t lasttick = 0, laststep = 0;
// Set by the first step-stamped event and kept even once stepqueue has run empty.
bool bysteps = false;
bool armed = false;
bool delivering = false;
bool divergencereported = false;
std::optional<uint32_t> clockrequest;
std::string scriptname = "the script";
} // namespace

void queueevents(const std::vector<scriptevent>& events)
{
    for (const auto& e : events) {
        if (e.what == scriptevent::option) continue;
        if (e.bystep) bysteps = true;
        auto& q = e.bystep ? stepqueue : queue;
        q.insert(q.end(), {e.tick, e}); // after equal keys: order kept
    }
}

// Step-stamped events stay queued.
void dropevents()
{
    queue.clear();
}

namespace {

void deliver(const scriptevent& e)
{
    (e.bystep ? laststep : lasttick) = e.tick;
    switch (e.what) {
    case scriptevent::key:
        keyboardkey(e.make, e.extended, e.down);
        break;
    case scriptevent::mouse:
        // The script's x counts 320 columns and the driver's 640: 160 goes in as 320, the scale
        // that readmouse halves again.
        mousemoved(e.x * 2, e.y, e.buttons);
        break;
    case scriptevent::shot:
        screenshot(startpath(e.path));
        break;
    case scriptevent::option:
        break;
    case scriptevent::clocktick:
        // Held until takeclock collects it; a second request before then replaces the first.
        clockrequest = uint32_t(e.number);
        break;
    case scriptevent::check:
        // Only the first divergence is reported, and after it the test stops before hashing the
        // whole picture again.
        if (!divergencereported && e.number != machinecheck()) {
            divergencereported = true;
            std::fprintf(stderr,
                         "%s: the replay has left the recording: at step %u (line %d of %s, tick "
                         "%u) the picture or the random numbers are not what was recorded\n",
                         settings().program.c_str(), unsigned(e.tick), e.line, scriptname.c_str(),
                         unsigned(displaytick()));
        }
        break;
    case scriptevent::quit:
        pcexit(0);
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
    // Overdue events go out too, in stamp order: with 3, 5, 5 and 9 queued, tick 5 delivers the
    // first three.
    while (!queue.empty() && queue.begin()->first <= tick) {
        // Copied and erased before delivery, so that code reached from deliver can change the
        // queue without invalidating the event in hand.
        scriptevent e = queue.begin()->second;
        queue.erase(queue.begin());
        deliver(e);
    }
    while (!stepqueue.empty() && stepqueue.begin()->first <= machinesteps()) {
        scriptevent e = stepqueue.begin()->second;
        stepqueue.erase(stepqueue.begin());
        deliver(e);
    }
    delivering = false;
}

// Delivers without waiting for the stamp to fall due: the whole group sharing the earliest stamp,
// from stepqueue while it holds anything. With steps 4, 4 and 7 queued, one call delivers both 4s.
// False means nothing was queued.
bool delivernext()
{
    endonstopsignal();
    auto& q = stepqueue.empty() ? queue : stepqueue;
    if (q.empty()) return false;
    if (delivering) return true;
    delivering = true;
    uint32_t stamp = q.begin()->first;
    while (!q.empty() && q.begin()->first == stamp) {
        scriptevent e = q.begin()->second;
        q.erase(q.begin());
        deliver(e);
    }
    delivering = false;
    return true;
}

// Looks at tick-stamped events only, and leaves tick untouched when there are none.
bool nextevent(uint32_t& tick)
{
    if (queue.empty()) return false;
    tick = queue.begin()->first;
    return true;
}

bool steppedscript()
{
    return bysteps;
}

// The comparisons are strict, so the last event's own tick still counts as in use: delivered at
// 50, it gives true from 51 on.
bool inputusedup(uint32_t tick)
{
    return queue.empty() && stepqueue.empty() && tick > lasttick &&
           (!bysteps || machinesteps() > laststep);
}

bool takeclock(uint32_t& tick)
{
    if (!clockrequest) return false;
    tick = *clockrequest;
    clockrequest.reset();
    return true;
}

void namescript(const std::string& name)
{
    scriptname = name;
}

// The order and sizes of the hashed pieces are part of the result: changing either makes earlier
// recorded checks mismatch.
uint64_t machinecheck()
{
    // FNV-1a over what a divergence would show first.
    uint64_t h = 14695981039346656037ull;
    auto add = [&](const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    add(vgamemory, vgasize);
    add(dacregisters(), 768);
    uint32_t r = pcrandstate();
    add(reinterpret_cast<const uint8_t*>(&r), sizeof r);
    return h;
}
bool scriptarmed()
{
    return armed;
}
void armscript()
{
    armed = true;
}

} // namespace zuk
