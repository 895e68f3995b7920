// The SDL2 backend: a window that shows the picture at 4:3 (or with square
// pixels), the keyboard as PC set-1 scan codes, the mouse mapped onto the
// driver's 640 x 200 range with the pointer drawn over the picture, and a
// real-time display clock.
#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/machine.h"
#include "platform/scancodes.h"
#include "platform/script.h"
#include "platform/sdl/sdl.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sdl/sdlpad.h"

namespace {

using steady = std::chrono::steady_clock;
steady::time_point started;

SDL_Window* window;
SDL_Renderer* renderer;
SDL_Texture* picture;
SDL_Texture* arrow;
bool windowshown;
FILE* record;

uint32_t presentedtick = UINT32_MAX;
uint32_t countedticks; // --fps 0: one tick a waitretrace()
uint64_t presentedat;  // --fps 0: when the last present was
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

uint64_t nowmicros()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - started).count());
}

int fps()
{
    return machineconfig().fps;
}

uint32_t currenttick()
{
    return fps() > 0 ? uint32_t(nowmicros() * uint64_t(fps()) / 1000000) : countedticks;
}

uint64_t tickstart(uint64_t tick)
{
    return (tick * 1000000 + uint64_t(fps()) - 1) / uint64_t(fps());
}

// ------------------------------------------------------------ picture

// The rectangle of the window's output that shows the 320 x 200 picture.
SDL_Rect outputrect()
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const int tall = settings().square ? 200 : 240; // 4:3 makes each pixel 1.2 times as tall
    SDL_Rect r{0, 0, w, h};
    if (settings().integer && w >= 320 && h >= tall) {
        int s = std::min(w / 320, h / tall);
        r.w = 320 * s;
        r.h = tall * s;
    } else if (int64_t(w) * tall > int64_t(h) * 320) {
        r.h = h;
        r.w = int(int64_t(h) * 320 / tall);
    } else {
        r.w = w;
        r.h = int(int64_t(w) * tall / 320);
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

// A classic arrow pointer: X outline, . fill; the hot spot is its tip.
const char* const arrowshape[] = {
    "X          ", "XX         ", "X.X        ", "X..X       ", "X...X      ", "X....X     ",
    "X.....X    ", "X......X   ", "X.......X  ", "X........X ", "X.....XXXXX", "X..X..X    ",
    "X.X X..X   ", "XX  X..X   ", "X    X..X  ", "     X..X  ", "      XX   ",
};
constexpr int arrowwidth = 11;
constexpr int arrowheight = 17;

void makearrow()
{
    arrow = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                              arrowwidth, arrowheight);
    if (!arrow) return;
    uint32_t pixels[arrowwidth * arrowheight];
    for (int y = 0; y < arrowheight; ++y)
        for (int x = 0; x < arrowwidth; ++x) {
            char c = arrowshape[y][x];
            pixels[y * arrowwidth + x] = c == 'X' ? 0xFF000000u : c == '.' ? 0xFFFFFFFFu : 0;
        }
    SDL_UpdateTexture(arrow, nullptr, pixels, arrowwidth * 4);
    SDL_SetTextureBlendMode(arrow, SDL_BLENDMODE_BLEND);
}

// What the window shows now, so that an unchanged picture is not sent to
// the display again: a menu waiting for input then costs next to nothing.
uint8_t shownmemory[vgasize];
uint8_t showndac[768];
int shownpointer[4] = {-1, -1, -1, -1}; // x, y, visible, window width
bool stale = true;                      // the window lost its content

bool unchanged()
{
    int mx = 0, my = 0, b = 0;
    mouseposition(mx, my, b);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    int pointer[4] = {mx / 2, my, mousevisible(), w * 65536 + h};
    bool same = !stale && std::memcmp(pointer, shownpointer, sizeof pointer) == 0 &&
                std::memcmp(showndac, dacregisters(), sizeof showndac) == 0 &&
                std::memcmp(shownmemory, vgamemory, sizeof shownmemory) == 0;
    if (!same) {
        std::memcpy(shownpointer, pointer, sizeof pointer);
        std::memcpy(showndac, dacregisters(), sizeof showndac);
        std::memcpy(shownmemory, vgamemory, sizeof shownmemory);
        stale = false;
    }
    return same;
}

void present()
{
    presentedtick = currenttick();
    presentedat = nowmicros();
    if (!windowshown || !picture || unchanged()) return;
    uint32_t colours[256];
    const uint8_t* dac = dacregisters();
    auto widen = [](uint8_t c) { return uint32_t((c << 2) | (c >> 4)); };
    for (int i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u | widen(dac[i * 3]) << 16 | widen(dac[i * 3 + 1]) << 8 |
                     widen(dac[i * 3 + 2]);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < vgaheight; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            const uint8_t* src = vgamemory + y * vgawidth;
            for (int x = 0; x < vgawidth; ++x)
                row[x] = colours[src[x]];
        }
        SDL_UnlockTexture(picture);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_Rect r = outputrect();
    SDL_RenderCopy(renderer, picture, nullptr, &r);
    if (arrow && mousevisible()) {
        // The driver draws its pointer on screen pixels: x is its 640-wide
        // position halved.
        int mx = 0, my = 0, b = 0;
        mouseposition(mx, my, b);
        SDL_Rect p{r.x + (mx / 2) * r.w / vgawidth, r.y + my * r.h / vgaheight,
                   arrowwidth * r.w / vgawidth, arrowheight * r.h / vgaheight};
        SDL_RenderSetClipRect(renderer, &r);
        SDL_RenderCopy(renderer, arrow, nullptr, &p);
        SDL_RenderSetClipRect(renderer, nullptr);
    }
    SDL_RenderPresent(renderer);
}

void savescreenshot()
{
    for (int n = 1; n < 10000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "zuk-shot-%04d.png", n);
        std::string path = startpath(name);
        struct stat st;
        if (stat(path.c_str(), &st) == 0) continue;
        if (screenshot(path))
            std::fprintf(stderr, "%s: screenshot %s\n", settings().program.c_str(), path.c_str());
        return;
    }
}

void togglefullscreen()
{
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// ------------------------------------------------------------ events

void recordline(const std::string& line)
{
    if (record) std::fprintf(record, "@%u %s\n", unsigned(currenttick()), line.c_str());
}

int driverbuttons(uint32_t state)
{
    return (state & SDL_BUTTON_LMASK ? 1 : 0) | (state & SDL_BUTTON_RMASK ? 2 : 0) |
           (state & SDL_BUTTON_MMASK ? 4 : 0);
}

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
    mousemoved(x, y, buttons);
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
    std::string name = keyname(make, extended);
    if (!name.empty()) recordline((down ? "down " : "up ") + name);
    keyboardkey(make, extended, down);
}

void handle(const SDL_Event& e)
{
    if (padevent(e, sendkey)) return;
    switch (e.type) {
    case SDL_QUIT:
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
        setone k = translate(code);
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
        if (e.window.event == SDL_WINDOWEVENT_LEAVE && !hostcursorshown) {
            SDL_ShowCursor(SDL_ENABLE);
            hostcursorshown = true;
        }
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            stale = true; // show it again at the next chance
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
    deliverdue(currenttick());
    audiosync();
}

// At most one present a tick; with no pacing, at most one every 14 ms.
void presentifdue()
{
    if (fps() > 0 ? currenttick() != presentedtick : nowmicros() - presentedat >= 14000) present();
}

// ------------------------------------------------------------ the backend

void smodechanged(int mode)
{
    if (!window) return;
    if (mode == 0x13) {
        SDL_ShowWindow(window);
        windowshown = true;
        stale = true;
        present();
    } else {
        SDL_HideWindow(window);
        windowshown = false;
    }
}

void openwindow()
{
    const machinesettings& s = settings();
    uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The largest whole multiple of the picture that leaves a fifth of the
    // desktop free; three times when the desktop is not known.
    const int tall = s.square ? 200 : 240;
    int scale = 3;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
        scale = std::max(1, std::min(desktop.w * 4 / 5 / 320, desktop.h * 4 / 5 / tall));
    window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              320 * scale, tall * scale, flags);
    if (!window) return;
    SDL_SetWindowMinimumSize(window, 320, 200);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0"); // crisp: nearest pixel
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return;
    picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                vgawidth, vgaheight);
    makearrow();
}

// Presents at the start of the next tick, like a frame shown at the
// vertical retrace.
void swaitretrace()
{
    if (fps() > 0) {
        uint64_t next = tickstart(uint64_t(currenttick()) + 1);
        uint64_t now = nowmicros();
        if (next > now) std::this_thread::sleep_for(std::chrono::microseconds(next - now));
        pump();
        if (currenttick() != presentedtick) present();
    } else {
        ++countedticks;
        pump();
        presentifdue();
    }
}

void spoll()
{
    pump();
    presentifdue();
    SDL_Delay(1);
}

void swaitkey()
{
    pump();
    if (keywaiting()) return;
    presentifdue();
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 5)) handle(e);
    pump();
}

void sdelay(unsigned ms)
{
    uint64_t end = nowmicros() + uint64_t(ms) * 1000;
    for (;;) {
        pump();
        presentifdue();
        uint64_t now = nowmicros();
        if (now >= end) return;
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<uint64_t>(end - now, 5000)));
    }
}

uint64_t smicros()
{
    return nowmicros();
}
uint32_t stick()
{
    return currenttick();
}

void sclose()
{
    if (record) {
        std::fclose(record);
        record = nullptr;
    }
    if (arrow) SDL_DestroyTexture(arrow);
    if (picture) SDL_DestroyTexture(picture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    arrow = picture = nullptr;
    renderer = nullptr;
    window = nullptr;
    padstop();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Quit();
}

} // namespace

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
    // The keypad starts as the host's Num Lock has it.
    if (SDL_GetModState() & KMOD_NUM) biosdataarea[biosshiftflags] |= biosnumlock;
    if (!settings().recordpath.empty()) {
        record = std::fopen(settings().recordpath.c_str(), "w");
        if (!record)
            std::fprintf(stderr, "%s: cannot write %s\n", settings().program.c_str(),
                         settings().recordpath.c_str());
        else
            std::fprintf(record,
                         "# input recorded in the window; replay with --headless --input\n");
    }
    if (videomode() == 0x13) smodechanged(0x13);
    return true;
}

const machinebackend sdlbackend = {smodechanged, swaitretrace, spoll,  swaitkey,     sdelay,
                                   smicros,      stick,        sclose, sdlaudioopen, sdlaudioclose};
