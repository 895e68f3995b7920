// The SDL2 backend: a window that shows the picture at 4:3 (or with square
// pixels), the keyboard as PC set-1 scan codes, the mouse mapped onto the
// driver's 640 x 200 range with the pointer drawn over the picture, and a
// real-time display clock.
#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/safefile.h"
#include "platform/scancodes.h"
#include "platform/script.h"
#include "platform/sdl/sdl.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sdl/sdlpad.h"
#include "platform/sdl/sdlpresent.h"
#include "platform/settings.h"

namespace {

using steady = std::chrono::steady_clock;
// Zero point of nowmicros(), and so of the ticks. sdlstart() sets it before the window is opened.
steady::time_point started;

SDL_Window* window;
SDL_Renderer* renderer;
bool windowshown;
// Logs written as they grow, made by the safe writer (platform/safefile.h).
safefile recordfile, presentlogfile;
FILE* record;
FILE* presentlog; // tests: "WALLMICROS FRAME" for every present

uint32_t presentedtick = UINT32_MAX;
uint32_t countedticks; // --fps 0: one tick a waitretrace()
uint64_t presentedat;  // wall time of the last present
uint32_t frames;       // waitretrace() calls: the frame a present shows
uint32_t frametick;    // the tick the last frame was shown in (or due)
uint32_t sampledtick;  // the display clock as the program sees it (endstep())
int recordedx = -1, recordedy = -1, recordedbuttons = -1;
bool hostcursorshown = true;
// The buttons as the window's own button events left them (driver bits: 1
// left, 2 right, 4 middle). Each press and release counts on its own, so a
// click whose two halves arrive in one batch still reaches the driver.
int heldbuttons;

// ------------------------------------------------------------ keys
// SDL reports USB-style scancodes; the machine wants PC set-1 make codes,
// with the E0 prefix for the grey keys.

struct setone {
    // 0 when the key has no counterpart; handle() then drops the event.
    uint8_t make;
    bool extended;
};

consteval setone key(std::string_view name)
{
    return {keynamed(name).make, keynamed(name).extended};
}

setone translate(SDL_Scancode code)
{
    static const uint8_t letters[26] = {
        scancode("a"), scancode("b"), scancode("c"), scancode("d"), scancode("e"), scancode("f"),
        scancode("g"), scancode("h"), scancode("i"), scancode("j"), scancode("k"), scancode("l"),
        scancode("m"), scancode("n"), scancode("o"), scancode("p"), scancode("q"), scancode("r"),
        scancode("s"), scancode("t"), scancode("u"), scancode("v"), scancode("w"), scancode("x"),
        scancode("y"), scancode("z")};
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return {letters[code - SDL_SCANCODE_A], false};
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0)
        return {uint8_t(scancode("1") + (code - SDL_SCANCODE_1)), false};
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10)
        return {uint8_t(scancode("f1") + (code - SDL_SCANCODE_F1)), false};
    switch (code) {
    case SDL_SCANCODE_RETURN:
        return key("enter");
    case SDL_SCANCODE_ESCAPE:
        return key("esc");
    case SDL_SCANCODE_BACKSPACE:
        return key("backspace");
    case SDL_SCANCODE_TAB:
        return key("tab");
    case SDL_SCANCODE_SPACE:
        return key("space");
    case SDL_SCANCODE_MINUS:
        return key("minus");
    case SDL_SCANCODE_EQUALS:
        return key("equals");
    case SDL_SCANCODE_LEFTBRACKET:
        return key("lbracket");
    case SDL_SCANCODE_RIGHTBRACKET:
        return key("rbracket");
    case SDL_SCANCODE_BACKSLASH:
        return key("backslash");
    case SDL_SCANCODE_NONUSHASH:
        return key("backslash");
    case SDL_SCANCODE_SEMICOLON:
        return key("semicolon");
    case SDL_SCANCODE_APOSTROPHE:
        return key("quote");
    case SDL_SCANCODE_GRAVE:
        return key("backquote");
    case SDL_SCANCODE_COMMA:
        return key("comma");
    case SDL_SCANCODE_PERIOD:
        return key("period");
    case SDL_SCANCODE_SLASH:
        return key("slash");
    case SDL_SCANCODE_NONUSBACKSLASH:
        return key("iso102");
    case SDL_SCANCODE_CAPSLOCK:
        return key("capslock");
    case SDL_SCANCODE_F11:
        return key("f11");
    case SDL_SCANCODE_F12:
        return key("f12");
    case SDL_SCANCODE_SCROLLLOCK:
        return key("scrolllock");
    case SDL_SCANCODE_PAUSE:
        return {scanpauseprefix, false}; // its whole sequence, when pressed
    case SDL_SCANCODE_INSERT:
        return key("insert");
    case SDL_SCANCODE_HOME:
        return key("home");
    case SDL_SCANCODE_PAGEUP:
        return key("pageup");
    case SDL_SCANCODE_DELETE:
        return key("delete");
    case SDL_SCANCODE_END:
        return key("end");
    case SDL_SCANCODE_PAGEDOWN:
        return key("pagedown");
    case SDL_SCANCODE_RIGHT:
        return key("right");
    case SDL_SCANCODE_LEFT:
        return key("left");
    case SDL_SCANCODE_DOWN:
        return key("down");
    case SDL_SCANCODE_UP:
        return key("up");
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return key("numlock");
    case SDL_SCANCODE_KP_DIVIDE:
        return key("kpdivide");
    case SDL_SCANCODE_KP_MULTIPLY:
        return key("kpmultiply");
    case SDL_SCANCODE_KP_MINUS:
        return key("kpminus");
    case SDL_SCANCODE_KP_PLUS:
        return key("plus");
    case SDL_SCANCODE_KP_ENTER:
        return key("kpenter");
    case SDL_SCANCODE_KP_1:
        return key("kp1");
    case SDL_SCANCODE_KP_2:
        return key("kp2");
    case SDL_SCANCODE_KP_3:
        return key("kp3");
    case SDL_SCANCODE_KP_4:
        return key("kp4");
    case SDL_SCANCODE_KP_5:
        return key("kp5");
    case SDL_SCANCODE_KP_6:
        return key("kp6");
    case SDL_SCANCODE_KP_7:
        return key("kp7");
    case SDL_SCANCODE_KP_8:
        return key("kp8");
    case SDL_SCANCODE_KP_9:
        return key("kp9");
    case SDL_SCANCODE_KP_0:
        return key("kp0");
    case SDL_SCANCODE_KP_PERIOD:
        return key("kpperiod");
    case SDL_SCANCODE_LCTRL:
        return key("ctrl");
    case SDL_SCANCODE_LSHIFT:
        return key("shift");
    case SDL_SCANCODE_LALT:
        return key("alt");
    case SDL_SCANCODE_RCTRL:
        return key("rctrl");
    case SDL_SCANCODE_RSHIFT:
        return key("rshift");
    case SDL_SCANCODE_RALT:
        return key("ralt");
    default:
        return {0, false};
    }
}

// ------------------------------------------------------------ clock
// Two clocks: the wall (the display refreshes on it) and the machine's,
// which is the wall less the time the machine stood still. The display
// clock's ticks run on the machine's from an anchor, which the display's
// own refresh moves when the game ticks at the display's rate.

uint64_t wallmicros()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - started).count());
}

// The machine stands still while it is paused, or while the window has
// lost its focus (with the focus pause on).
std::atomic<bool> focusheld;
bool holding;
uint64_t heldsince, heldtotal;

bool held()
{
    return focusheld || machinepaused();
}

uint64_t nowmicros()
{
    uint64_t wall = wallmicros();
    if (held()) {
        if (!holding) {
            holding = true;
            heldsince = wall;
        }
        return heldsince - heldtotal;
    }
    if (holding) {
        holding = false;
        heldtotal += wall - heldsince;
    }
    return wall - heldtotal;
}

int fps()
{
    return machineconfig().fps;
}

uint64_t anchormicros; // machine time at which the tick clock read anchortick
uint32_t anchortick;

uint32_t currenttick()
{
    if (fps() <= 0) return countedticks;
    return anchortick + uint32_t((nowmicros() - anchormicros) * uint64_t(fps()) / 1000000);
}

// Machine time at which `tick` begins.
uint64_t tickstart(uint64_t tick)
{
    if (tick <= anchortick) return anchormicros;
    return anchormicros + ((tick - anchortick) * 1000000 + uint64_t(fps()) - 1) / uint64_t(fps());
}

void sleepmicros(uint64_t us)
{
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

// ------------------------------------------------------------ the display's refresh
// With vsync a present waits for the display's next refresh. Whether it
// really does is seen from how long presents take: a display that never
// makes us wait (no vsync to be had, a virtual display) gets a refresh
// clock of our own at its rate, so that presents fall as evenly as on a
// real one.

bool vsyncon;           // presents are paced by the display's refresh
bool vsyncreal;         // and the display makes them wait for it
uint64_t refreshmicros; // the display's refresh period
uint64_t lastrefresh;   // wall time of the last refresh a present met

// Whether presents wait for the refresh: a few in a row, back to back. A
// display with vsync holds each one up to its next refresh (after the
// one or two its driver queues), one without lets them through at once.
void measurerefresh()
{
    if (!vsyncon) return;
    constexpr int count = 8;
    uint64_t at[count];
    for (int i = 0; i < count; ++i) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        at[i] = wallmicros();
    }
    uint64_t last4 = (at[count - 1] - at[count - 5]) / 4;
    vsyncreal = last4 * 10 >= refreshmicros * 8;
    if (vsyncreal && last4 * 10 <= refreshmicros * 12) refreshmicros = last4;
    lastrefresh = at[count - 1];
    picturestale();
    if (presentlog)
        std::fprintf(presentlog, "# refresh %llu us; presents %s for it\n",
                     (unsigned long long)refreshmicros, vsyncreal ? "wait" : "do not wait");
}

// The first refresh after `wall` (or at it), on from the last one met.
uint64_t nextrefresh(uint64_t wall)
{
    if (lastrefresh == 0 || wall <= lastrefresh) return std::max(wall, lastrefresh);
    uint64_t periods = (wall - lastrefresh + refreshmicros - 1) / refreshmicros;
    return lastrefresh + periods * refreshmicros;
}

// ------------------------------------------------------------ picture

// Presents the picture (sdlpresent.cpp) unless it is unchanged; true when
// it was sent to the display.
bool present()
{
    presentedtick = currenttick();
    uint64_t before = wallmicros();
    presentedat = before;
    if (!windowshown || !presentpicture(held())) return false;
    uint64_t after = wallmicros();
    // A present that waited ended at a refresh. Without vsync to be had,
    // the refreshes of our own clock keep their even beat: the last one is
    // the latest beat the present has passed.
    if (vsyncon && vsyncreal && after - before > refreshmicros / 4) lastrefresh = after;
    if (vsyncon && !vsyncreal) {
        if (lastrefresh == 0 || after < lastrefresh) lastrefresh = after;
        lastrefresh += (after - lastrefresh) / refreshmicros * refreshmicros;
    }
    if (presentlog) std::fprintf(presentlog, "%llu %u\n", (unsigned long long)after, frames);
    return true;
}

// F12: the next free number in the screenshot folder, made when missing.
void savescreenshot()
{
    const std::string& program = settings().program;
    std::string dir = screenshotfolder(settingtext("screenshots", "folder"), program);
    std::string path;
    if (dir.empty() || !makefolders(dir) ||
        (path = claimnumbered(dir, "zuk-shot", "png")).empty()) {
        std::fprintf(stderr, "%s: no screenshot: cannot write into the folder %s\n",
                     program.c_str(), dir.empty() ? "(none: HOME is not set)" : dir.c_str());
        return;
    }
    if (screenshot(path))
        std::fprintf(stderr, "%s: screenshot %s\n", program.c_str(), path.c_str());
    else
        std::remove(path.c_str());
}

// The window's size and place when it last was a window (not fullscreen),
// for the settings file: x and y stay unknown until the window is placed.
struct windowplace {
    int w = 0, h = 0;
    bool placed = false;
    int x = 0, y = 0;
} windowed;

void notewindowed()
{
    if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    SDL_GetWindowSize(window, &windowed.w, &windowed.h);
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    windowed.placed = true;
}

void togglefullscreen()
{
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!full) notewindowed();
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// At exit: the window as the player left it goes into the settings file.
void rememberwindow()
{
    if (!window || settingsfile().empty()) return;
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    notewindowed();
    keepsetting("window", "fullscreen", full ? "true" : "false");
    if (windowed.w > 0 && windowed.h > 0) {
        keepsetting("window", "width", std::to_string(windowed.w));
        keepsetting("window", "height", std::to_string(windowed.h));
    }
    if (windowed.placed) {
        keepsetting("window", "x", std::to_string(windowed.x));
        keepsetting("window", "y", std::to_string(windowed.y));
    }
    int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0) keepsetting("window", "display", std::to_string(display));
    savesettings();
}

// Host keys bound to PC keys by the settings file's [keys] section
// (SDL's key name = the script name of a PC key).
std::vector<std::pair<SDL_Scancode, setone>> bindings;

void readbindings()
{
    bindings.clear();
    for (const settingentry& e : settingsection("keys")) {
        SDL_Scancode host = SDL_GetScancodeFromName(e.name.c_str());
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

// ------------------------------------------------------------ events

// What the recorded run was started with that changes its play.
void writerecordheader()
{
    const machinesettings& s = settings();
    std::fprintf(record, "# input recorded in the window; replay with --headless --input\n");
    std::fprintf(record, "option --seed %u\n", s.seed ? *s.seed : 0u);
    if (machineconfig().nomouse) std::fprintf(record, "option --no-mouse\n");
    if (machineconfig().noaudio) std::fprintf(record, "option --no-audio\n");
    std::fprintf(record, "option --fps %d\n", machineconfig().fps);
    if (s.memory) std::fprintf(record, "option --memory %u\n", unsigned(*s.memory));
    std::fprintf(record, "stamp steps\n");
}

// Recorded input is stamped by the program's steps (machinesteps()), so
// that a replay delivers each event at the same point of the program,
// however long the window's frames took.
void recordline(const std::string& line)
{
    if (record)
        std::fprintf(record, "@%llu %s\n", (unsigned long long)machinesteps(), line.c_str());
}

int driverbuttons(uint32_t state)
{
    return (state & SDL_BUTTON_LMASK ? 1 : 0) | (state & SDL_BUTTON_RMASK ? 2 : 0) |
           (state & SDL_BUTTON_MMASK ? 4 : 0);
}

void recordmouse();

void mouseevent(int wx, int wy, int buttons)
{
    if (!renderer) return;
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    // Window coordinates to output pixels (they differ on scaled displays).
    int px = int(int64_t(wx) * ow / std::max(ww, 1));
    int py = int(int64_t(wy) * oh / std::max(wh, 1));
    SDL_Rect r = outputrect();
    bool inside = px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h;
    bool hide = inside && mouseinstalled();
    if (hide == hostcursorshown) {
        SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        hostcursorshown = !hide;
    }
    if (!mouseinstalled() || r.w <= 0 || r.h <= 0) return;
    int x = int(int64_t(px - r.x) * 640 / r.w);
    int y = int(int64_t(py - r.y) * 200 / r.h);
    mousemoved(x, y, buttons | padmousebuttons());
    recordmouse();
}

// The pointer as a controller moves it and its buttons, with the window's
// own buttons still held.
void padpointer(int x, int y, int buttons)
{
    if (!mouseinstalled()) return;
    mousemoved(x, y, heldbuttons | buttons);
    recordmouse();
}

void recordmouse()
{
    int cx = 0, cy = 0, cb = 0;
    mouseposition(cx, cy, cb);
    if (record && (cx / 2 != recordedx || cy != recordedy || cb != recordedbuttons)) {
        recordedx = cx / 2;
        recordedy = cy;
        recordedbuttons = cb;
        recordline("mouse " + std::to_string(recordedx) + " " + std::to_string(recordedy) + " " +
                   std::to_string(recordedbuttons));
    }
}

// A key press or release from the keyboard or a controller.
void sendkey(uint8_t make, bool extended, bool down)
{
    // Keyboard and controllers both come through here, so a recording holds either. A key without
    // a script name still reaches the machine but is left out of the recording.
    std::string name = keyname(make, extended);
    if (!name.empty()) recordline((down ? "down " : "up ") + name);
    keyboardkey(make, extended, down);
}

const padoutput padout = {sendkey, padpointer};

void handle(const SDL_Event& e)
{
    if (e.type == SDL_AUDIODEVICEREMOVED) {
        sdlaudioevent(e);
        return;
    }
    if (padevent(e, padout)) return;
    switch (e.type) {
    case SDL_QUIT:
        recordline("quit");
        pcexit(0);
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        SDL_Scancode code = e.key.keysym.scancode;
        if (code == SDL_SCANCODE_F11 || code == SDL_SCANCODE_F12) {
            if (down && !e.key.repeat)
                code == SDL_SCANCODE_F11 ? togglefullscreen() : savescreenshot();
            return;
        }
        setone k = hostkey(code);
        if (k.make) sendkey(k.make, k.extended, down);
        return;
    }
    case SDL_MOUSEMOTION:
        // A motion carries the buttons as they were when it happened.
        heldbuttons = driverbuttons(e.motion.state);
        mouseevent(e.motion.x, e.motion.y, heldbuttons);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int bit = driverbuttons(SDL_BUTTON(e.button.button));
        heldbuttons = e.type == SDL_MOUSEBUTTONDOWN ? heldbuttons | bit : heldbuttons & ~bit;
        mouseevent(e.button.x, e.button.y, heldbuttons);
        return;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && settings().feel.focuspause)
            focusheld = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focusheld = false;
        if (e.window.event == SDL_WINDOWEVENT_LEAVE && !hostcursorshown) {
            SDL_ShowCursor(SDL_ENABLE);
            hostcursorshown = true;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            picturestale(); // show it again at the next chance
        return;
    default:
        return;
    }
}

void pump()
{
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
    // Unfocused (with the focus pause on), the machine stands still here
    // until the window has the focus again, showing that it is paused.
    while (focusheld) {
        present();
        if (SDL_WaitEventTimeout(&e, 50)) handle(e);
    }
    padframe(padout);
    deliverdue(currenttick());
    sdlaudiowatch();
    audiosync();
}

// From an input poll: with vsync, once a refresh has come since the last
// present (a menu then shows each change at the next refresh); without,
// at most one present a tick; with no pacing, at most one every 14 ms.
void presentifdue()
{
    uint64_t wall = wallmicros();
    if (fps() <= 0) {
        if (wall - presentedat >= 14000) present();
    } else if (vsyncon) {
        if (nextrefresh(presentedat + 1) <= wall + 1000) present();
    } else if (currenttick() != presentedtick) {
        present();
    }
}

// ------------------------------------------------------------ the backend

void smodechanged(int mode)
{
    if (!window) return;
    if (mode == 0x13) {
        SDL_ShowWindow(window);
        windowshown = true;
        static bool measured = false;
        if (!measured) measurerefresh();
        measured = true;
        picturestale();
        present();
    } else {
        SDL_HideWindow(window);
        windowshown = false;
    }
}

// True when the renderer is OpenGL carried out on the CPU by one of
// Mesa's software rasterizers (llvmpipe, softpipe, swrast) or SwiftShader:
// a window under Xvfb, or a machine without a GPU driver.
bool softwaregl(SDL_Renderer* r)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using getstring = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<getstring>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = get ? get(0x1F01) : nullptr; // GL_RENDERER
    if (!name) return false;
    std::string s(reinterpret_cast<const char*>(name));
    for (const char* soft :
         {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"})
        if (s.find(soft) != std::string::npos) return true;
    return false;
}

// The renderer that costs least. Where OpenGL runs on the CPU, SDL's own
// software renderer, drawing into an image that goes to the display
// server as it is (not through OpenGL again), costs a quarter of it: a
// paced flight under Xvfb took 2.0 % of a core against 8.1 %. A renderer
// named in SDL_RENDER_DRIVER is taken as it is.
SDL_Renderer* makerenderer(SDL_Window* w, uint32_t sync)
{
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | sync);
    if (r && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && softwaregl(r)) {
        SDL_DestroyRenderer(r);
        if (!SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION))
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE | sync);
        if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | sync);
    }
    if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE | sync);
    return r;
}

void openwindow()
{
    const machinesettings& s = settings();
    uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The largest whole multiple of the picture that leaves a fifth of the
    // desktop free; three times when the desktop is not known.
    const int tall = s.square ? 200 : 240;
    // The settings file may name the display, the size and the place.
    int display = int(settingnumber("window", "display").value_or(0));
    if (display >= SDL_GetNumVideoDisplays()) display = 0;
    int scale = 3;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
        scale = std::max(1, std::min(desktop.w * 4 / 5 / 320, desktop.h * 4 / 5 / tall));
    int w = int(settingnumber("window", "width").value_or(320 * scale));
    int h = int(settingnumber("window", "height").value_or(tall * scale));
    auto x = settingnumber("window", "x"), y = settingnumber("window", "y");
    int wx = int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)), wy = wx;
    if (x && y) {
        wx = int(*x);
        wy = int(*y);
    }
    window = SDL_CreateWindow(s.title.c_str(), wx, wy, w, h, flags);
    if (!window) return;
    windowed.w = w;
    windowed.h = h;
    SDL_SetWindowMinimumSize(window, 320, 200);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0"); // crisp: nearest pixel
    // With no pacing (benchmarks) nothing may wait for the display.
    uint32_t sync = s.feel.vsync && machineconfig().fps > 0 ? SDL_RENDERER_PRESENTVSYNC : 0;
    renderer = makerenderer(window, sync);
    if (!renderer) return;
    SDL_RendererInfo info;
    vsyncon = sync && SDL_GetRendererInfo(renderer, &info) == 0 &&
              (info.flags & SDL_RENDERER_PRESENTVSYNC);
    // The software renderer takes the flag and cannot wait: the refresh
    // clock of our own stands in (see present()).
    if (sync && !vsyncon) vsyncon = true;
    SDL_DisplayMode mode;
    int hz = SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 0;
    if (hz < 24 || hz > 500) hz = 60;
    refreshmicros = uint64_t(1000000 / hz);
    // The game ticking at the display's rate: one frame a refresh.
    if (s.feel.pace == feelsettings::displayrate && machineconfig().fps > 0) editoptions().fps = hz;
    if (!picturestart(renderer)) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
}

// Waits for the next tick and shows the frame, like a frame shown at the
// vertical retrace. With vsync and the game at its own rate, the frame is
// shown only when a refresh of the display comes before the next frame is
// due: each refresh shows the newest frame, and a frame that a newer one
// overtakes before any refresh is never shown. With the game at the
// display's rate and a display that makes presents wait, the refresh
// itself is the tick.
void retrace()
{
    ++frames;
    const feelsettings& feel = settings().feel;
    if (feel.stallevery && frames % feel.stallevery == 0)
        sleepmicros(uint64_t(feel.stallms) * 1000);
    if (fps() <= 0) {
        ++countedticks;
        pump();
        presentifdue();
        return;
    }
    if (vsyncon && vsyncreal && feel.pace == feelsettings::displayrate) {
        pump();
        uint32_t before = currenttick();
        if (present()) {
            anchortick = std::max(before + 1, currenttick());
            anchormicros = nowmicros();
        } else {
            // Nothing new to show: the clock paces instead of the display.
            uint64_t next = tickstart(uint64_t(before) + 1), now = nowmicros();
            if (next > now) sleepmicros(next - now);
        }
        return;
    }
    // The frame's tick is the one after the last frame's: a frame a little
    // late (within that tick) goes at once and the next is on time again;
    // one later still has lost its tick, and the game runs that much slower.
    // A retrace always moves the clock on as the program sees it.
    uint32_t tick = currenttick(), due = std::max(frametick, sampledtick) + 1;
    frametick = tick > due ? tick : due;
    uint64_t start = tickstart(frametick), now = nowmicros();
    if (start > now) sleepmicros(start - now);
    pump();
    // Without vsync, and at the display's rate without a display that
    // makes presents wait, each tick is a refresh: every frame is shown.
    if (!vsyncon || feel.pace == feelsettings::displayrate) {
        present();
        return;
    }
    uint64_t wall = wallmicros();
    uint64_t refresh = nextrefresh(wall);
    uint64_t nextframe = tickstart(uint64_t(frametick) + 1) + (wall - nowmicros());
    if (refresh > nextframe) return; // a newer frame will be ready for that refresh
    // Without a display that waits, the frame goes out at the refresh of
    // our own clock.
    if (!vsyncreal && refresh > wall) sleepmicros(refresh - wall);
    present();
}

// The display clock as the program sees it: read at the end of each step,
// so that it moves only where input can come in, as it does in a replay.
// A recording notes where it moved otherwise than a headless replay's
// would (one tick a retrace, nothing for the other steps), and now and
// then a check of the picture and the random numbers.
uint32_t checkedsecond;

void endstep(bool retraced)
{
    uint32_t expected = retraced ? sampledtick + 1 : sampledtick;
    // A retrace's tick is its frame's, even when showing it took the clock
    // into the next: the next frame is then due at once, not a tick later.
    sampledtick = retraced && fps() > 0 ? frametick : std::max(sampledtick, currenttick());
    if (!record) return;
    if (sampledtick != expected) recordline("clock " + std::to_string(sampledtick));
    if (sampledtick / 70 != checkedsecond) {
        checkedsecond = sampledtick / 70;
        char hash[20];
        std::snprintf(hash, sizeof hash, "%016llx", (unsigned long long)machinecheck());
        recordline(std::string("check ") + hash);
    }
}

void swaitretrace()
{
    retrace();
    endstep(true);
}

void spoll()
{
    pump();
    presentifdue();
    SDL_Delay(1);
    endstep(false);
}

void swaitkey()
{
    pump();
    if (!keywaiting()) {
        presentifdue();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 5)) handle(e);
        pump();
    }
    endstep(false);
}

void sdelay(unsigned ms)
{
    uint64_t end = nowmicros() + uint64_t(ms) * 1000;
    for (;;) {
        pump();
        presentifdue();
        uint64_t now = nowmicros();
        if (now >= end) break;
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<uint64_t>(end - now, 5000)));
    }
    endstep(false);
}

uint64_t smicros()
{
    return nowmicros();
}
uint32_t stick()
{
    return sampledtick;
}

void sclose()
{
    rememberwindow();
    std::string error;
    for (safefile* log : {&recordfile, &presentlogfile})
        if (log->isopen() && !log->commit(error))
            std::fprintf(stderr, "%s: %s\n", settings().program.c_str(), error.c_str());
    record = nullptr;
    presentlog = nullptr;
    picturestop();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    renderer = nullptr;
    window = nullptr;
    padstop();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Quit();
}

} // namespace

bool sdlstill()
{
    return held();
}

// SDL falls back to drivers that show nothing when no display answers;
// only a driver asked for by name (SDL_VIDEODRIVER) may be one of them.
bool realdisplay(std::string& error)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!driver || ((!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
                    !(asked && *asked))) {
        error = std::string("a display SDL can open (it found only its ") +
                (driver ? driver : "no") + " driver)";
        return false;
    }
    return true;
}

bool sdlstart(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("a display SDL can open (") + SDL_GetError() + ")";
        return false;
    }
    if (!realdisplay(error)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    started = steady::now();
    openwindow();
    if (!window || !renderer) {
        error = std::string("a window on the display (") + SDL_GetError() + ")";
        sclose();
        return false;
    }
    padstart();
    readbindings();
    // The keypad starts as the host's Num Lock has it.
    if (SDL_GetModState() & KMOD_NUM) biosdataarea[biosshiftflags] |= biosnumlock;
    if (!settings().recordpath.empty()) {
        std::string why;
        record = recordfile.open(settings().recordpath, why) && recordfile.publish(why)
                     ? recordfile.stream()
                     : nullptr;
        if (!record)
            std::fprintf(stderr, "%s: %s\n", settings().program.c_str(), why.c_str());
        else
            writerecordheader();
    }
    if (!settings().feel.presentlog.empty()) {
        std::string why;
        presentlog =
            presentlogfile.open(settings().feel.presentlog, why) && presentlogfile.publish(why)
                ? presentlogfile.stream()
                : nullptr;
        if (!presentlog) std::fprintf(stderr, "%s: %s\n", settings().program.c_str(), why.c_str());
    }
    if (videomode() == 0x13) smodechanged(0x13);
    return true;
}

const machinebackend sdlbackend = {smodechanged, swaitretrace, spoll,  swaitkey,     sdelay,
                                   smicros,      stick,        sclose, sdlaudioopen, sdlaudioclose};
