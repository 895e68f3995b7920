// The SDL backend's logs (sdlrecord.h).
#include "platform/sdl/sdlrecord.h"

#include "host/safefile.h"
#include "platform/inside/backend.h"

namespace zuk {

namespace sdl {

FILE* record;
FILE* presentlog;

namespace {

// Logs written as they grow, made by the safe writer (host/safefile.h).
safefile recordfile, presentlogfile;
int recordedx = -1, recordedy = -1, recordedbuttons = -1;

// What the recorded run was started with that changes its play.
void writerecordheader()
{
    const machinesettings& s = settings();
    std::fprintf(record, "# input recorded in the window; replay with --headless --input\n");
    std::fprintf(record, "option --seed %u\n", s.run.seed ? *s.run.seed : 0u);
    if (machineconfig().nomouse) std::fprintf(record, "option --no-mouse\n");
    if (machineconfig().noaudio) std::fprintf(record, "option --no-audio\n");
    std::fprintf(record, "option --fps %d\n", machineconfig().fps);
    if (s.run.memory) std::fprintf(record, "option --memory %u\n", unsigned(*s.run.memory));
    std::fprintf(record, "stamp steps\n");
}

} // namespace

void openlogs()
{
    if (!settings().run.recordpath.empty()) {
        std::string why;
        record = recordfile.open(settings().run.recordpath, why) && recordfile.publish(why)
                     ? recordfile.stream()
                     : nullptr;
        if (!record)
            std::fprintf(stderr, "%s: %s\n", settings().program.c_str(), why.c_str());
        else
            writerecordheader();
    }
    if (!settings().test.presentlog.empty()) {
        std::string why;
        presentlog =
            presentlogfile.open(settings().test.presentlog, why) && presentlogfile.publish(why)
                ? presentlogfile.stream()
                : nullptr;
        if (!presentlog) std::fprintf(stderr, "%s: %s\n", settings().program.c_str(), why.c_str());
    }
}

void closelogs()
{
    std::string error;
    for (safefile* log : {&recordfile, &presentlogfile})
        if (log->isopen() && !log->commit(error))
            std::fprintf(stderr, "%s: %s\n", settings().program.c_str(), error.c_str());
    record = nullptr;
    presentlog = nullptr;
}

// Recorded input is stamped by the program's steps (machinesteps()), so
// that a replay delivers each event at the same point of the program,
// however long the window's frames took.
void recordline(const std::string& line)
{
    if (record)
        std::fprintf(record, "@%llu %s\n", (unsigned long long)machinesteps(), line.c_str());
}

void recordmouse()
{
    int cx = 0, cy = 0, cb = 0;
    mouseposition(cx, cy, cb);
    if (record && (cx / 2 != recordedx || cy != recordedy || cb != recordedbuttons)) {
        recordedx = cx / 2;
        recordedy = cy;
        recordedbuttons = cb;
        recordline("mouse " + std::to_string(recordedx) + " " + std::to_string(recordedy) + " " +
                   std::to_string(recordedbuttons));
    }
}

} // namespace sdl

} // namespace zuk
