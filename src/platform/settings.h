// The machine's settings file: what a player sets once and expects to be
// remembered (the window, the picture's aspect and scaling, the mouse, the
// audio device, key bindings, the screenshot folder). The game's own
// options are not here: they live in memory for one run, as they always did.
//
// The file is INI, read with inih:
//
//     [window]
//     width = 960          ; comments after ';' or on lines of their own
//     fullscreen = false
//     [keys]
//     F1 = f2              ; host key (SDL's name) = PC key (the script names)
//
// Every key is one row of the knob table (knobs.cpp), the table the
// command line goes through too. A row names its section and key, its
// type and default, and either an `apply` that puts the value where the
// machine keeps it, or nothing, and the code that needs it asks with
// settingnumber() / settingflag() / settingtext(). Adding a setting is
// adding a row.
//
// Rules: a missing or unreadable file is never fatal (an unreadable one is
// a warning); a bad value is a warning naming the file and line, and the
// default is used; unknown keys are kept as they are; the command line
// (--set SECTION.KEY=VALUE, and the flags such as --fullscreen) overrides
// the file; values handed to keepsetting() are written back by
// savesettings(), atomically, into the file as the user left it, comments
// and unknown keys and all.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zuk {

// What a settings key takes: how its value is checked and read.
enum class settingtype {
    flag,   // true/false, yes/no, on/off, 1/0
    number, // a whole number in low..high; "" (the default of some) is "not set"
    choice, // one of `choices`, separated by '|'
    text,   // anything
};

// One command-line spelling of a knob.
struct knoboption {
    const char* name = nullptr;     // "--fullscreen"; nullptr: none
    const char* argument = nullptr; // "N", "FILE", ...; nullptr: a flag
    const char* help = nullptr;     // its line in --help and the manual; nullptr: not listed
    const char* value = nullptr;    // a flag of a setting: the value it sets ("true")
};

// One knob: how the command line spells it, its key in the settings file,
// what it takes and where its value goes. A knob may have either or both:
// a spelling of a knob that has a key sets the key's value (a flag its
// `value`, an option its argument), checked as the file's would be.
struct knob {
    knoboption options[2];                             // the command line's spellings
    const char* section = nullptr;                     // the settings key: [section] name;
    const char* name = nullptr;                        // nullptr: the command line's alone
    settingtype type = settingtype::text;              // what the key takes
    const char* fallback = "";                         // its default, as the file would say it
    long low = 0, high = 0;                            // a number's range
    const char* choices = nullptr;                     // a choice's words, "4:3|square"
    const char* help = nullptr;                        // the key's line in the documentation
    void (*apply)(const std::string& value) = nullptr; // nullptr: read with setting*()
    // A text's further check: what is wrong with a value ("": nothing).
    std::string (*verify)(const std::string& value) = nullptr;
};

// The table, in the order --help lists the spellings.
std::span<const knob> knobtable();
// The knobs that have a settings key, in the documentation's order (by
// section, each as the table first names it).
const std::vector<const knob*>& settingtable();
// The settings file's documentation, from the table: each section and key
// with its default, what it takes and its line of help.
std::string settingsdocumentation();

// Reads `path` ("" reads nothing) and applies every row: the file's value
// where it has a good one, else the default. Warnings go to stderr.
void loadsettings(const std::string& path);
// The file read (and written back), "" when none.
const std::string& settingsfile();
// The default file of `program`: PROGRAM/settings.ini under the config home.
std::string defaultsettingsfile(const std::string& program);

// The value of a row ("section", "name"), as the file or the command line
// set it, else its default. A name that is no row is a programming error
// (it aborts), so a misspelt key is found by the first test that reads it.
bool settingflag(const char* section, const char* name);
std::optional<long> settingnumber(const char* section, const char* name);
std::string settingtext(const char* section, const char* name);

// Every key = value of a section that has no rows ([keys]), in file order,
// with its line for warnings.
struct settingentry {
    std::string name, value;
    size_t line;
};
// settingsection(section): those entries of `section` (without brackets);
// returns none for a section the file does not have.
std::vector<settingentry> settingsection(const char* section);

// The command line's --set SECTION.KEY=VALUE: checks the value as the file's
// would be (false, with the reason, when bad) and applies it.
bool overridesetting(const std::string& assignment, std::string& error);

// A value to write back (the window's geometry at exit), and the writing.
// savesettings() does nothing when no file is in use or nothing changed;
// a failure is a warning, never fatal.
void keepsetting(const char* section, const char* name, const std::string& value);
bool savesettings();

// Forgets everything read, overridden and kept (tests).
void resetsettings();

} // namespace zuk
