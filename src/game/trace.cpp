// The play trace: a line of JSON for every frame and every sound effect,
// so that a headless run can be checked frame by frame.
#include "game/trace.h"

#include <cstdio>
#include <string>

#include "game/play.h"
#include "host/safefile.h"
#include "platform/machine.h"
#include "scroll/scroll.h"

using namespace zuk;

namespace {

// Written through the safe writer, and completed by every end of the
// program (a fatal end and a signal too).
safefile tracefile;
bool tracefailed = false;
bool exitregistered = false;
bool pathset = false;
std::string tracepathoverride;
std::string optionpath; // --trace

void closetrace()
{
    if (!tracefile.isopen()) return;
    std::string error;
    if (!tracefile.commit(error)) std::fprintf(stderr, "zuk: %s\n", error.c_str());
}

// At exit: anything written later (by another exit routine) must not open
// the file afresh, which would empty it.
void endtrace()
{
    closetrace();
    tracefailed = true;
}

const char* currentpath()
{
    if (pathset) return tracepathoverride.empty() ? nullptr : tracepathoverride.c_str();
    return optionpath.empty() ? nullptr : optionpath.c_str();
}

// The file, opened at the first write; nullptr when no trace is asked for.
FILE* tracestream()
{
    if (tracefile.isopen() || tracefailed) return tracefile.stream(); // open, or closed for good
    const char* path = currentpath();
    if (path == nullptr || *path == 0) return nullptr;
    std::string error;
    // A log: made safely (a fresh file, never one planted under the name),
    // then put in place at once, so that it can be followed while the
    // game runs.
    if (!tracefile.open(path, error) || !tracefile.publish(error)) {
        std::fprintf(stderr, "zuk: the trace: %s\n", error.c_str());
        tracefailed = true;
        return nullptr;
    }
    if (!exitregistered) {
        pcatexit(endtrace);
        exitregistered = true;
    }
    return tracefile.stream();
}

} // namespace

void traceframe()
{
    FILE* f = tracestream();
    if (f == nullptr) return;
    int shots = 0;
    for (int i = 1; i < playershots; i++)
        shots += playershottable[i].state == 1;
    int alive = 0;
    for (int i = 0; i < enemycount; i++)
        alive += enemytable[i].tile != 0;
    const objectrecord& ship = objecttable[shiprecord];
    std::fprintf(f,
                 "{\"frame\":%d,\"tick\":%u,\"viewx\":%d,\"viewy\":%d,\"shipx\":%d,\"shipy\":%d,"
                 "\"energy\":%d,\"bomb\":%d,\"shots\":%d,\"enemyshots\":%d,\"enemies\":%d}\n",
                 int(playframecount), unsigned(displaytick()), viewx, viewy, ship.x, ship.y, energy,
                 bombstate, shots, activeenemyshots, alive);
}

void tracesound(int code)
{
    FILE* f = tracestream();
    if (f == nullptr) return;
    std::fprintf(f, "{\"tick\":%u,\"sound\":%d}\n", unsigned(displaytick()), code);
}

void traceflush()
{
    if (!tracefile.isopen()) return;
    std::string error;
    if (!tracefile.publish(error)) std::fprintf(stderr, "zuk: %s\n", error.c_str());
}

void settracepath(const char* path)
{
    closetrace();
    tracefailed = false;
    pathset = true;
    tracepathoverride = path != nullptr ? path : "";
    if (path == nullptr) pathset = false;
}

void settraceoption(const std::string& path)
{
    optionpath = path;
}
