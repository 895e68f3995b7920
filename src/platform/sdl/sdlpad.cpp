// Game controllers. A program of the machine reads keys and the mouse, so
// a controller is worked into those, by what the program is doing:
//
// - The mouse pointer shows: the left stick and the D-pad move the
//   pointer, smoothly and faster the longer they are held, across the
//   whole screen in about a second; A is the left button, B the right.
// - The program has its own keyboard handler on the keyboard interrupt
//   (keys): the D-pad and the left stick are the grey arrow keys.
// - Otherwise the program reads keys through the BIOS (entry: an entry
//   field, and, without a mouse, a menu's keys once an entry field reads
//   them). There the D-pad's left and right are the arrow keys, up and
//   down step the digit under the cursor (typed over it, the cursor kept
//   on it).
// - The other buttons are the keys the program's map names for the mode,
//   or for every mode (programinfo::padmap, platform/options.h); the
//   [controller] rows name the keys of a flight over a game's own.
// - A program that holds the controller for itself (padcapture(): a page
//   that shows the buttons held) gets nothing from it but padbuttonsheld().
//
// A button lets go of whatever it did when it was pressed, whatever the
// program does by then; a key goes down when the first of its sources does
// and up when the last lets go.
#include "platform/sdl/sdlpad.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <cstdio>
#include <vector>

#include "platform/inside/backend.h"
#include "platform/options.h"
#include "platform/scancodes.h"
#include "platform/script.h"
#include "platform/sdl/sdlpadscript.h"

namespace zuk {

using namespace sdl;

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

enum class padmode { keys, pointer, entry };

// The program's map, its names looked up once: a row for a mode, or for
// every mode (always).
struct padrow {
    padbutton::mode when;
    int button;
    padkey k;
};
std::vector<padrow> padrows;

static_assert(SDL_CONTROLLER_BUTTON_A == 0 && SDL_CONTROLLER_BUTTON_START == 6 &&
                  SDL_CONTROLLER_BUTTON_RIGHTSHOULDER == 10 &&
                  SDL_CONTROLLER_BUTTON_DPAD_RIGHT == padbuttoncount - 1,
              "padbuttonnames is in SDL's order of buttons");

// The buttons held, for padbuttonsheld().
uint32_t heldbits;

void readpadmap()
{
    padrows.clear();
    for (const padbutton& b : padmapwithsettings()) {
        int button = int(SDL_GameControllerGetButtonFromString(b.button));
        padkey k{};
        if (button < 0 || !keybyname(b.key, k.make, k.extended)) {
            std::fprintf(stderr, "%s: controller map: no %s '%s'; left out\n",
                         settings().program.c_str(), button < 0 ? "button" : "key",
                         button < 0 ? b.button : b.key);
            continue;
        }
        padrows.push_back({b.when, button, k});
    }
}

padmode currentmode()
{
    if (settings().feel.padpointer && mousevisible()) return padmode::pointer;
    bool bios = getvect(keyboardvector) == biosint9;
    if (bios && (mouseinstalled() || keyreadbybios())) return padmode::entry;
    return padmode::keys;
}

// What a press did, so that its release undoes just that.
struct action {
    enum { none, keyhold, mousebutton } what = none;
    padkey k{};
    int bit = 0;
};

// Held sources per key (make | extended << 8).
std::map<int, int> holders;
std::map<SDL_JoystickID, SDL_GameController*> pads;
// Stick directions held as keys, per controller: bit 0 left, 1 right, 2 up, 3 down.
std::map<SDL_JoystickID, int> stickheld;
// What each held button did, per controller and button.
std::map<std::pair<SDL_JoystickID, int>, action> pressed;
// D-pad directions held while they move the pointer: bit 0 left, 1 right, 2 up, 3 down.
std::map<SDL_JoystickID, int> dpadheld;
int mousebits; // the driver's buttons the controllers hold
padmode mode = padmode::keys;
padoutput out;

// The pointer, in screen pixels with fractions, and how long it has moved.
double pointerx, pointery;
int lastx = -1, lasty = -1; // the driver's position as last set from here
double movingfor;           // seconds
uint32_t lastframe;

// The entry field's cursor and the digit each place was stepped to.
int cursorplace;
std::map<int, int> digits;

constexpr int pressat = 16000, releaseat = 10000; // hysteresis on the stick as keys
constexpr int deadzone = 6000;                    // the stick as the pointer

void hold(padkey k, bool on)
{
    int& n = holders[k.make | (k.extended ? 0x100 : 0)];
    if (on && n++ == 0)
        out.key(k.make, k.extended, true);
    else if (!on && n > 0 && --n == 0)
        out.key(k.make, k.extended, false);
}

void tap(padkey k)
{
    out.key(k.make, k.extended, true);
    out.key(k.make, k.extended, false);
}

void stickaskeys(SDL_JoystickID id, int axis, int value)
{
    int& held = stickheld[id];
    int lowbit = axis == SDL_CONTROLLER_AXIS_LEFTX ? 1 : 4; // left or up
    int highbit = lowbit << 1;                              // right or down
    padkey low = axis == SDL_CONTROLLER_AXIS_LEFTX ? left : up;
    padkey high = axis == SDL_CONTROLLER_AXIS_LEFTX ? right : down;
    auto set = [&](int bit, padkey k, bool on) {
        if (bool(held & bit) == on) return;
        held = on ? held | bit : held & ~bit;
        hold(k, on);
    };
    set(lowbit, low, (held & lowbit) ? value < -releaseat : value < -pressat);
    set(highbit, high, (held & highbit) ? value > releaseat : value > pressat);
}

void setmouse(int bit, bool on)
{
    mousebits = on ? mousebits | bit : mousebits & ~bit;
    int x = 0, y = 0, b = 0;
    mouseposition(x, y, b);
    out.pointer(x, y, mousebits);
}

// The key the program's map gives a button in a mode: the mode's own
// row, else the row for every mode.
bool mappedkey(padmode m, int button, padkey& k)
{
    padbutton::mode when = m == padmode::keys    ? padbutton::keys
                           : m == padmode::entry ? padbutton::entry
                                                 : padbutton::pointer;
    for (padbutton::mode look : {when, padbutton::always})
        for (const padrow& r : padrows)
            if (r.when == look && r.button == button) {
                k = r.k;
                return true;
            }
    return false;
}

// Steps the digit under the entry field's cursor and types it there; the
// Left after it keeps the cursor on the digit (the field starts in
// overwrite mode, which typing keeps).
void stepdigit(int by)
{
    int& d = digits[cursorplace];
    d = (d + by + 10) % 10;
    tap({uint8_t(d == 0 ? scancode("0") : scancode("1") + d - 1), false});
    tap(left);
}

action pressbutton(int button)
{
    action a;
    padkey k;
    auto keyhold = [&](padkey held) {
        a.what = action::keyhold;
        a.k = held;
        hold(held, true);
    };
    int dir = button == SDL_CONTROLLER_BUTTON_DPAD_LEFT    ? 1
              : button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? 2
              : button == SDL_CONTROLLER_BUTTON_DPAD_UP    ? 4
              : button == SDL_CONTROLLER_BUTTON_DPAD_DOWN  ? 8
                                                           : 0;
    switch (mode) {
    case padmode::pointer:
        if (dir) return a; // moves the pointer while held (padframe)
        if (button == SDL_CONTROLLER_BUTTON_A || button == SDL_CONTROLLER_BUTTON_B) {
            a.what = action::mousebutton;
            a.bit = button == SDL_CONTROLLER_BUTTON_A ? 1 : 2;
            setmouse(a.bit, true);
            return a;
        }
        break;
    case padmode::entry:
        if (dir == 4 || dir == 8) {
            stepdigit(dir == 4 ? 1 : -1);
            return a;
        }
        if (dir == 1 || dir == 2) {
            cursorplace = std::max(0, cursorplace + (dir == 1 ? -1 : 1));
            keyhold(dir == 1 ? left : right);
            return a;
        }
        break;
    case padmode::keys:
        if (dir) {
            keyhold(dir == 1 ? left : dir == 2 ? right : dir == 4 ? up : down);
            return a;
        }
        break;
    }
    if (mappedkey(mode, button, k)) keyhold(k);
    return a;
}

void releasebutton(const action& a)
{
    if (a.what == action::keyhold) hold(a.k, false);
    if (a.what == action::mousebutton) setmouse(a.bit, false);
}

int dpadbit(int button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return 1;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return 2;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return 4;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return 8;
    default:
        return 0;
    }
}

// The program changed what it does: the stick's arrow keys are let go of
// when it starts to move the pointer, and pressed as it stands when it
// stops; an entry field starts at its first place.
void changemode(padmode to)
{
    bool keysbefore = mode != padmode::pointer, keysafter = to != padmode::pointer;
    mode = to;
    if (keysbefore != keysafter)
        for (auto& [id, pad] : pads) {
            stickaskeys(id, SDL_CONTROLLER_AXIS_LEFTX,
                        keysafter ? SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX) : 0);
            stickaskeys(id, SDL_CONTROLLER_AXIS_LEFTY,
                        keysafter ? SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY) : 0);
        }
    if (to == padmode::entry) {
        cursorplace = 0;
        digits.clear();
    }
    movingfor = 0;
}

// Lets go of everything a controller held (it was unplugged).
void release(SDL_JoystickID id)
{
    auto it = pads.find(id);
    if (it == pads.end()) return;
    for (auto p = pressed.begin(); p != pressed.end();) {
        if (p->first.first == id) {
            releasebutton(p->second);
            p = pressed.erase(p);
        } else {
            ++p;
        }
    }
    stickaskeys(id, SDL_CONTROLLER_AXIS_LEFTX, 0);
    stickaskeys(id, SDL_CONTROLLER_AXIS_LEFTY, 0);
    heldbits = 0; // a button held on another controller shows at its next press
    setpadbuttonsheld(0);
    SDL_GameControllerClose(it->second);
    pads.erase(it);
    stickheld.erase(id);
    dpadheld.erase(id);
}

} // namespace

void padstart()
{
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    readpadmap();
    attachvirtualpad();
}

void padstop()
{
    for (auto& [id, pad] : pads)
        SDL_GameControllerClose(pad);
    pads.clear();
    closevirtualpad();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int padmousebuttons()
{
    return mousebits;
}

bool padevent(const SDL_Event& e, const padoutput& output)
{
    out = output;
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
        release(e.cdevice.which);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        auto id = std::make_pair(e.cbutton.which, int(e.cbutton.button));
        bool on = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (e.cbutton.button < padbuttoncount) {
            uint32_t b = 1u << e.cbutton.button;
            heldbits = on ? heldbits | b : heldbits & ~b;
            setpadbuttonsheld(heldbits);
        }
        int& dpad = dpadheld[e.cbutton.which];
        int bit = dpadbit(e.cbutton.button);
        dpad = on && !padcaptured() ? dpad | bit : dpad & ~bit;
        if (on && !pressed.count(id) && !padcaptured()) {
            if (currentmode() != mode) changemode(currentmode());
            pressed[id] = pressbutton(e.cbutton.button);
        } else if (!on && pressed.count(id)) {
            releasebutton(pressed[id]);
            pressed.erase(id);
        }
        return true;
    }
    case SDL_CONTROLLERAXISMOTION:
        if ((e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
             e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) &&
            mode != padmode::pointer && !padcaptured())
            stickaskeys(e.caxis.which, e.caxis.axis, e.caxis.value);
        return true;
    default:
        return false;
    }
}

void padframe(const padoutput& output)
{
    out = output;
    playscript();
    padmode now = currentmode();
    if (now != mode) changemode(now);
    uint32_t ms = SDL_GetTicks();
    double dt = lastframe ? std::min(0.1, (ms - lastframe) / 1000.0) : 0;
    lastframe = ms;
    if (mode != padmode::pointer || padcaptured()) return;
    double vx = 0, vy = 0;
    for (auto& [id, pad] : pads) {
        // Named in the capture: clang will not capture a structured binding.
        auto axis = [&, controller = pad](SDL_GameControllerAxis a) {
            int v = SDL_GameControllerGetAxis(controller, a);
            if (std::abs(v) < deadzone) return 0.0;
            double s = (std::abs(v) - deadzone) / double(32767 - deadzone);
            s = std::min(1.0, s * s); // fine steps near the middle
            return v < 0 ? -s : s;
        };
        vx += axis(SDL_CONTROLLER_AXIS_LEFTX);
        vy += axis(SDL_CONTROLLER_AXIS_LEFTY);
        int d = dpadheld[id];
        vx += (d & 2 ? 1 : 0) - (d & 1 ? 1 : 0);
        vy += (d & 8 ? 1 : 0) - (d & 4 ? 1 : 0);
    }
    double length = std::hypot(vx, vy);
    if (length < 1e-6) {
        movingfor = 0;
        return;
    }
    if (length > 1) {
        vx /= length;
        vy /= length;
    }
    // 60 screen pixels a second at first, 500 more each second held, 480 at
    // most: a tap moves a pixel or two, a second's hold crosses the screen.
    movingfor += dt;
    double speed = std::min(480.0, 60 + 500 * movingfor);
    int x = 0, y = 0, b = 0;
    mouseposition(x, y, b);
    if (x != lastx || y != lasty) { // the mouse moved it meanwhile
        pointerx = x / 2.0;
        pointery = y;
    }
    pointerx = std::clamp(pointerx + vx * speed * dt, 0.0, 319.0);
    pointery = std::clamp(pointery + vy * speed * dt, 0.0, 199.0);
    lastx = int(pointerx) * 2;
    lasty = int(pointery);
    if (lastx != x || lasty != y) out.pointer(lastx, lasty, mousebits);
}

} // namespace zuk
