// SDL reports USB-style scancodes; the machine wants PC set-1 make codes,
// with the E0 prefix for the grey keys. One row a host key, by the PC
// key's script name (platform/scancodes.h).
#include "platform/sdl/sdlkeys.h"

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scancodes.h"
#include "platform/settings.h"

namespace zuk {

namespace sdl {
namespace {

consteval setone key(std::string_view name)
{
    return {keynamed(name).make, keynamed(name).extended};
}

struct hostkeyrow {
    SDL_Scancode host;
    setone pc;
};

// clang-format off
constexpr hostkeyrow hostkeys[] = {
    {SDL_SCANCODE_A, key("a")}, {SDL_SCANCODE_B, key("b")}, {SDL_SCANCODE_C, key("c")},
    {SDL_SCANCODE_D, key("d")}, {SDL_SCANCODE_E, key("e")}, {SDL_SCANCODE_F, key("f")},
    {SDL_SCANCODE_G, key("g")}, {SDL_SCANCODE_H, key("h")}, {SDL_SCANCODE_I, key("i")},
    {SDL_SCANCODE_J, key("j")}, {SDL_SCANCODE_K, key("k")}, {SDL_SCANCODE_L, key("l")},
    {SDL_SCANCODE_M, key("m")}, {SDL_SCANCODE_N, key("n")}, {SDL_SCANCODE_O, key("o")},
    {SDL_SCANCODE_P, key("p")}, {SDL_SCANCODE_Q, key("q")}, {SDL_SCANCODE_R, key("r")},
    {SDL_SCANCODE_S, key("s")}, {SDL_SCANCODE_T, key("t")}, {SDL_SCANCODE_U, key("u")},
    {SDL_SCANCODE_V, key("v")}, {SDL_SCANCODE_W, key("w")}, {SDL_SCANCODE_X, key("x")},
    {SDL_SCANCODE_Y, key("y")}, {SDL_SCANCODE_Z, key("z")},
    {SDL_SCANCODE_1, key("1")}, {SDL_SCANCODE_2, key("2")}, {SDL_SCANCODE_3, key("3")},
    {SDL_SCANCODE_4, key("4")}, {SDL_SCANCODE_5, key("5")}, {SDL_SCANCODE_6, key("6")},
    {SDL_SCANCODE_7, key("7")}, {SDL_SCANCODE_8, key("8")}, {SDL_SCANCODE_9, key("9")},
    {SDL_SCANCODE_0, key("0")},
    {SDL_SCANCODE_F1, key("f1")}, {SDL_SCANCODE_F2, key("f2")}, {SDL_SCANCODE_F3, key("f3")},
    {SDL_SCANCODE_F4, key("f4")}, {SDL_SCANCODE_F5, key("f5")}, {SDL_SCANCODE_F6, key("f6")},
    {SDL_SCANCODE_F7, key("f7")}, {SDL_SCANCODE_F8, key("f8")}, {SDL_SCANCODE_F9, key("f9")},
    {SDL_SCANCODE_F10, key("f10")}, {SDL_SCANCODE_F11, key("f11")},
    {SDL_SCANCODE_F12, key("f12")},
    {SDL_SCANCODE_RETURN, key("enter")},
    {SDL_SCANCODE_ESCAPE, key("esc")},
    {SDL_SCANCODE_BACKSPACE, key("backspace")},
    {SDL_SCANCODE_TAB, key("tab")},
    {SDL_SCANCODE_SPACE, key("space")},
    {SDL_SCANCODE_MINUS, key("minus")},
    {SDL_SCANCODE_EQUALS, key("equals")},
    {SDL_SCANCODE_LEFTBRACKET, key("lbracket")},
    {SDL_SCANCODE_RIGHTBRACKET, key("rbracket")},
    {SDL_SCANCODE_BACKSLASH, key("backslash")},
    {SDL_SCANCODE_NONUSHASH, key("backslash")},
    {SDL_SCANCODE_SEMICOLON, key("semicolon")},
    {SDL_SCANCODE_APOSTROPHE, key("quote")},
    {SDL_SCANCODE_GRAVE, key("backquote")},
    {SDL_SCANCODE_COMMA, key("comma")},
    {SDL_SCANCODE_PERIOD, key("period")},
    {SDL_SCANCODE_SLASH, key("slash")},
    {SDL_SCANCODE_NONUSBACKSLASH, key("iso102")},
    {SDL_SCANCODE_CAPSLOCK, key("capslock")},
    {SDL_SCANCODE_SCROLLLOCK, key("scrolllock")},
    {SDL_SCANCODE_PAUSE, {scanpauseprefix, false}}, // its whole sequence, when pressed
    {SDL_SCANCODE_INSERT, key("insert")},
    {SDL_SCANCODE_HOME, key("home")},
    {SDL_SCANCODE_PAGEUP, key("pageup")},
    {SDL_SCANCODE_DELETE, key("delete")},
    {SDL_SCANCODE_END, key("end")},
    {SDL_SCANCODE_PAGEDOWN, key("pagedown")},
    {SDL_SCANCODE_RIGHT, key("right")},
    {SDL_SCANCODE_LEFT, key("left")},
    {SDL_SCANCODE_DOWN, key("down")},
    {SDL_SCANCODE_UP, key("up")},
    {SDL_SCANCODE_NUMLOCKCLEAR, key("numlock")},
    {SDL_SCANCODE_KP_DIVIDE, key("kpdivide")},
    {SDL_SCANCODE_KP_MULTIPLY, key("kpmultiply")},
    {SDL_SCANCODE_KP_MINUS, key("kpminus")},
    {SDL_SCANCODE_KP_PLUS, key("plus")},
    {SDL_SCANCODE_KP_ENTER, key("kpenter")},
    {SDL_SCANCODE_KP_1, key("kp1")}, {SDL_SCANCODE_KP_2, key("kp2")},
    {SDL_SCANCODE_KP_3, key("kp3")}, {SDL_SCANCODE_KP_4, key("kp4")},
    {SDL_SCANCODE_KP_5, key("kp5")}, {SDL_SCANCODE_KP_6, key("kp6")},
    {SDL_SCANCODE_KP_7, key("kp7")}, {SDL_SCANCODE_KP_8, key("kp8")},
    {SDL_SCANCODE_KP_9, key("kp9")}, {SDL_SCANCODE_KP_0, key("kp0")},
    {SDL_SCANCODE_KP_PERIOD, key("kpperiod")},
    {SDL_SCANCODE_LCTRL, key("ctrl")},
    {SDL_SCANCODE_LSHIFT, key("shift")},
    {SDL_SCANCODE_LALT, key("alt")},
    {SDL_SCANCODE_RCTRL, key("rctrl")},
    {SDL_SCANCODE_RSHIFT, key("rshift")},
    {SDL_SCANCODE_RALT, key("ralt")},
};
// clang-format on

setone translate(SDL_Scancode code)
{
    for (const hostkeyrow& row : hostkeys)
        if (row.host == code) return row.pc;
    return {0, false};
}

// Host keys bound to PC keys by the settings file's [keys] section
// (SDL's key name, or a PC key's script name for the host key that is
// that key unbound = the script name of a PC key).
std::vector<std::pair<SDL_Scancode, setone>> bindings;

} // namespace

void readbindings()
{
    bindings.clear();
    for (const settingentry& e : settingsection("keys")) {
        SDL_Scancode host = SDL_GetScancodeFromName(e.name.c_str());
        // Else the script name of a PC key ("ctrl", "esc"): the host key
        // that is that key unbound, as zuk-setup writes a key pressed.
        for (const keyrow& k : keytable)
            if (host == SDL_SCANCODE_UNKNOWN && e.name == k.name)
                for (const hostkeyrow& row : hostkeys)
                    if (row.pc.make == k.make && row.pc.extended == k.extended) {
                        host = row.host;
                        break;
                    }
        const keyrow* pc = nullptr;
        for (const keyrow& k : keytable)
            if (e.value == k.name) pc = &k;
        if (host == SDL_SCANCODE_UNKNOWN || !pc) {
            std::fprintf(stderr, "%s:%zu: warning: keys: '%s = %s': %s; ignored\n",
                         settingsfile().c_str(), e.line, e.name.c_str(), e.value.c_str(),
                         host == SDL_SCANCODE_UNKNOWN ? "no host key of that name"
                                                      : "no PC key of that name");
            continue;
        }
        bindings.emplace_back(host, setone{pc->make, pc->extended});
    }
}

// The PC key a host key sends: its binding, else the usual one.
setone hostkey(SDL_Scancode code)
{
    for (const auto& [host, pc] : bindings)
        if (host == code) return pc;
    return translate(code);
}

} // namespace sdl

} // namespace zuk
