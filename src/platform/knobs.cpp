// The knob table: every setting of the machine, one row each, whether the
// command line, the settings file or both can set it. The option parser
// (options.cpp), the settings reader and --set (settings.cpp), --help,
// --help-man and the settings documentation all go through it.
//
// Adding a knob is adding a row: its spellings on the command line (with
// their lines of help), its [section] key, type, default, range or choices
// and line of documentation, and `apply`, which puts the value into its
// part of settings() (platform/inside/backend.h). A flag of a knob that
// has a key says the value it sets: {"--no-vsync", nullptr, "...", "false"}.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/inside/backend.h"
#include "platform/options.h"
#include "platform/script.h"
#include "platform/settings.h"
#include "zukinstall.h"

namespace zuk {

namespace {

// Applied while machineboot() parses the command line, which comes before it picks a backend or
// starts the audio. Nothing is open yet, so this and the other three printing options leave
// through std::exit() and not pcexit(), which would also call audiostop() and close a backend. The
// value is unused because the option takes none.
void showhelp(const std::string&)
{
    // machineboot() fills in settings().program before it parses the options, so the name is there
    // to print.
    std::printf("Usage: %s [OPTIONS]\n", settings().program.c_str());
    listoptions(stdout, false);
    // std::exit() flushes stdout, so the list comes out whole even into a pipe. Options that stand
    // later on the command line are not reached.
    std::exit(0);
}

// Prints the program's own name with the toolkit-wide ZUK_VERSION, on one line, and ends the run
// with code 0.
void showversion(const std::string&)
{
    std::printf("%s %s\n", settings().program.c_str(), ZUK_VERSION);
    std::exit(0);
}

void showmanual(const std::string&)
{
    // The same lister as --help uses, with its second argument true for the manual's form. It gets
    // no usage line from here, unlike showhelp().
    listoptions(stdout, true);
    std::exit(0);
}

void showsettings(const std::string&)
{
    // Written with fputs() and not as a printf() format, so a percent sign in a knob's line of
    // help would come out as it stands.
    std::fputs(settingsdocumentation().c_str(), stdout);
    std::exit(0);
}

// Takes one --shot value and adds to one of two lists, so the option can be given again and again.
// A value that starts with end: goes to endshots, which pcexit() works through; TICK:FILE goes to
// shots, which machineboot() turns into script events.
void shot(const std::string& v)
{
    // rfind() with position 0 tests the prefix alone and does not search the rest of the string.
    // The length test wants at least one character of file name: a bare "end:" falls through,
    // finds its colon at 3 with nothing after it, and is refused below.
    if (v.rfind("end:", 0) == 0 && v.size() > 4) {
        // The path goes through startpath() now, because pcexit() hands it to screenshot() just as
        // stored, and by then machineboot() may have changed to the data directory.
        settings().run.endshots.push_back(startpath(v.substr(4)));
        return;
    }
    // The first colon divides the value, so a file name may hold colons of its own: "700:a:b.png"
    // is tick 700 and file "a:b.png".
    size_t colon = v.find(':');
    unsigned long long tick = 0;
    // The test for a missing colon has to come first. npos + 1 wraps to 0, so without it "700"
    // would pass as tick 700 with a file named "700". The limit given to readnumber() keeps the
    // tick within 32 bits, so the cast below loses nothing.
    if (colon == std::string::npos || colon + 1 == v.size() ||
        !readnumber(v.substr(0, colon), UINT32_MAX - 1024, tick))
        badoption("option '--shot': '" + v + "' is not TICK:FILE.png or end:FILE.png");
    // Reached with good values only, as badoption() ends the process. The pairs keep the order
    // they were given in, and machineboot() queues them after the events of the input script.
    settings().run.shots.emplace_back(uint32_t(tick), v.substr(colon + 1));
}

// Splits N:MS at the first colon and stores both halves: "10:250" sets stallevery to 10 and
// stallms to 250. A second --stall replaces the first, where --shot adds.
void stall(const std::string& v)
{
    size_t colon = v.find(':');
    // Only the colon is checked here; what stands on either side is left to optionnumber() and its
    // limits. The lines below use the position found, so they rely on badoption() not returning.
    if (colon == std::string::npos) badoption("option '--stall': '" + v + "' is not N:MS");
    settings().test.stallevery = unsigned(optionnumber(v.substr(0, colon), 100000));
    // With the colon as the last character, substr() is asked to start at the string's very end,
    // which is allowed and gives an empty string, not an exception.
    settings().test.stallms = unsigned(optionnumber(v.substr(colon + 1), 10000));
}

// A controller button's key where the program reads the keys itself (a
// game's play, padbutton::keys): a PC key's script name, or nothing (the
// program's own map's).
std::string pckeyname(const std::string& v)
{
    // keybyname() needs somewhere to put the scan code and the extended mark. Both are dropped,
    // since only whether the name is known matters here.
    uint8_t make = 0;
    bool extended = false;
    // The empty result means accepted. An empty value is let through before the lookup, because it
    // is a real setting: padmapwithsettings() adds no row for such a button and the program's own
    // map holds.
    if (v.empty() || keybyname(v, make, extended)) return "";
    return "'" + v + "' is not the name of a PC key";
}

// The knob's apply is handed the value and nothing else, so the button's number is built in as a
// template argument, and each PADROW gets a function of its own. PADROW uses the same number to
// index padbuttonnames, so a new row's number has to lie within both arrays.
template <int button> void padflight(const std::string& v)
{
    // Kept as the key's name, not as a scan code. padmapwithsettings() reads it back and puts
    // these rows ahead of the program's map, provided that map has a row for padbutton::keys.
    settings().feel.padflight[button] = v;
}

#define PADROW(button, key, what)                                                                  \
    {                                                                                              \
        .section = "controller", .name = padbuttonnames[button], .type = text, .fallback = key,    \
        .help = "the key " what " gives while the program reads the keys itself (a play; empty: "  \
                "its own map's)",                                                                  \
        .apply = padflight<button>, .verify = pckeyname                                            \
    }

using settingtype::choice, settingtype::flag, settingtype::number, settingtype::text;

// clang-format off
const knob knobs[] = {
    // The window's size and place: the window backend reads them (settingnumber()).
    {.section = "window", .name = "width", .type = number, .low = 320, .high = 16384,
     .help = "the window's width in pixels (unset: the largest whole multiple that fits)"},
    {.section = "window", .name = "height", .type = number, .low = 200, .high = 16384,
     .help = "the window's height in pixels"},
    {.section = "window", .name = "x", .type = number, .low = -32768, .high = 32767,
     .help = "the window's left edge on the desktop (unset: centred)"},
    {.section = "window", .name = "y", .type = number, .low = -32768, .high = 32767,
     .help = "the window's top edge"},
    {.section = "window", .name = "display", .type = number, .fallback = "0", .low = 0, .high = 63,
     .help = "the display (monitor) the window opens on, 0 the first"},

    {.options = {{"--help"}, {"-h"}}, .apply = showhelp},
    {.options = {{"--help-man"}}, .apply = showmanual},
    {.options = {{"--help-settings"}}, .apply = showsettings},
    {.options = {{"--version", nullptr, "the program's version"}}, .apply = showversion},
    {.options = {{"--headless", nullptr, "no window: virtual time, for tests and benchmarks"}},
     .apply = [](const std::string&) { settings().run.headless = true; }},
    {.options = {{"--input", "SCRIPT", "scripted keyboard and mouse input (headless, or played into the window)"}},
     .apply = [](const std::string& v) { settings().run.inputpath = v; }},
    {.options = {{"--shot", "TICK:FILE.png", "screenshot at a tick, or at the end (end:FILE.png); any number"}},
     .apply = shot},
    {.options = {{"--max-ticks", "N", "stop (exit code 3) after N ticks (default 252000, an hour)"}},
     .apply = [](const std::string& v) { settings().run.maxticks = uint32_t(optionnumber(v, UINT32_MAX)); }},
    {.options = {{"--seed", "N", "seed of the random numbers (default: the time of day)"}},
     .apply = [](const std::string& v) { settings().run.seed = unsigned(optionnumber(v, UINT32_MAX)); }},
    {.options = {{"--memory", "BYTES", "far memory budget"}},
     .apply = [](const std::string& v) { settings().run.memory = uint32_t(optionnumber(v, UINT32_MAX)); }},
    {.options = {{"--far-peak", nullptr, "print the far heap's high-water mark at the end (standard error)"}},
     .apply = [](const std::string&) { settings().run.farpeak = true; }},
    {.options = {{"--data", "DIR", "the data directory"}},
     .apply = [](const std::string& v) { settings().run.datadir = v; }},
    {.options = {{"--fps", "N", "display ticks a second (default 70; 0: no pacing)"}},
     .apply = [](const std::string& v) { settings().run.fps = int(optionnumber(v, 100000)); }},
    {.options = {{"--no-mouse", nullptr, "run as if no mouse were there", "false"}},
     .section = "input", .name = "mouse", .type = flag, .fallback = "true",
     .help = "a mouse is there (false: as --no-mouse, the menus by keyboard)",
     .apply = [](const std::string& v) { settings().run.nomouse = v != "true"; }},
    {.options = {{"--no-audio", nullptr, "run as if no sound card were there"}},
     .apply = [](const std::string&) { settings().run.noaudio = true; }},
    {.options = {{"--wav", "FILE", "keep the audio output (headless)"}},
     .apply = [](const std::string& v) { settings().run.wavfile = startpath(v); }},
    {.options = {{"--record", "FILE", "write the session as an input script (window)"}},
     .apply = [](const std::string& v) { settings().run.recordpath = startpath(v); }},
    {.options = {{"--square", nullptr, "square pixels instead of 4:3 (window)", "square"}},
     .section = "window", .name = "aspect", .type = choice, .fallback = "4:3", .choices = "4:3|square",
     .help = "4:3 as a monitor of the time showed the picture, or square pixels (--square)",
     .apply = [](const std::string& v) { settings().window.square = v == "square"; }},
    {.options = {{"--integer", nullptr, "integer scaling only (window; --scale integer)", "integer"},
                 {"--scale", "FILTER", "sharp (default), nearest or integer (window)"}},
     .section = "window", .name = "scaling", .type = choice, .fallback = "sharp",
     .choices = "sharp|nearest|integer",
     .help = "sharp (whole pixels, then smoothly down), nearest, or whole multiples only (--scale)",
     .apply = [](const std::string& v) {
         // Written for every choice, so that a later --scale sharp also undoes an integer from the
         // settings file or from earlier on the command line.
         settings().window.integer = v == "integer";
         // One choice sets two fields: "sharp" gives integer false and sharp true, "nearest" gives
         // both false. "integer" leaves feel.sharp as it was.
         if (v != "integer") settings().feel.sharp = v == "sharp";
     }},
    {.options = {{"--pace", "RATE", "game: 70 ticks a second, each refresh shows the newest frame (default);"
                  " display: the program ticks at the display's refresh (window)"}},
     .section = "window", .name = "pacing", .type = choice, .fallback = "game", .choices = "game|display",
     .help = "game: 70 frames a second, each refresh of the display shows the newest; display: the "
             "program runs at the display's refresh rate (--pace)",
     .apply = [](const std::string& v) {
         // Any value but "display" gives the game's rate, so a third choice added to this row
         // would need a case of its own here.
         settings().feel.pace = v == "display" ? feelsettings::displayrate : feelsettings::gamerate;
     }},
    {.section = "window", .name = "renderer", .type = choice, .fallback = "auto",
     .choices = "auto|software|opengl|opengles2|opengles",
     .help = "how the window draws: auto (the cheapest: the software one where OpenGL runs on the "
             "processor), software, or an accelerated one of SDL's (one it cannot make: as auto)"},
    {.options = {{"--no-vsync", nullptr, "present without waiting for the display's refresh (window)", "false"}},
     .section = "window", .name = "vsync", .type = flag, .fallback = "true",
     .help = "present at the display's refresh (false: as --no-vsync)",
     .apply = [](const std::string& v) { settings().feel.vsync = v == "true"; }},
    {.options = {{"--no-focus-pause", nullptr, "keep running when the window loses the focus (window)", "false"}},
     .section = "window", .name = "focuspause", .type = flag, .fallback = "true",
     .help = "pause while the window does not have the focus (false: as --no-focus-pause)",
     .apply = [](const std::string& v) { settings().feel.focuspause = v == "true"; }},
    {.options = {{"--present-log", "FILE", "tests: write the time and frame of every present (window)"}},
     .apply = [](const std::string& v) { settings().test.presentlog = startpath(v); }},
    {.options = {{"--stall", "N:MS", "tests: hold every Nth frame up MS milliseconds (window)"}},
     .apply = stall},
    {.options = {{"--pad-script", "FILE", "tests: a virtual game controller worked by FILE (window)"}},
     .apply = [](const std::string& v) { settings().test.padscript = startpath(v); }},
    {.options = {{"--lose-audio", "N", "tests: the audio device is lost every N seconds (window)"}},
     .apply = [](const std::string& v) { settings().test.loseaudio = unsigned(optionnumber(v, 3600)); }},
    {.options = {{"--fullscreen", nullptr, "start in fullscreen; F11 toggles (window)", "true"}},
     .section = "window", .name = "fullscreen", .type = flag, .fallback = "false",
     .help = "start in fullscreen (--fullscreen)",
     .apply = [](const std::string& v) { settings().window.fullscreen = v == "true"; }},
    {.options = {{"--config", "FILE", "the settings file (default ~/.config/SETTINGSOF/settings.ini; headless: none)"}},
     .apply = [](const std::string&) {}}, // read before the options, so that they override it
    {.options = {{"--set", "KEY=VALUE", "a setting for this run, over the file's: --set window.width=960"}},
     .apply = [](const std::string& v) {
         // The settings file is loaded before the options are parsed, so what is set here replaces
         // the file's value. overridesetting() gets KEY=VALUE whole and says in `error` what it
         // did not accept.
         std::string error;
         if (!overridesetting(v, error)) badoption("option '--set': " + error);
     }},

    {.section = "controller", .name = "pointer", .type = flag, .fallback = "true",
     .help = "while the mouse pointer shows, the stick and D-pad move it and A and B click "
             "(false: the controller always gives keys)",
     .apply = [](const std::string& v) { settings().feel.padpointer = v == "true"; }},
    PADROW(0, "ctrl", "A"),
    PADROW(1, "alt", "B"),
    PADROW(2, "space", "X"),
    PADROW(3, "f10", "Y"),
    PADROW(4, "esc", "Back"),
    PADROW(5, "pause", "Guide"),
    PADROW(6, "enter", "Start"),
    PADROW(7, "", "the left stick pressed"),
    PADROW(8, "", "the right stick pressed"),
    PADROW(9, "", "the left shoulder button"),
    PADROW(10, "", "the right shoulder button"),
    {.section = "audio", .name = "volume", .type = number, .fallback = "100", .low = 0, .high = 100,
     .help = "the sound's volume in the window, in percent"},
    {.section = "audio", .name = "music", .type = number, .fallback = "100", .low = 0, .high = 100,
     .help = "the music's share of it (the FM chip), in percent"},
    {.section = "audio", .name = "effects", .type = number, .fallback = "100", .low = 0, .high = 100,
     .help = "the effects' share of it (shots, explosions, the speaker), in percent"},
    {.section = "audio", .name = "device", .type = text,
     .help = "the output the window plays on, by the name the system gives it (unset: the default "
             "one; one not there: the default one, with a line that says so)"},
    {.section = "audio", .name = "buffer", .type = number, .fallback = "512", .low = 64, .high = 8192,
     .help = "the audio device's buffer in samples (smaller: sooner heard; larger: fewer drop-outs)"},
    {.section = "audio", .name = "opl", .type = choice, .fallback = "nuked", .choices = "nuked|woody|mame",
     .help = "the FM chip's emulator: nuked (exact to the chip's cycle), or woody or mame (a tenth of its "
             "cost, within two cents of its pitch)"},
    {.section = "screenshots", .name = "folder", .type = text,
     .help = "where F12 writes screenshots (unset: PROGRAM under the pictures folder)"},
    {.section = "screenshots", .name = "aspect", .type = choice, .fallback = "4:3",
     .choices = "4:3|square",
     .help = "F12's pictures as a monitor of the time showed them, 640 x 480, or square, the "
             "320 x 200 of video memory"},
};
// clang-format on

} // namespace

// The one way to the table from outside this file, as the array itself is in the unnamed
// namespace. The rows are const: a knob's value lives in settings(), not here.
std::span<const knob> knobtable()
{
    // The span takes its length from the array, so adding a row needs no count changed. It points
    // at the array itself, which lasts for the whole run, so a caller may keep it.
    return knobs;
}

} // namespace zuk
