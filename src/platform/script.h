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

struct scriptevent {
    enum kind { key, mouse, shot } what = key;
    uint32_t tick = 0;
    uint8_t make = 0;              // key: set-1 make code
    bool extended = false;         // key: sent with the E0 prefix
    bool down = false;             // key: press or release
    int x = 0, y = 0, buttons = 0; // mouse, in screen pixels
    std::string path;              // shot
};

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
