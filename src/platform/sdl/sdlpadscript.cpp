// Tests: a virtual game controller of SDL's own, worked by a script
// (--pad-script), so that the controllers' mapping (sdlpad.cpp) is tried
// through SDL's own controller events.
#include "platform/sdl/sdlpadscript.h"

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/safefile.h"
#include "platform/inside/backend.h"

namespace zuk {

namespace sdl {
namespace {

// Tests: a controller of SDL's own, and what it does when.
SDL_Joystick* virtualpad;
struct scripted {
    uint32_t ms;
    enum { button, axis, unplug, plug } what;
    int which, value;
};
std::vector<scripted> script;
size_t scriptnext;
uint32_t scriptstart;

void readscript(const std::string& path)
{
    // A regular file of at most 64 MiB, as every input the program is
    // given: a FIFO would hold the start, a device never end.
    std::string text, error;
    if (!readwholefile(path, text, error)) {
        std::fprintf(stderr, "%s: cannot read the controller script %s: %s\n",
                     settings().program.c_str(), path.c_str(), error.c_str());
        return;
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        uint32_t ms = 0;
        std::string kind, name;
        int value = 0;
        if (line.empty() || line[0] == '#' || !(words >> ms >> kind)) continue;
        if (kind == "unplug" || kind == "plug") {
            script.push_back({ms, kind == "plug" ? scripted::plug : scripted::unplug, 0, 0});
            continue;
        }
        if (!(words >> name >> value)) continue;
        bool axis = kind == "axis";
        int which = axis ? int(SDL_GameControllerGetAxisFromString(name.c_str()))
                         : int(SDL_GameControllerGetButtonFromString(name.c_str()));
        if (which < 0) {
            std::fprintf(stderr, "%s: no controller %s '%s'\n", settings().program.c_str(),
                         kind.c_str(), name.c_str());
            continue;
        }
        script.push_back({ms, axis ? scripted::axis : scripted::button, which, value});
    }
}

// Tests: a virtual controller of SDL's own, plugged in at start-up and
// worked by a script of "MS button NAME 0|1", "MS axis NAME VALUE", "MS
// unplug" and "MS plug" lines (milliseconds from start-up, SDL's names: a,
// b, dpup, leftx, ...).
void plugvirtualpad()
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "zuk test controller";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) virtualpad = SDL_JoystickOpen(index);
    if (!virtualpad)
        std::fprintf(stderr, "%s: no virtual controller: %s\n", settings().program.c_str(),
                     SDL_GetError());
}

void unplugvirtualpad()
{
    if (!virtualpad) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(virtualpad);
    SDL_JoystickClose(virtualpad);
    virtualpad = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

} // namespace

void attachvirtualpad()
{
    const std::string& path = settings().test.padscript;
    if (path.empty()) return;
    readscript(path);
    plugvirtualpad();
    scriptstart = SDL_GetTicks();
}

void playscript()
{
    if (script.empty()) return;
    uint32_t now = SDL_GetTicks() - scriptstart;
    while (scriptnext < script.size() && script[scriptnext].ms <= now) {
        const scripted& s = script[scriptnext++];
        if (s.what == scripted::plug && !virtualpad) plugvirtualpad();
        if (s.what == scripted::unplug) unplugvirtualpad();
        if (!virtualpad) continue;
        if (s.what == scripted::axis)
            SDL_JoystickSetVirtualAxis(virtualpad, s.which, int16_t(s.value));
        if (s.what == scripted::button)
            SDL_JoystickSetVirtualButton(virtualpad, s.which, uint8_t(s.value));
    }
}

void closevirtualpad()
{
    if (virtualpad) {
        SDL_JoystickClose(virtualpad);
        virtualpad = nullptr;
    }
}

} // namespace sdl

} // namespace zuk
