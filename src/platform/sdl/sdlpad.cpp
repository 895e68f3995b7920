// Game controllers: the D-pad and the left stick are the grey arrow keys,
// A is Ctrl (fire), B is Alt (bomb), X is Space, Y is F10 (the menu bar),
// Start is Enter, Back is Esc and Guide is Pause. A key goes down when the first of its
// sources does and up when the last lets go, so D-pad and stick together
// never release a key that one of them still holds.
#include "platform/sdl/sdlpad.h"

#include <map>

#include "platform/scancodes.h"

namespace {

struct padkey {
    uint8_t make;
    bool extended;
};

consteval padkey key(std::string_view name)
{
    return {keynamed(name).make, keynamed(name).extended};
}

constexpr padkey up = key("up"), down = key("down"), left = key("left"), right = key("right");

// Held sources per key (make | extended << 8).
std::map<int, int> holders;
std::map<SDL_JoystickID, SDL_GameController*> pads;
// Stick directions held, per controller: bit 0 left, 1 right, 2 up, 3 down.
std::map<SDL_JoystickID, int> stickheld;
// Buttons held, per controller, one bit a button.
std::map<SDL_JoystickID, uint32_t> buttonsheld;

constexpr int pressat = 16000, releaseat = 10000; // hysteresis on the stick

void hold(padkey k, bool on, padkeysender send)
{
    int& n = holders[k.make | (k.extended ? 0x100 : 0)];
    if (on && n++ == 0)
        send(k.make, k.extended, true);
    else if (!on && n > 0 && --n == 0)
        send(k.make, k.extended, false);
}

bool buttonkey(int button, padkey& k)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        k = up;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        k = down;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        k = left;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        k = right;
        return true;
    case SDL_CONTROLLER_BUTTON_A:
        k = key("ctrl");
        return true;
    case SDL_CONTROLLER_BUTTON_B:
        k = key("alt");
        return true;
    case SDL_CONTROLLER_BUTTON_X:
        k = key("space");
        return true;
    case SDL_CONTROLLER_BUTTON_Y:
        k = key("f10");
        return true;
    case SDL_CONTROLLER_BUTTON_START:
        k = key("enter");
        return true;
    case SDL_CONTROLLER_BUTTON_BACK:
        k = key("esc");
        return true;
    case SDL_CONTROLLER_BUTTON_GUIDE: // the Pause key: pauses, and again goes on
        k = {scanpauseprefix, false};
        return true;
    default:
        return false;
    }
}

void stick(SDL_JoystickID id, int axis, int value, padkeysender send)
{
    int& held = stickheld[id];
    int lowbit = axis == SDL_CONTROLLER_AXIS_LEFTX ? 1 : 4; // left or up
    int highbit = lowbit << 1;                              // right or down
    padkey low = axis == SDL_CONTROLLER_AXIS_LEFTX ? left : up;
    padkey high = axis == SDL_CONTROLLER_AXIS_LEFTX ? right : down;
    auto set = [&](int bit, padkey k, bool on) {
        if (bool(held & bit) == on) return;
        held = on ? held | bit : held & ~bit;
        hold(k, on, send);
    };
    set(lowbit, low, (held & lowbit) ? value < -releaseat : value < -pressat);
    set(highbit, high, (held & highbit) ? value > releaseat : value > pressat);
}

// Lets go of everything a controller held (it was unplugged).
void release(SDL_JoystickID id, padkeysender send)
{
    auto it = pads.find(id);
    if (it == pads.end()) return;
    for (int b = 0; b < 32; ++b) {
        padkey k;
        if ((buttonsheld[id] >> b & 1) && buttonkey(b, k)) hold(k, false, send);
    }
    stick(id, SDL_CONTROLLER_AXIS_LEFTX, 0, send);
    stick(id, SDL_CONTROLLER_AXIS_LEFTY, 0, send);
    SDL_GameControllerClose(it->second);
    pads.erase(it);
    stickheld.erase(id);
    buttonsheld.erase(id);
}

} // namespace

void padstart()
{
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void padstop()
{
    for (auto& [id, pad] : pads)
        SDL_GameControllerClose(pad);
    pads.clear();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool padevent(const SDL_Event& e, padkeysender send)
{
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (pads.count(id))
                SDL_GameControllerClose(pad); // already open: drop the extra reference
            else
                pads[id] = pad;
        }
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        release(e.cdevice.which, send);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        padkey k;
        bool on = e.type == SDL_CONTROLLERBUTTONDOWN;
        uint32_t bit = e.cbutton.button < 32 ? 1u << e.cbutton.button : 0;
        uint32_t& held = buttonsheld[e.cbutton.which];
        if (bit && bool(held & bit) != on && buttonkey(e.cbutton.button, k)) {
            held ^= bit;
            hold(k, on, send);
        }
        return true;
    }
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            stick(e.caxis.which, e.caxis.axis, e.caxis.value, send);
        return true;
    default:
        return false;
    }
}
