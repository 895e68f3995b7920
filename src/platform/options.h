// A program's command line: one table of options, each row naming the
// option, its argument and its line of help, and saying where its value
// goes. The machine has its own rows (--headless, --input, --seed, ...);
// a program hands its own to machinestart() and they are parsed, listed by
// --help and written into the manual the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace zuk {

// One option. A row whose `argument` is nullptr is a flag: it takes no
// value and `apply` gets "". A row whose `help` is nullptr works but is not
// listed (aliases such as -h).
struct programoption {
    const char* name;     // "--seed"
    const char* argument; // "N", "FILE", ...; nullptr for a flag
    const char* help;     // one line for --help and the manual
    void (*apply)(const std::string& value);
};

// A game controller's button as a PC key, while the program does one of
// the things the machine tells apart: reads keys through a keyboard
// handler of its own (keys: a play), through the BIOS (entry: a text
// field, or the keys of menus without a mouse), or shows the mouse
// pointer (pointer, where A and B are the mouse's buttons). A row for
// `always` holds in every mode that has no row of its own for the button.
// The D-pad and the left stick are the arrows (in entry mode up and down
// step the digit under the cursor; with the pointer they move it).
struct padbutton {
    enum mode { keys, entry, pointer, always } when;
    const char* button; // the controller's name of it: "a", "b", "x", "y", "start", "back", "guide"
    const char* key;    // the PC key's script name: "enter", "ctrl", "pause", ...
};

// The controller's buttons by their names, a bit each in padbuttonsheld()
// in this order (SDL's). The [controller] rows a button (a key in a
// flight) are the first `padkeybuttons`.
inline constexpr const char* padbuttonnames[] = {"a",
                                                 "b",
                                                 "x",
                                                 "y",
                                                 "back",
                                                 "guide",
                                                 "start",
                                                 "leftstick",
                                                 "rightstick",
                                                 "leftshoulder",
                                                 "rightshoulder",
                                                 "dpup",
                                                 "dpdown",
                                                 "dpleft",
                                                 "dpright"};
inline constexpr int padbuttoncount = 15;
inline constexpr int padkeybuttons = 11;

// The controllers' buttons held now (bit i: padbuttonnames[i]), in the
// window; 0 headless or without a controller.
uint32_t padbuttonsheld();
// True: the controllers give the program nothing (no keys, no mouse, the
// stick and the D-pad neither) and are seen in padbuttonsheld() alone, as
// a page that shows the buttons wants; false: as before (the default).
void padcapture(bool on);

// What a program tells the machine about itself.
struct programinfo {
    const char* name;  // in messages: "zuk: cannot ..."
    const char* title; // the window's title
    // True: the program runs in its executable's folder (where its data
    // is) unless --data names another; false: it stays where it started.
    bool datanexttoexecutable = false;
    std::span<const programoption> options = {};
    // A file that marks the data folder when it is searched for
    // (datanexttoexecutable): the first folder holding it is used.
    const char* datafile = nullptr;
    // What --help (and the manual) says after the options, e.g. the keys.
    const char* helptext = nullptr;
    // True: the machine's settings are read from (and the window's place
    // written back to) PROGRAM/settings.ini under the config home, unless
    // --headless; --config FILE names a file for any program.
    bool keepssettings = false;
    // The controller's buttons as keys (none: the D-pad and the stick only).
    std::span<const padbutton> padmap = {};
    // What --help says last, after the machine's own lines on the window's
    // keys (the game tells what its controller does).
    const char* helpfooter = nullptr;
    // The name F12's screenshots are numbered after (NAME-1.png, ...);
    // nullptr: PROGRAM-shot.
    const char* shotname = nullptr;
    // The program whose settings file this one reads by default, as --help
    // names it (a setup program edits the game's); nullptr: its own.
    const char* settingsof = nullptr;
};

// Parses the machine's options and the program's, and brings the chosen
// backend up (see machine.h for the one-argument form).
void machinestart(int argc, char** argv, const programinfo& program);

// The machine's own rows, in the order --help lists them.
std::span<const programoption> machineoptiontable();

// For the `apply` of a row. The value as a number in 0..max; anything else
// ends the program with "option '--NAME': 'VALUE' is not a number in
// 0..MAX" and exit code 2.
unsigned long long optionnumber(const std::string& value, unsigned long long max);
// Ends the program as a bad option does: "NAME: message", the hint to try
// --help, exit code 2.
[[noreturn]] void badoption(const std::string& message);
// What badoption() does after its message, instead of the exit, for a
// program that parses more than one command line (the parser's fuzz
// target): `end` must not return (it throws). nullptr: the exit again.
void setbadoptionend(void (*end)());
// A path given on the command line, resolved against the folder the
// program was started in (it may have changed into its data folder since).
std::string startpath(const std::string& path);

// Writes the options, as --help lists them, to `out`; `manual` writes them
// as the option list of a manual page instead (roff, one .TP a row).
void listoptions(std::FILE* out, bool manual);

} // namespace zuk
