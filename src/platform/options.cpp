// The machine's options table and the parser that runs every program's
// command line through it. Adding an option is adding a row here (or to
// the program's own table): --help and the manual list it from the row.
#include "platform/options.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "platform/settings.h"
#include "zukinstall.h"

namespace {

machineoptions options = {false, false, false, nullptr, 70};
std::span<const programoption> programrows;
std::string current; // the option being applied, for optionnumber()'s message

bool tonumber(const std::string& s, unsigned long long max, unsigned long long& value)
{
    if (s.empty() || s[0] < '0' || s[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno || *end || v > max) return false;
    value = v;
    return true;
}

void showhelp(const std::string&)
{
    std::printf("Usage: %s [OPTIONS]\n", settings().program.c_str());
    listoptions(stdout, false);
    std::exit(0);
}

void showversion(const std::string&)
{
    std::printf("%s %s\n", settings().program.c_str(), ZUK_VERSION);
    std::exit(0);
}

void showmanual(const std::string&)
{
    listoptions(stdout, true);
    std::exit(0);
}

void shot(const std::string& v)
{
    if (v.rfind("end:", 0) == 0 && v.size() > 4) {
        settings().endshots.push_back(startpath(v.substr(4)));
        return;
    }
    size_t colon = v.find(':');
    unsigned long long tick = 0;
    if (colon == std::string::npos || colon + 1 == v.size() ||
        !tonumber(v.substr(0, colon), UINT32_MAX - 1024, tick))
        badoption("option '--shot': '" + v + "' is not TICK:FILE.png or end:FILE.png");
    settings().shots.emplace_back(uint32_t(tick), v.substr(colon + 1));
}

void scale(const std::string& v)
{
    feelsettings& feel = settings().feel;
    if (v == "sharp" || v == "nearest") {
        feel.sharp = v == "sharp";
        settings().integer = false;
    } else if (v == "integer") {
        settings().integer = true;
    } else {
        badoption("option '--scale': '" + v + "' is not sharp, nearest or integer");
    }
}

void pace(const std::string& v)
{
    if (v == "game")
        settings().feel.pace = feelsettings::gamerate;
    else if (v == "display")
        settings().feel.pace = feelsettings::displayrate;
    else
        badoption("option '--pace': '" + v + "' is not game or display");
}

void stall(const std::string& v)
{
    size_t colon = v.find(':');
    if (colon == std::string::npos) badoption("option '--stall': '" + v + "' is not N:MS");
    settings().feel.stallevery = unsigned(optionnumber(v.substr(0, colon), 100000));
    settings().feel.stallms = unsigned(optionnumber(v.substr(colon + 1), 10000));
}

// clang-format off
const programoption machinerows[] = {
    {"--help", nullptr, nullptr, showhelp},
    {"-h", nullptr, nullptr, showhelp},
    {"--help-man", nullptr, nullptr, showmanual},
    {"--version", nullptr, "the program's version", showversion},
    {"--headless", nullptr, "no window: virtual time, for tests and benchmarks",
     [](const std::string&) { options.headless = true; }},
    {"--input", "SCRIPT", "scripted keyboard and mouse input (headless)",
     [](const std::string& v) { settings().inputpath = v; }},
    {"--shot", "TICK:FILE.png", "screenshot at a tick, or at the end (end:FILE.png); any number", shot},
    {"--max-ticks", "N", "stop (exit code 3) after N ticks (default 252000, an hour)",
     [](const std::string& v) { settings().maxticks = uint32_t(optionnumber(v, UINT32_MAX)); }},
    {"--seed", "N", "seed of the random numbers (default: the time of day)",
     [](const std::string& v) { settings().seed = unsigned(optionnumber(v, UINT32_MAX)); }},
    {"--memory", "BYTES", "far memory budget",
     [](const std::string& v) { settings().memory = uint32_t(optionnumber(v, UINT32_MAX)); }},
    {"--far-peak", nullptr, "print the far heap's high-water mark at the end (standard error)",
     [](const std::string&) { settings().farpeak = true; }},
    {"--data", "DIR", "the data directory",
     [](const std::string& v) { settings().datadir = v; }},
    {"--fps", "N", "display ticks a second (default 70; 0: no pacing)",
     [](const std::string& v) { options.fps = int(optionnumber(v, 100000)); }},
    {"--no-mouse", nullptr, "run as if no mouse were there",
     [](const std::string&) { options.nomouse = true; }},
    {"--no-audio", nullptr, "run as if no sound card were there",
     [](const std::string&) { options.noaudio = true; }},
    {"--wav", "FILE", "keep the audio output (headless)",
     [](const std::string& v) { settings().wavpath = startpath(v); }},
    {"--record", "FILE", "write the session as an input script (window)",
     [](const std::string& v) { settings().recordpath = startpath(v); }},
    {"--square", nullptr, "square pixels instead of 4:3 (window)",
     [](const std::string&) { settings().square = true; }},
    {"--integer", nullptr, "integer scaling only (window; --scale integer)",
     [](const std::string&) { settings().integer = true; }},
    {"--scale", "FILTER", "sharp (default), nearest or integer (window)", scale},
    {"--pace", "RATE", "game: 70 ticks a second, each refresh shows the newest frame (default);"
     " display: the game ticks at the display's refresh (window)", pace},
    {"--no-vsync", nullptr, "present without waiting for the display's refresh (window)",
     [](const std::string&) { settings().feel.vsync = false; }},
    {"--no-focus-pause", nullptr, "keep running when the window loses the focus (window)",
     [](const std::string&) { settings().feel.focuspause = false; }},
    {"--present-log", "FILE", "tests: write the time and frame of every present (window)",
     [](const std::string& v) { settings().feel.presentlog = startpath(v); }},
    {"--stall", "N:MS", "tests: hold every Nth frame up MS milliseconds (window)", stall},
    {"--pad-script", "FILE", "tests: a virtual game controller worked by FILE (window)",
     [](const std::string& v) { settings().feel.padscript = startpath(v); }},
    {"--lose-audio", "N", "tests: the audio device is lost every N seconds (window)",
     [](const std::string& v) { settings().feel.loseaudio = unsigned(optionnumber(v, 3600)); }},
    {"--fullscreen", nullptr, "start in fullscreen; F11 toggles (window)",
     [](const std::string&) { settings().fullscreen = true; }},
    {"--config", "FILE", "the settings file (default ~/.config/PROGRAM/settings.ini; headless: none)",
     [](const std::string&) {}}, // read before the options, so that they override it
    {"--set", "KEY=VALUE", "a setting for this run, over the file's: --set window.width=960",
     [](const std::string& v) {
         std::string error;
         if (!overridesetting(v, error)) badoption("option '--set': " + error);
     }},
};
// clang-format on

// What --help says after the options and the program's own text.
const char* const helpfooter =
    "\n"
    "Keys in the window:\n"
    "  F11                   fullscreen on and off\n"
    "  F12                   screenshot (the path is printed)\n"
    "  Pause                 stop until the next key\n"
    "\n"
    "A game controller:\n"
    "  while the mouse pointer shows (the menus):\n"
    "  D-pad, left stick     move the pointer\n"
    "  A, B                  left and right mouse button\n"
    "  in a flight:\n"
    "  D-pad, left stick     arrows\n"
    "  A                     Ctrl (fire)\n"
    "  B                     Alt (bomb)\n"
    "  in the option editor, the intro and the INFO picture:\n"
    "  D-pad up, down        step the digit under the cursor\n"
    "  D-pad left, right     arrows\n"
    "  A, B, X               Enter, Esc, Delete\n"
    "  always:\n"
    "  X                     Space\n"
    "  Y                     F10\n"
    "  Start                 Enter\n"
    "  Back                  Esc\n"
    "  Guide                 Pause\n"
    "  (--set controller.pointer=false: the controller gives keys only,\n"
    "  as in a flight, everywhere)\n";

const programoption* findoption(const std::string& name)
{
    for (const programoption& o : machinerows)
        if (name == o.name) return &o;
    for (const programoption& o : programrows)
        if (name == o.name) return &o;
    return nullptr;
}

// The manual's roff: a leading dash or backslash would be taken as markup.
std::string roff(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '-' || *p == '\\') out += '\\';
        out += *p;
    }
    return out;
}

// A row's help may say PROGRAM where the program's own name belongs (the
// machine's rows serve every program built on it).
std::string helpfor(const programoption& o)
{
    std::string text = o.help;
    for (size_t at; (at = text.find("PROGRAM")) != std::string::npos;)
        text.replace(at, 7, settings().program);
    return text;
}

void listrow(std::FILE* out, const programoption& o, bool manual)
{
    if (!o.help) return;
    std::string left = o.name;
    if (o.argument) left += std::string(" ") + o.argument;
    if (!manual) {
        std::fprintf(out, "  %-21s %s\n", left.c_str(), helpfor(o).c_str());
        return;
    }
    std::fprintf(out, ".TP\n\\fB%s\\fR", roff(o.name).c_str());
    if (o.argument) std::fprintf(out, " \\fI%s\\fR", roff(o.argument).c_str());
    std::fprintf(out, "\n%s\n", roff(helpfor(o).c_str()).c_str());
}

} // namespace

machinesettings& settings()
{
    // Before machinestart() names the program, messages carry the name it
    // was started by.
    static machinesettings s = [] {
        machinesettings named;
        named.program = named.title = program_invocation_short_name;
        return named;
    }();
    return s;
}

const machineoptions& machineconfig()
{
    return options;
}

machineoptions& editoptions()
{
    return options;
}

std::span<const programoption> machineoptiontable()
{
    return machinerows;
}

std::string startpath(const std::string& path)
{
    if (path.empty() || path[0] == '/' || settings().startdir.empty()) return path;
    return settings().startdir + "/" + path;
}

[[noreturn]] void badoption(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", settings().program.c_str(), message.c_str());
    std::fprintf(stderr, "Try '%s --help'.\n", settings().program.c_str());
    std::fflush(stderr);
    std::exit(2);
}

unsigned long long optionnumber(const std::string& value, unsigned long long max)
{
    unsigned long long n = 0;
    if (!tonumber(value, max, n))
        badoption("option '" + current + "': '" + value + "' is not a number in 0.." +
                  std::to_string(max));
    return n;
}

void listoptions(std::FILE* out, bool manual)
{
    for (const programoption& o : machinerows)
        listrow(out, o, manual);
    for (const programoption& o : programrows)
        listrow(out, o, manual);
    if (manual) return;
    if (!settings().helptext.empty()) std::fprintf(out, "\n%s", settings().helptext.c_str());
    std::fputs(helpfooter, out);
}

// Options are applied in the order given, each as soon as it is read, so
// that a later one overrides an earlier one and --help ends the parse.
void parseoptions(int argc, char** argv, std::span<const programoption> rows)
{
    programrows = rows;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlinevalue = false;
        size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlinevalue = true;
        }
        const programoption* o = findoption(arg);
        if (!o) badoption("unknown option '" + std::string(argv[i]) + "'");
        current = arg;
        if (!o->argument) {
            // --help=anything still shows the help.
            if (inlinevalue && o->apply != showhelp)
                badoption("option '" + arg + "' takes no value");
            value.clear();
        } else if (!inlinevalue) {
            if (i + 1 >= argc) badoption("option '" + arg + "' needs a value");
            value = argv[++i];
        }
        o->apply(value);
    }
    if (!settings().wavpath.empty()) options.wavpath = settings().wavpath.c_str();
}
