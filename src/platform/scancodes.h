// The PC keyboard's set-1 scan codes, named once: every key the machine,
// its backends, the input scripts and the toolkit deal in is a row here,
// under the name the input scripts use. Code asks for a key by that name
// at compile time (scancode("left")), so a name that is not in the table
// does not build.
//
// A key sends its make code when pressed and the make code with bit 7 set
// when released; the grey keys (arrows, Home, ..., right Ctrl and Alt,
// keypad Enter and /) send the E0 prefix first and share their make codes
// with the keypad keys or the left-hand keys.
#pragma once

#include <cstdint>
#include <string_view>

namespace zuk {

// One key of keytable: its name in the input scripts, its set-1 make code
// (the release code adds 0x80) and whether the E0 prefix comes first.
struct keyrow {
    const char* name;
    uint8_t make;
    bool extended; // sent after the E0 prefix
};

// clang-format off
inline constexpr keyrow keytable[] = {
    {"esc", 0x01, false},
    {"1", 0x02, false}, {"2", 0x03, false}, {"3", 0x04, false}, {"4", 0x05, false},
    {"5", 0x06, false}, {"6", 0x07, false}, {"7", 0x08, false}, {"8", 0x09, false},
    {"9", 0x0A, false}, {"0", 0x0B, false},
    {"minus", 0x0C, false}, {"equals", 0x0D, false}, {"backspace", 0x0E, false},
    {"tab", 0x0F, false},
    {"q", 0x10, false}, {"w", 0x11, false}, {"e", 0x12, false}, {"r", 0x13, false},
    {"t", 0x14, false}, {"y", 0x15, false}, {"u", 0x16, false}, {"i", 0x17, false},
    {"o", 0x18, false}, {"p", 0x19, false},
    {"lbracket", 0x1A, false}, {"rbracket", 0x1B, false}, {"enter", 0x1C, false},
    {"ctrl", 0x1D, false},
    {"a", 0x1E, false}, {"s", 0x1F, false}, {"d", 0x20, false}, {"f", 0x21, false},
    {"g", 0x22, false}, {"h", 0x23, false}, {"j", 0x24, false}, {"k", 0x25, false},
    {"l", 0x26, false},
    {"semicolon", 0x27, false}, {"quote", 0x28, false}, {"backquote", 0x29, false},
    {"shift", 0x2A, false}, {"backslash", 0x2B, false},
    {"z", 0x2C, false}, {"x", 0x2D, false}, {"c", 0x2E, false}, {"v", 0x2F, false},
    {"b", 0x30, false}, {"n", 0x31, false}, {"m", 0x32, false},
    {"comma", 0x33, false}, {"period", 0x34, false}, {"slash", 0x35, false},
    {"rshift", 0x36, false}, {"kpmultiply", 0x37, false}, {"alt", 0x38, false},
    {"space", 0x39, false}, {"capslock", 0x3A, false},
    {"f1", 0x3B, false}, {"f2", 0x3C, false}, {"f3", 0x3D, false}, {"f4", 0x3E, false},
    {"f5", 0x3F, false}, {"f6", 0x40, false}, {"f7", 0x41, false}, {"f8", 0x42, false},
    {"f9", 0x43, false}, {"f10", 0x44, false},
    {"numlock", 0x45, false}, {"scrolllock", 0x46, false},
    {"kp7", 0x47, false}, {"kp8", 0x48, false}, {"kp9", 0x49, false},
    {"kpminus", 0x4A, false},
    {"kp4", 0x4B, false}, {"kp5", 0x4C, false}, {"kp6", 0x4D, false},
    {"plus", 0x4E, false},
    {"kp1", 0x4F, false}, {"kp2", 0x50, false}, {"kp3", 0x51, false},
    {"kp0", 0x52, false}, {"kpperiod", 0x53, false},
    {"iso102", 0x56, false}, // the key beside left Shift on 102-key boards
    {"f11", 0x57, false}, {"f12", 0x58, false},
    // The grey keys.
    {"kpenter", 0x1C, true}, {"rctrl", 0x1D, true}, {"kpdivide", 0x35, true},
    {"ralt", 0x38, true},
    {"home", 0x47, true}, {"up", 0x48, true}, {"pageup", 0x49, true},
    {"left", 0x4B, true}, {"right", 0x4D, true},
    {"end", 0x4F, true}, {"down", 0x50, true}, {"pagedown", 0x51, true},
    {"insert", 0x52, true}, {"delete", 0x53, true},
};
// clang-format on

// The bytes around the make codes.
inline constexpr uint8_t scanprefix = 0xE0;      // a grey key's code follows
inline constexpr uint8_t scanpauseprefix = 0xE1; // the Pause key's sequence
inline constexpr uint8_t scanrelease = 0x80;     // set in the code of a release

// The row of the key named `name`; a name not in the table does not compile.
consteval keyrow keynamed(std::string_view name)
{
    for (const keyrow& k : keytable)
        if (name == k.name) return k;
    throw "no key of that name in keytable";
}

// The make code of the key named `name` (a grey key's shares it).
consteval uint8_t scancode(std::string_view name)
{
    return keynamed(name).make;
}

} // namespace zuk
