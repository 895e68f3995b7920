// The machine's start-up and its run-time services: options, the backend
// in use, the display clock's calls, exit routines and the fatal ends, the
// far heap and the pseudo-random generator.
#include "platform/machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/script.h"

namespace {

// Turns the command line into settings, picks one table of backend functions and forwards the
// clock calls to it. Until machinestart() runs, that table holds the bare functions below, so the
// clock, the far heap and the generator work without any start-up. machinestart() goes in a fixed
// order: options, script and shots, budget and seed, data directory, backend, audio. The far heap
// keeps a table of live blocks beside a running total that is checked against the budget. The
// fatal ends print their message and leave through pcexit(), which runs the exit routines before
// it closes audio and the backend.
machineoptions options = {false, false, false, nullptr, nullptr, 70};
// These own the text that options.tracepath and options.wavpath point into, so they must not
// change once machinestart() has taken c_str() from them.
std::string tracepath, wavpath;

// ------------------------------------------------------------ the bare machine
// What a program gets without machinestart(): a real-time clock, no
// display and the terminal as its keyboard.

using steady = std::chrono::steady_clock;

uint64_t baremicros()
{
    static const steady::time_point start = steady::now();
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - start).count());
}

// With --fps 0 the rate stays 70: ticks still advance and nothing divides by zero. Only the sleep
// in barewaitretrace() is dropped.
uint64_t barerate()
{
    return options.fps > 0 ? uint64_t(options.fps) : 70;
}
uint32_t baretick()
{
    return uint32_t(baremicros() * barerate() / 1000000);
}
void baremode(int) {}

void barewaitretrace()
{
    deliverdue(baretick());
    // The start of the next tick, plus 1 because the division rounds down. From tick 0 at rate 70,
    // 1000000 / 70 gives 14285, where baretick() is still 0 (999950 / 1000000); 14286 gives
    // 1000020 / 1000000, tick 1.
    uint64_t next = (uint64_t(baretick()) + 1) * 1000000 / barerate() + 1;
    uint64_t nowus = baremicros();
    // The difference is unsigned and would wrap to a huge sleep if the moment had already passed.
    if (options.fps > 0 && next > nowus)
        std::this_thread::sleep_for(std::chrono::microseconds(next - nowus));
}

void barepoll()
{
    deliverdue(baretick()); // machineinput() works here too
    std::this_thread::sleep_for(std::chrono::microseconds(500));
}

// Returns at once if due events have left a key in the BIOS buffer, otherwise reads one byte from
// the terminal. That read blocks, and events falling due meanwhile wait for a later call.
void barewaitkey()
{
    deliverdue(baretick());
    if (keywaiting()) return;
    int c = std::getchar();
    if (c == EOF) {
        std::fprintf(stderr, "%s: waiting for a key at the end of the input\n",
                     settings().program.c_str());
        pcexit(3);
    }
    // A byte from the terminal as the BIOS would store it: Enter as 13.
    uint16_t tail = biosword(0x1C);
    // The buffer is a ring of two-byte slots: tail 0x3A moves on to 0x3C, while 0x3C would give
    // 0x3E and wraps to 0x1E.
    uint16_t next = uint16_t(tail + 2 >= 0x3E ? 0x1E : tail + 2);
    // Equal head and tail stand for an empty buffer, so a key whose new tail would land on the
    // head is dropped. Sixteen slots thus hold fifteen keys.
    if (next != biosword(0x1A)) {
        setbiosword(tail, uint16_t(c == '\n' ? 13 : (c & 0xFF)));
        setbiosword(0x1C, next);
    }
}

void baredelay(unsigned ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
void bareclose() {}

// Filled by position, so the order here must match the members of machinebackend.
const machinebackend barebackend = {baremode,  barewaitretrace, barepoll, barewaitkey,
                                    baredelay, baremicros,      baretick, bareclose};

machinebackend backend = barebackend;

// ------------------------------------------------------------ options

[[noreturn]] void badoption(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", settings().program.c_str(), message.c_str());
    std::fprintf(stderr, "Try '%s --help'.\n", settings().program.c_str());
    std::fflush(stderr);
    std::exit(2);
}

void usage(const char* program)
{
    std::printf(
        "Usage: %s [OPTIONS]\n"
        "  --headless            no window: virtual time, for tests and benchmarks\n"
        "  --input SCRIPT        scripted keyboard and mouse input (headless)\n"
        "  --shot TICK:FILE.png  screenshot at a tick (headless; any number)\n"
        "  --max-ticks N         stop (exit code 3) after N ticks (default 252000, an hour)\n"
        "  --seed N              seed of the random numbers (default: the time of day)\n"
        "  --memory BYTES        far memory budget\n"
        "  --data DIR            the data directory\n"
        "  --fps N               display ticks a second (default 70; 0: no pacing)\n"
        "  --no-mouse            run as if no mouse were there\n"
        "  --no-audio            run as if no sound card were there\n"
        "  --trace FILE          write a JSON line for every play frame and sound\n"
        "  --wav FILE            keep the audio output (headless)\n"
        "  --record FILE         write the session as an input script (window)\n"
        "  --square              square pixels instead of 4:3 (window)\n"
        "  --integer             integer scaling only (window)\n"
        "  --fullscreen          start in fullscreen; F11 toggles (window)\n"
        "Keys in the window: F11 fullscreen, F12 screenshot.\n",
        program);
}

bool tonumber(const std::string& s, unsigned long long max, unsigned long long& value)
{
    // strtoull() would skip blanks and accept a sign, turning "-1" into a huge number, so the
    // first character must be a digit.
    if (s.empty() || s[0] < '0' || s[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    // errno catches a number too large for the type, *end trailing text as in "12x". `value` is
    // left alone on failure.
    if (errno || *end || v > max) return false;
    value = v;
    return true;
}

std::string executabledir()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, size_t(n));
    size_t slash = path.rfind('/');
    // Keeps the slash when it is the root: /usr/games/zuk gives /usr/games, but /zuk gives / and
    // not an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash ? slash : 1);
}

// ------------------------------------------------------------ far heap

constexpr uint32_t largestbuffer = 65532;
uint32_t budget = 64u << 20;
// The sum of the sizes in allocations(); farmalloc() and farfree() must change both together.
uint32_t used = 0;
std::unordered_map<void*, uint32_t>& allocations()
{
    static std::unordered_map<void*, uint32_t> table;
    return table;
}

// ------------------------------------------------------------ run-time

uint32_t randomstate = 1;
std::vector<void (*)()> exitroutines;

} // namespace

// ------------------------------------------------------------ backends and settings

machinebackend& currentbackend()
{
    return backend;
}
// Replaces the whole table. The backend that was in use is not closed here.
void usebackend(const machinebackend& b)
{
    backend = b;
}

machinesettings& settings()
{
    static machinesettings s;
    return s;
}

const machineoptions& machineconfig()
{
    return options;
}

// Ties a relative path to the directory the program was started in, because machinestart() may
// change directory afterwards. Started in /tmp, "out.wav" becomes /tmp/out.wav.
std::string startpath(const std::string& path)
{
    if (path.empty() || path[0] == '/' || settings().startdir.empty()) return path;
    return settings().startdir + "/" + path;
}

void machinestart(int argc, char** argv, const char* program)
{
    machinesettings& s = settings();
    s.program = program ? program : "zuk";
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) s.startdir = cwd;

    bool seeded = false;
    unsigned seed = 0;
    std::string datadir;
    // 0 is a legal budget and a legal seed, so separate flags tell a given 0 from an option that
    // was left out.
    bool havememory = false;
    uint32_t memory = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlinevalue = false;
        size_t eq = arg.find('=');
        // Splits --name=value at the first equals sign, so the value may contain others.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlinevalue = true;
        }
        // Prefers the inline value. Otherwise it steps i onto the next argument, which keeps the
        // loop from reading that one as an option, even if it begins with dashes.
        auto takevalue = [&]() -> std::string {
            if (inlinevalue) return value;
            if (i + 1 >= argc) badoption("option '" + arg + "' needs a value");
            return argv[++i];
        };
        auto takenumber = [&](unsigned long long max) -> unsigned long long {
            std::string v = takevalue();
            unsigned long long n = 0;
            if (!tonumber(v, max, n))
                badoption("option '" + arg + "': '" + v + "' is not a number in 0.." +
                          std::to_string(max));
            return n;
        };
        auto noflagvalue = [&]() {
            if (inlinevalue) badoption("option '" + arg + "' takes no value");
        };
        if (arg == "--help" || arg == "-h") {
            usage(s.program.c_str());
            std::exit(0);
        } else if (arg == "--headless") {
            noflagvalue();
            options.headless = true;
        } else if (arg == "--no-mouse") {
            noflagvalue();
            options.nomouse = true;
        } else if (arg == "--no-audio") {
            noflagvalue();
            options.noaudio = true;
        } else if (arg == "--square") {
            noflagvalue();
            s.square = true;
        } else if (arg == "--integer") {
            noflagvalue();
            s.integer = true;
        } else if (arg == "--fullscreen") {
            noflagvalue();
            s.fullscreen = true;
        } else if (arg == "--input") {
            // Kept as typed for the messages; startpath() is applied when the file is opened.
            s.inputpath = takevalue();
        } else if (arg == "--record") {
            s.recordpath = startpath(takevalue());
        } else if (arg == "--trace") {
            tracepath = startpath(takevalue());
        } else if (arg == "--wav") {
            wavpath = startpath(takevalue());
        } else if (arg == "--data") {
            datadir = takevalue();
        } else if (arg == "--shot") {
            std::string v = takevalue();
            size_t colon = v.find(':');
            unsigned long long tick = 0;
            // Splits at the first colon, so the file name may contain more. "120:a.png" gives tick
            // 120 and a.png; "120:" and "x:a.png" are refused.
            if (colon == std::string::npos || colon + 1 == v.size() ||
                !tonumber(v.substr(0, colon), UINT32_MAX - 1024, tick))
                badoption("option '--shot': '" + v + "' is not TICK:FILE.png");
            s.shots.emplace_back(uint32_t(tick), v.substr(colon + 1));
        } else if (arg == "--max-ticks") {
            s.maxticks = uint32_t(takenumber(UINT32_MAX));
        } else if (arg == "--seed") {
            seed = unsigned(takenumber(UINT32_MAX));
            seeded = true;
        } else if (arg == "--memory") {
            memory = uint32_t(takenumber(UINT32_MAX));
            havememory = true;
        } else if (arg == "--fps") {
            options.fps = int(takenumber(100000));
        } else {
            badoption("unknown option '" + std::string(argv[i]) + "'");
        }
    }
    // Taken only after the loop, since a repeated option assigns the string again and could leave
    // an earlier pointer dangling.
    if (!tracepath.empty()) options.tracepath = tracepath.c_str();
    if (!wavpath.empty()) options.wavpath = wavpath.c_str();

    // The script is read and checked before anything starts.
    std::vector<scriptevent> events;
    if (!s.inputpath.empty()) {
        std::string path = startpath(s.inputpath);
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        // For an empty file this sets the fail bit on `text`, not on `in`, so an empty script
        // passes the check below.
        if (in) text << in.rdbuf();
        // A directory opens like a file and reads as nothing at all.
        struct stat st;
        if (in && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            in.setstate(std::ios::badbit);
            errno = EISDIR;
        }
        if (!in || in.bad()) {
            std::fprintf(stderr, "%s: cannot read the input script %s: %s\n", s.program.c_str(),
                         s.inputpath.c_str(), std::strerror(errno));
            std::exit(2);
        }
        std::string error;
        // The 0 is the tick that the script's times count from; machineinput() passes the current
        // tick instead.
        if (!parsescript(text.str(), s.inputpath, 0, events, error)) {
            std::fprintf(stderr, "%s: %s\n", s.program.c_str(), error.c_str());
            std::exit(2);
        }
        armscript();
    }
    // Shots join the script's events in one list, appended in command-line order and not sorted by
    // tick here.
    for (const auto& [tick, file] : s.shots) {
        scriptevent e;
        e.what = scriptevent::shot;
        e.tick = tick;
        e.path = file;
        events.push_back(e);
        armscript();
    }
    queueevents(events);

    if (havememory) setfarbudget(memory);
    pcsrand(seeded ? seed : unsigned(std::time(nullptr)));

    // The game runs in its data directory; other programs stay where they
    // were started unless told.
    if (datadir.empty() && s.program == "zuk") datadir = executabledir();
    // Must follow the reading of the script, whose relative path counts from the starting
    // directory. `datadir` itself is also resolved from there. If executabledir() found nothing,
    // the program stays where it is.
    if (!datadir.empty() && chdir(datadir.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot enter the data directory %s: %s\n", s.program.c_str(),
                     datadir.c_str(), std::strerror(errno));
        std::exit(2);
    }

    if (!options.headless) {
        std::string error;
        if (sdlstart(error)) {
            usebackend(sdlbackend);
        } else {
            std::fprintf(stderr, "%s: no display (%s); running headless\n", s.program.c_str(),
                         error.c_str());
            // A missing display is not fatal. Setting the flag makes the test below install the
            // headless backend and lets machineconfig() report the mode really in use.
            options.headless = true;
        }
    }
    if (options.headless) usebackend(headlessbackend);
    if (options.headless && !s.recordpath.empty())
        std::fprintf(stderr, "%s: --record records a session in the window; ignored here\n",
                     s.program.c_str());
    // Comes after the backend is chosen, because audio takes its timestamps from the backend's
    // clock.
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

void waitretrace()
{
    backend.waitretrace();
}
uint32_t displaytick()
{
    return backend.tick();
}
uint64_t machinemicros()
{
    return backend.micros();
}
void delay(unsigned ms)
{
    backend.delay(ms);
}

// ------------------------------------------------------------ far heap

void* farmalloc(uint32_t size)
{
    // Comparing with what is left, rather than adding to `used` first, avoids an overflow and
    // keeps the total within the budget.
    if (size > largestbuffer || size > farcoreleft()) return nullptr;
    // A request for 0 bytes still gets a pointer of its own, backed by one byte but counted as 0.
    void* p = std::malloc(size ? size : 1);
    if (!p) return nullptr;
    allocations()[p] = size;
    used += size;
    return p;
}

void farfree(void* p)
{
    if (!p) return;
    auto it = allocations().find(p);
    // Only the exact start of a live block is accepted. A pointer into its middle, or one freed
    // before and not handed out again, ends in abort().
    if (it == allocations().end()) {
        std::fprintf(stderr, "farfree: %p was not allocated by farmalloc\n", p);
        std::abort();
    }
    used -= it->second;
    allocations().erase(it);
    std::free(p);
}

uint32_t farsize(const void* block)
{
    auto it = allocations().find(const_cast<void*>(block));
    return it == allocations().end() ? 0 : it->second;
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
    // Each routine leaves the list before it runs, so an exit from inside
    // one does not run it again.
    while (!exitroutines.empty()) {
        void (*routine)() = exitroutines.back();
        exitroutines.pop_back();
        routine();
    }
    // The flag is set before the closing calls, so if one of them leads back into pcexit(), the
    // inner call skips them and goes on to std::exit().
    static bool closing = false;
    if (!closing) {
        closing = true;
        audiostop();
        backend.close();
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
