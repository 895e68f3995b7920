// Input scripts: the lines that drive a headless run (--input, and
// machineinput() for tests), and the key names they use. The SDL backend's
// --record writes the same grammar.
//
//   @TICK down KEY | up KEY | press KEY
//   @TICK type TEXT
//   @TICK mouse X Y BUTTONS
//   @TICK shot FILE.png
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zuk {

// A recording made in the window (--record) adds to this grammar:
//
//   option --seed N | --no-mouse | --no-audio | --fps N | --memory N
//                       what the recorded run was started with
//   stamp steps         the numbers after '@' from here on count the
//                       program's steps (machinesteps()), not ticks
//   @STEP clock TICK    the display clock reads TICK from this step on
//   @STEP check HASH    the picture, palette and random numbers as they
//                       were at this step (a replay reports a difference)
//   @TICK quit          the window was closed: the run ends (exit code 0)
struct scriptevent {
    enum kind { key, mouse, shot, option, clocktick, check, quit } what = key;
    uint32_t tick = 0;             // the tick, or the step when bystep
    bool bystep = false;           // stamped by the program's steps
    uint8_t make = 0;              // key: set-1 make code
    bool extended = false;         // key: sent with the E0 prefix
    bool down = false;             // key: press or release
    int x = 0, y = 0, buttons = 0; // mouse, in screen pixels
    std::string path;              // shot; option: its name
    std::string value;             // option: its value ("" for a flag)
    uint64_t number = 0;           // clock: the tick; check: the hash
    int line = 0;                  // where in the script (for messages)
};

// The options a recording may carry, and whether each takes a value.
bool recordedoption(const std::string& name, bool& takesvalue);

// Parses a script. Ticks are counted from `base`. On a malformed line the
// result is false and `error` reads "NAME:LINE: what is wrong".
bool parsescript(const std::string& text, const std::string& name, uint32_t base,
                 std::vector<scriptevent>& events, std::string& error);

// A key by its script name (a row of keytable: "esc", "f10", "a", "7", ...,
// in any case); false if unknown.
bool keybyname(const std::string& name, uint8_t& make, bool& extended);
// The script name of a set-1 key, or empty when it has none.
std::string keyname(uint8_t make, bool extended);

// The US layout of the set-1 main keys: the character of each make code
// 00h..58h without and with Shift (0: none).
inline constexpr int layoutsize = 0x59;
extern const char layoutplain[layoutsize];
extern const char layoutshift[layoutsize];

} // namespace zuk
