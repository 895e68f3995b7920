// Inside the machine: what a backend provides, and what the machine's core
// offers the backends. Only src/platform includes this.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/options.h"

namespace zuk {

// One backend (headless, SDL, or the bare one used when machinestart() was
// never called). Every entry must be set.
struct machinebackend {
    // The video mode changed (13h: show the picture; 3: the display ends).
    void (*modechanged)(int mode);
    // Presents the picture and waits for the next tick.
    void (*waitretrace)();
    // An input poll: pumps events, presents when a tick has passed, yields.
    void (*poll)();
    // A blocking wait for a key: returns once something may have arrived
    // (the caller looks at the key buffer again).
    void (*waitkey)();
    void (*delay)(unsigned ms);
    uint64_t (*micros)();
    uint32_t (*tick)();
    // Closes the window or finishes whatever the backend holds open.
    void (*close)();
    // The audio device that pulls the mix from its own thread (audiomix()
    // under audiolock()): opens it (false: none answers) and closes it.
    // nullptr in a backend without one: the mix is then rendered in
    // machine time, into the --wav file if there is one.
    bool (*audioopen)();
    void (*audioclose)();
    // The outputs a player can choose from by name (audio.device); nullptr
    // in a backend without a device.
    std::vector<std::string> (*audiooutputs)();
};

// The program's controller map with the [controller] rows over it: for a
// program whose map has rows for a flight (padbutton::keys), each button the
// settings name gives its key there; another program's map is its own.
// The rows point into settings().
std::vector<padbutton> padmapwithsettings();
// The window backend reports the buttons held (padbuttonsheld()) and asks
// whether a program holds them for itself (padcapture()).
void setpadbuttonsheld(uint32_t bits);
bool padcaptured();

// The backend in use; the bare one until machinestart() picks another.
machinebackend& currentbackend();
void usebackend(const machinebackend& backend);

extern const machinebackend barebackend;

// The backends a program can run on. The machine knows none of them by
// name: the layer that links them hands them to machineboot().
struct backendset {
    const machinebackend* headless;
    const machinebackend* window;
    // Brings the window up; false (with the reason) when no display answers.
    bool (*windowstart)(std::string& error);
};
// machinestart() with the backends to choose from.
void machineboot(int argc, char** argv, const programinfo& program, const backendset& backends);

// The machine's configuration: one struct in parts, every field the
// target of a row of the knob table (platform/knobs.cpp), which the
// command line, the settings file and --set all go through.

// What this run does (machineconfig() is its public face).
struct runsettings : machineoptions {
    runsettings() : machineoptions{false, false, false, nullptr, 70} {}
    std::vector<std::pair<uint32_t, std::string>> shots; // --shot TICK:FILE
    std::vector<std::string> endshots;                   // --shot end:FILE
    std::string inputpath;                               // --input
    std::string recordpath;                              // --record (SDL)
    std::string wavfile;                                 // --wav (wavpath once parsed)
    std::string datadir;                                 // --data
    std::optional<unsigned> seed;                        // --seed
    std::optional<uint32_t> memory;                      // --memory
    uint32_t maxticks = 70u * 3600u;                     // --max-ticks
    bool farpeak = false;                                // --far-peak
};

// The window as it opens.
struct windowsettings {
    bool square = false;     // square pixels, not 4:3
    bool integer = false;    // whole multiples of the picture only
    bool fullscreen = false; // start in fullscreen
};

// How play feels in the window: scaling, pacing, pause and controller.
struct feelsettings {
    // Sharp: nearest up to the next whole multiple of the picture, then
    // smoothly down, so that every row is as tall as the next; false:
    // nearest (rows of two heights at sizes between whole multiples).
    // The window's integer wins over both.
    bool sharp = true;
    // The game keeps its 70 ticks a second and each refresh of the display
    // shows the newest frame; or the game ticks at the display's refresh.
    enum pacing { gamerate, displayrate } pace = gamerate;
    bool vsync = true;      // present at the display's refresh
    bool focuspause = true; // losing the window's focus pauses the machine
    // While the pointer shows, the controller's stick and D-pad move it and
    // A and B are its buttons; false: the controller always gives keys.
    bool padpointer = true;
    // The key each controller button gives in a flight ([controller], one
    // row a button, in padbuttonnames' order); "": the program's own map.
    std::string padflight[padbuttoncount];
};

// What the tests hook into the window backend.
struct testsettings {
    std::string presentlog;  // a line for every present (time, frame)
    unsigned stallevery = 0; // every Nth frame is held up stallms
    unsigned stallms = 0;
    std::string padscript;  // a virtual controller worked by this script
    unsigned loseaudio = 0; // the audio device counts as lost every N seconds
};

struct machinesettings {
    runsettings run;
    windowsettings window;
    feelsettings feel;
    testsettings test;
    std::string program;               // in messages: the executable's name until told
    std::string title;                 // the window's
    std::string helptext;              // the program's part of --help, after the options
    std::string helpfooter;            // the program's last words in --help
    std::string shotname;              // F12's screenshots: NAME-1.png, ...
    std::string settingsof;            // whose settings file is the default; "": the program's own
    std::span<const padbutton> padmap; // the controller's buttons as keys
    std::string startdir;              // the working directory at start-up
};
machinesettings& settings();
// machineconfig() for the machine itself (a window that cannot open makes
// the run headless).
machineoptions& editoptions();

// Sets a knob that has a settings key, from the command line or --set:
// false (with the reason) when the value is not one the key takes.
struct knob;
bool setsetting(const knob& k, std::string value, std::string& why);
// A number in 0..max, as the command line writes it (digits only).
bool readnumber(const std::string& s, unsigned long long max, unsigned long long& value);

// Applies the command line through the knob table's spellings and `rows`
// (the program's); a bad option ends the program (exit code 2).
void parseoptions(int argc, char** argv, std::span<const programoption> rows);

// The program's own progress: one step for every call that lets input in
// (a wait for the retrace, an input poll, a wait for a key, a delay).
// Recordings stamp their events with it, so that a replay delivers each at
// the point of the program where it came, however long the window's frames
// took.
void machinestep();
uint64_t machinesteps();

// The BIOS's pause (the Pause key, until the next key): the machine stands
// still, the display clock and the sound with it. The machine holds at the
// end of the call that let the key in, waiting through the backend's key
// wait for the key that ends it. machinepaused() may be read from any
// thread.
bool machinepaused();
void holdwhilepaused();

// Delivers one scan-code byte: port 60h holds it while the vector-9
// handler runs.
void keyboardbyte(uint8_t byte);
// A key press or release as set-1 bytes (E0 prefix for the grey keys);
// make code E1 (scanpauseprefix) is the Pause key's whole sequence. A key
// pressed while the machine is paused ends the pause and does nothing
// else: none of its bytes, nor of its repeats, go out until its release.
void keyboardkey(uint8_t make, bool extended, bool down);
// Forgets which keys ended a pause and are still held (a fresh start).
void forgetpausekeys();
// Stores a key at the tail of the BIOS buffer as INT 9 does (the character
// in the low byte, the scan code in the high); a full buffer drops it.
void storekey(uint8_t character, uint8_t scan);
// True when the last key the program read came through the BIOS read
// (INT 16h, as an entry field reads), false after a DOS read.
bool keyreadbybios();
// True when the BIOS buffer (or the DOS layer's pending scan code) holds a key.
bool keywaiting();

// Mouse driver state for the backends: position in the driver's range
// (x 0..639, y 0..199) and button bits; the pointer's visibility.
void mousemoved(int x, int y, int buttons);
bool mousevisible();
bool mouseinstalled();
void mouseposition(int& x, int& y, int& buttons);

// The DAC widened to 8 bits a level, and the standard VGA default palette.
extern const uint8_t vgadefaultpalette[768];

// Writes the picture (video memory through the DAC) as an indexed PNG;
// a failure is reported on stderr.
bool screenshot(const std::string& path);
// The same at 4:3 as the window shows it (640 x 480): F12's default.
bool shownscreenshot(const std::string& path);

// The queue of scripted events (--input, --shot, machineinput()), in tick
// order; events of one tick keep their order.
struct scriptevent;
void queueevents(const std::vector<scriptevent>& events);
// Empties the queue (tests, between one test and the next).
void dropevents();
// Delivers the key and mouse events due by `tick` and takes the shots due.
void deliverdue(uint32_t tick);
// Delivers the events of the next stamp in the queue whatever the time
// (the machine is paused: its clock stands still); false when none is left.
bool delivernext();
// False when nothing is queued; else the tick of the next event.
bool nextevent(uint32_t& tick);
// A recording's script stamps its events by the program's steps: a
// headless replay then moves its clock only at a wait for the retrace (one
// tick, as the window's did when on time) and where the recording says
// (a clock event), never for a poll.
bool steppedscript();
// True when no scripted event is left and `tick` (and the step count) are
// past the last one delivered: the run may end.
bool inputusedup(uint32_t tick);
// A clock event was delivered: the tick the display clock is to read.
bool takeclock(uint32_t& tick);
// The script's name, for the replay's messages.
void namescript(const std::string& name);
// A hash of the picture, the palette and the random generator's state:
// what a recording's check events hold.
uint64_t machinecheck();
// The random generator's state (the run-time library's seed as it is now).
uint32_t pcrandstate();
// True once an --input script or a --shot was given: the run then ends
// when they are used up.
bool scriptarmed();
void armscript();

} // namespace zuk
