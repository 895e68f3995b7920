// The machine's start-up and its run-time services: the backend in use,
// the display clock's calls, exit routines and the fatal ends, the far heap
// and the pseudo-random generator.
#include "platform/machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "host/paths.h"
#include "host/safefile.h"
#include "platform/audio.h"
#include "platform/inside/backend.h"
#include "platform/script.h"
#include "platform/settings.h"
#include "platform/stopsignals.h"
#include "zukinstall.h"

namespace zuk {

namespace {

// The folder a program's data is in: the first place searched that holds
// `marker` (any place that is there, without one). When none does, the
// places go to stderr and the program starts in the first of them, or in
// its executable's folder, where it finds out itself what is missing.
std::string finddatadir(const std::string& given, const std::string& program, const char* marker)
{
    std::vector<std::string> places = datasearch(given, program, ZUK_DATA_RELATIVE);
    std::string found = firstholding(places, marker ? marker : ".");
    if (!found.empty()) return found;
    std::string list;
    for (const std::string& place : places)
        list += "\n  " + place;
    std::fprintf(stderr, "%s: %s is in none of these folders:%s\n", program.c_str(),
                 marker ? marker : "the data", list.c_str());
    if (!places.empty() && (!given.empty() || places.size() == 1)) return places.front();
    return executabledir();
}

// A window needs a display server to talk to. With neither variable set
// SDL would still come up on its offscreen driver and run a window no one
// sees, so the run ends before anything starts; a driver asked for by
// name (SDL_VIDEODRIVER, as the tests ask for the dummy one) is tried as
// asked.
bool nodisplay(std::string& lookedfor)
{
#ifdef __EMSCRIPTEN__
    // In a browser the page's canvas is the display.
    (void)lookedfor;
    return false;
#else
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return false;
    lookedfor = "an X or Wayland display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return true;
#endif
}

[[noreturn]] void endwithoutdisplay(const std::string& lookedfor)
{
    std::fprintf(stderr, "%s: no display: looked for %s; --headless runs without a window\n",
                 settings().program.c_str(), lookedfor.c_str());
    std::fflush(stderr);
    std::exit(2);
}

// The settings file comes before the options, so that the command line
// overrides it: --config FILE names it; else a program that keeps settings
// reads its own, except headless (a test's run depends on nothing of the
// user's).
void readsettings(int argc, char** argv, const programinfo& program)
{
    std::string config;
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--headless") headless = true;
        if (arg == "--config" && i + 1 < argc) config = startpath(argv[++i]);
        if (arg.rfind("--config=", 0) == 0) config = startpath(arg.substr(9));
    }
    if (config.empty() && program.keepssettings && !headless)
        config = defaultsettingsfile(program.name);
    loadsettings(config);
}

// ------------------------------------------------------------ far heap

// A block is a 4-byte header and then its pixels, and the pages the scroll
// engine and the screen copies move a frame are rows 320 bytes apart (five
// cache lines): a buffer is placed so that its fifth byte starts a cache
// line, and then every row of a full-screen block does too. The lead-in is
// the host's memory, not the far heap's: the budget and every count a
// program reads see only the size asked for, and a buffer freed and asked
// for again at the same size gets the same place, as before. A build with
// the address checker keeps its buffers exact, so that it catches a read
// just before one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool farlinedup = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool farlinedup = false;
#else
constexpr bool farlinedup = true;
#endif
#else
constexpr bool farlinedup = true;
#endif
constexpr uintptr_t cacheline = 64, blockheader = 4;
// The host's buffers are aligned to at least the header's size, so the
// step to the next line from the header's end is at most the lead-in.
static_assert(alignof(std::max_align_t) % blockheader == 0);

struct farbuffer {
    uint32_t size; // what the program asked for, all the far heap counts
    void* host;    // what the host allocated, the buffer lying inside it
};

uint32_t budget = defaultfarbudget;
uint32_t used = 0;
uint32_t highwater = 0; // the most ever allocated at once
std::unordered_map<void*, farbuffer>& allocations()
{
    static std::unordered_map<void*, farbuffer> table;
    return table;
}

// ------------------------------------------------------------ run-time

uint32_t randomstate = 1;
std::vector<void (*)()> exitroutines;

} // namespace

namespace {
uint32_t padheld;
bool padheldback;
} // namespace

uint32_t padbuttonsheld()
{
    return padheld;
}

void setpadbuttonsheld(uint32_t bits)
{
    padheld = bits;
}

void padcapture(bool on)
{
    padheldback = on;
}

bool padcaptured()
{
    return padheldback;
}

std::vector<padbutton> padmapwithsettings()
{
    std::span<const padbutton> own = settings().padmap;
    std::vector<padbutton> map;
    bool flies = std::any_of(own.begin(), own.end(),
                             [](const padbutton& b) { return b.when == padbutton::keys; });
    // A flight's row comes first, so that it wins over the program's.
    if (flies)
        for (int i = 0; i < padkeybuttons; i++)
            if (!settings().feel.padflight[i].empty())
                map.push_back(
                    {padbutton::keys, padbuttonnames[i], settings().feel.padflight[i].c_str()});
    map.insert(map.end(), own.begin(), own.end());
    return map;
}

// ------------------------------------------------------------ backends and start-up

machinebackend& currentbackend()
{
    static machinebackend backend = barebackend;
    return backend;
}
void usebackend(const machinebackend& b)
{
    currentbackend() = b;
}

void machineboot(int argc, char** argv, const programinfo& program, const backendset& backends)
{
    // Files are made with the mask the program was started with, but one
    // that takes the owner's own reading and writing away is not kept: a
    // runtime that starts with 0777 (emscripten's) would make every file
    // the program writes unreadable to itself.
    ::umask(::umask(0) & 077);
    machinesettings& s = settings();
    s.program = program.name;
    s.title = program.title ? program.title : program.name;
    s.helptext = program.helptext ? program.helptext : "";
    s.helpfooter = program.helpfooter ? program.helpfooter : "";
    s.shotname = program.shotname ? program.shotname : s.program + "-shot";
    s.settingsof = program.settingsof ? program.settingsof : "";
    s.padmap = program.padmap;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) s.startdir = cwd;
    readsettings(argc, argv, program);
    parseoptions(argc, argv, program.options);
    catchstopsignals();
    machineoptions& options = editoptions();
    if (!options.headless) {
        std::string lookedfor;
        if (nodisplay(lookedfor)) endwithoutdisplay(lookedfor);
    }

    // The script is read and checked before anything starts.
    std::vector<scriptevent> events;
    if (!s.run.inputpath.empty()) {
        // A regular file, as zuktool reads: a FIFO or a device (/dev/zero)
        // would block or fill the memory. Each line becomes an event of a
        // few hundred bytes in the queue, so a script is bounded by its
        // lines (counted before any is parsed: millions of lines would
        // cost gigabytes) and its size (200,000 lines of 80 bytes each).
        constexpr std::size_t maxscriptlines = 200000;
        constexpr std::size_t maxscriptbytes = std::size_t(16) << 20;
        std::string text, error;
        if (!readwholefile(startpath(s.run.inputpath), text, error, maxscriptbytes)) {
            std::fprintf(stderr, "%s: cannot read the input script %s: %s\n", s.program.c_str(),
                         s.run.inputpath.c_str(), error.c_str());
            std::exit(2);
        }
        std::size_t lines = std::size_t(std::count(text.begin(), text.end(), '\n'));
        if (lines > maxscriptlines) {
            std::fprintf(stderr,
                         "%s: the input script %s holds %zu lines; an input script holds at most "
                         "%zu\n",
                         s.program.c_str(), s.run.inputpath.c_str(), lines, maxscriptlines);
            std::exit(2);
        }
        if (!parsescript(text, s.run.inputpath, 0, events, error)) {
            std::fprintf(stderr, "%s: %s\n", s.program.c_str(), error.c_str());
            std::exit(2);
        }
        armscript();
    }
    // A recording carries the options its run was started with, so that the
    // replay is that run: the seed and the memory unless the command line
    // names its own, the flags as well as the command line's, the tick rate
    // as recorded (its clock events count in it).
    machineoptions& opts = editoptions();
    for (const scriptevent& e : events) {
        if (e.what != scriptevent::option) continue;
        unsigned long n = e.value.empty() ? 0 : std::strtoul(e.value.c_str(), nullptr, 10);
        if (e.path == "--seed" && !s.run.seed) s.run.seed = unsigned(n);
        if (e.path == "--memory" && !s.run.memory) s.run.memory = uint32_t(n);
        if (e.path == "--no-mouse") opts.nomouse = true;
        if (e.path == "--no-audio") opts.noaudio = true;
        if (e.path == "--fps") opts.fps = int(std::min<unsigned long>(n, 100000));
    }
    namescript(s.run.inputpath);
    for (const auto& [tick, file] : s.run.shots) {
        scriptevent e;
        e.what = scriptevent::shot;
        e.tick = tick;
        e.path = file;
        events.push_back(e);
        armscript();
    }
    queueevents(events);

    if (s.run.memory) setfarbudget(*s.run.memory);
    if (!s.run.seed) s.run.seed = unsigned(std::time(nullptr)); // kept for a recording
    pcsrand(*s.run.seed);

    // A program that keeps its data beside itself runs where its data is
    // found (as built, as installed, or where --data or ZUK_DATA says);
    // others stay where they were started unless told.
    std::string datadir = s.run.datadir;
    if (program.datanexttoexecutable) datadir = finddatadir(datadir, s.program, program.datafile);
    if (!datadir.empty() && chdir(datadir.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot enter the data directory %s: %s\n", s.program.c_str(),
                     datadir.c_str(), std::strerror(errno));
        std::exit(2);
    }

    if (!options.headless) {
        std::string error;
        if (!backends.window || !backends.windowstart(error))
            endwithoutdisplay(backends.window ? error : "a window backend (none is built in)");
        usebackend(*backends.window);
    }
    if (options.headless) usebackend(*backends.headless);
    if (options.headless && !s.run.recordpath.empty())
        std::fprintf(stderr, "%s: --record records a session in the window; ignored here\n",
                     s.program.c_str());
    audiostart();
}

void machineinput(const char* script)
{
    std::vector<scriptevent> events;
    std::string error;
    if (!parsescript(script ? script : "", "machineinput", displaytick(), events, error)) {
        std::fprintf(stderr, "%s: %s\n", settings().program.c_str(), error.c_str());
        pcexit(2);
    }
    queueevents(events);
}

// ------------------------------------------------------------ display clock

namespace {
uint64_t stepcount;
}

void machinestep()
{
    ++stepcount;
}
uint64_t machinesteps()
{
    return stepcount;
}

void waitretrace()
{
    machinestep();
    currentbackend().waitretrace();
    holdwhilepaused();
}
uint32_t displaytick()
{
    return currentbackend().tick();
}
uint64_t machinemicros()
{
    return currentbackend().micros();
}
void delay(unsigned ms)
{
    machinestep();
    currentbackend().delay(ms);
    holdwhilepaused();
}

// ------------------------------------------------------------ far heap

void* farmalloc(uint32_t size)
{
    if (size > maxfarbuffer || size > farcoreleft()) return nullptr;
    const size_t leadin = farlinedup ? cacheline - blockheader : 0;
    auto* host = static_cast<uint8_t*>(std::malloc(size + leadin + (size == 0)));
    if (!host) return nullptr;
    uint8_t* p = host;
    if (farlinedup) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(host) + blockheader;
        p += (cacheline - at % cacheline) % cacheline;
    }
    allocations()[p] = {size, host};
    used += size;
    if (used > highwater) highwater = used;
    return p;
}

void farfree(void* p)
{
    if (!p) return;
    auto it = allocations().find(p);
    if (it == allocations().end()) {
        std::fprintf(stderr, "farfree: %p was not allocated by farmalloc\n", p);
        std::abort();
    }
    used -= it->second.size;
    void* host = it->second.host;
    allocations().erase(it);
    std::free(host);
}

uint32_t farsize(const void* block)
{
    auto it = allocations().find(const_cast<void*>(block));
    return it == allocations().end() ? 0 : it->second.size;
}

uint32_t farbytesfrom(const void* p)
{
    // Blocks never overlap, so at most one holds `p`; there are few of them.
    auto at = reinterpret_cast<uintptr_t>(p);
    for (const auto& [block, buffer] : allocations()) {
        auto start = reinterpret_cast<uintptr_t>(block);
        if (at >= start && at - start < buffer.size) return uint32_t(buffer.size - (at - start));
    }
    return 0;
}

uint32_t farhighwater()
{
    return highwater;
}

uint32_t farcoreleft()
{
    // setfarbudget() may set the budget below what is in use; the plain subtraction would then
    // wrap to a huge number. Live blocks stay valid in that case.
    return used >= budget ? 0 : budget - used;
}

// The budget is the far memory there is in all; what is allocated counts
// against it.
void setfarbudget(uint32_t bytes)
{
    budget = bytes;
}

// ------------------------------------------------------------ run-time

// The run-time library's linear congruential generator.
int pcrand()
{
    randomstate = randomstate * 22695477u + 1u;
    // Bits 16 to 30 of the state, which itself wraps at 32 bits. After pcsrand(1) the state
    // becomes 22695478, and the result is 346.
    return int((randomstate >> 16) & 0x7FFF);
}

uint32_t pcrandstate()
{
    return randomstate;
}

void pcsrand(unsigned seed)
{
    randomstate = seed;
}

void pcatexit(void (*routine)())
{
    if (routine) exitroutines.push_back(routine);
}

void pcexit(int code)
{
    // The last picture, before anything closes: --shot end:FILE.
    static bool shot = false;
    if (!shot) {
        shot = true;
        for (const std::string& path : settings().run.endshots)
            screenshot(path);
    }
    // Each routine leaves the list before it runs, so an exit from inside
    // one does not run it again.
    while (!exitroutines.empty()) {
        void (*routine)() = exitroutines.back();
        exitroutines.pop_back();
        routine();
    }
    static bool closing = false;
    if (!closing) {
        closing = true;
        if (settings().run.farpeak)
            std::fprintf(stderr, "%s: far heap high-water mark: %u bytes\n",
                         settings().program.c_str(), unsigned(highwater));
        audiostop();
        currentbackend().close();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

void fatal(const char* format, ...)
{
    setvideomode(3);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    pcexit(1);
}

void fatalgraphics(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    pcexit(1);
}

void outofmemory(const char* firstline, uint32_t required)
{
    setvideomode(3);
    // fputs() prints the line as it is, so a percent sign in it is not taken for a format.
    std::fputs(firstline, stdout);
    std::printf("Memory required: %u\n", unsigned(required));
    // Read before pcexit(), whose exit routines may free blocks and change the figure.
    std::printf("Memory left: %u\n", unsigned(farcoreleft()));
    pcexit(1);
}

} // namespace zuk
