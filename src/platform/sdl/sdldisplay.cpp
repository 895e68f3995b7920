// The SDL backend's display (sdldisplay.h): a window that shows the
// picture at 4:3 (or with square pixels), presents paced by the display's
// refresh, fullscreen, the window's remembered place and screenshots.
#include "platform/sdl/sdldisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/paths.h"
#include "platform/inside/backend.h"
#include "platform/sdl/sdlclock.h"
#include "platform/sdl/sdlpresent.h"
#include "platform/sdl/sdlrecord.h"
#include "platform/settings.h"

namespace zuk {

namespace sdl {

SDL_Window* window;
SDL_Renderer* renderer;
uint32_t frames;
bool vsyncon;
bool vsyncreal;

namespace {

bool windowshown;
uint32_t presentedtick = UINT32_MAX;
uint64_t presentedat; // wall time of the last present

// ------------------------------------------------------------ the display's refresh
// With vsync a present waits for the display's next refresh. Whether it
// really does is seen from how long presents take: a display that never
// makes us wait (no vsync to be had, a virtual display) gets a refresh
// clock of our own at its rate, so that presents fall as evenly as on a
// real one.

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

// The window's size and place when it last was a window (not fullscreen),
// for the settings file: x and y stay unknown until the window is placed.
// The place is the frame's: a window manager puts the frame's corner where
// a new window asks to be (openbox, icewm), so the picture's corner, one
// border and a title bar further in, would move the window down and right
// at every start.
struct windowplace {
    int w = 0, h = 0;
    bool placed = false;
    int x = 0, y = 0;
} windowed;
// Where the window asked to be at its start, when the settings named it.
bool requested;
int requestedx, requestedy;

void notewindowed()
{
    if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    SDL_GetWindowSize(window, &windowed.w, &windowed.h);
    int x = 0, y = 0, top = 0, left = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
    // Not moved since it was placed where it asked to be, by a manager that
    // places frames or by one that places pictures (or none): the place it
    // asked for, as it was. Else the frame's corner.
    if (requested && ((x - left == requestedx && y - top == requestedy) ||
                      (x == requestedx && y == requestedy))) {
        windowed.x = requestedx;
        windowed.y = requestedy;
    } else {
        windowed.x = x - left;
        windowed.y = y - top;
    }
    windowed.placed = true;
}

// A place from the settings file that leaves the window off every display
// (a monitor unplugged, a file from another desktop): onto the display it
// is nearest, whole where it fits, its top edge (the title bar) inside.
void ontoadisplay(int& x, int& y, int w, int h)
{
    const int count = SDL_GetNumVideoDisplays();
    auto distance = [&](const SDL_Rect& b) {
        long dx = x < b.x ? b.x - x : x > b.x + b.w - 1 ? x - (b.x + b.w - 1) : 0;
        long dy = y < b.y ? b.y - y : y > b.y + b.h - 1 ? y - (b.y + b.h - 1) : 0;
        return dx * dx + dy * dy;
    };
    SDL_Rect best{};
    bool found = false;
    for (int i = 0; i < count; i++) {
        SDL_Rect b;
        if (SDL_GetDisplayUsableBounds(i, &b) != 0 || b.w <= 0 || b.h <= 0) continue;
        // Enough of it shows, with its top edge on the display: it stays.
        const int seenw = std::min(x + w, b.x + b.w) - std::max(x, b.x);
        if (y >= b.y && y <= b.y + b.h - 48 && seenw >= std::min(w, 96)) return;
        if (!found || distance(b) < distance(best)) best = b;
        found = true;
    }
    if (!found) return;
    x = std::max(best.x, std::min(x, best.x + best.w - w));
    y = std::max(best.y, std::min(y, best.y + best.h - h));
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

// Whether OpenGL can only be one of Mesa's rasterizers on the CPU, known
// before any of it is loaded: Mesa is told to draw in software, or the X
// server offers no direct rendering (neither DRI3 nor DRI2, nor NVIDIA's
// NV-GLX), as Xvfb and a display over the network do. Building the GL
// renderer only to find llvmpipe behind it cost 45 ms before the first
// picture, 68 MB and a dozen idle threads. Asked of the X server on a
// connection of our own, through the libX11 SDL itself has loaded.
bool softwareglonly()
{
    const char* soft = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
    if (soft && *soft && std::strcmp(soft, "0") != 0) return true;
    const char* gallium = SDL_getenv("GALLIUM_DRIVER");
    if (gallium && (!std::strcmp(gallium, "llvmpipe") || !std::strcmp(gallium, "softpipe")))
        return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return false;
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return false;
    using opendisplay = void* (*)(const char*);
    using queryextension = int (*)(void*, const char*, int*, int*, int*);
    using closedisplay = int (*)(void*);
    auto open = reinterpret_cast<opendisplay>(SDL_LoadFunction(x11, "XOpenDisplay"));
    auto query = reinterpret_cast<queryextension>(SDL_LoadFunction(x11, "XQueryExtension"));
    auto close = reinterpret_cast<closedisplay>(SDL_LoadFunction(x11, "XCloseDisplay"));
    bool direct = true;
    if (open && query && close) {
        if (void* display = open(nullptr)) {
            int opcode = 0, event = 0, error = 0;
            direct = false;
            for (const char* ext : {"DRI3", "DRI2", "NV-GLX"})
                direct = direct || query(display, ext, &opcode, &event, &error);
            close(display);
        }
    }
    SDL_UnloadObject(x11);
    return !direct;
}

// The renderers made, in order, for the present log: "opengl" never
// appears there where OpenGL is known to run on the CPU.
std::string renderersmade;

SDL_Renderer* makeone(SDL_Window* w, uint32_t flags)
{
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, flags);
    SDL_RendererInfo info;
    if (r && SDL_GetRendererInfo(r, &info) == 0)
        renderersmade += std::string(renderersmade.empty() ? "" : " ") + info.name;
    return r;
}

// SDL's software renderer, drawing into an image that goes to the display
// server as it is: not through OpenGL again, which the window's surface
// would otherwise be.
SDL_Renderer* makesoftware(SDL_Window* w, uint32_t sync)
{
    if (!SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return makeone(w, SDL_RENDERER_SOFTWARE | sync);
}

// The renderer window.renderer names (not auto): SDL's software one, or
// the accelerated one of that name; nullptr when this SDL cannot make it.
SDL_Renderer* makenamed(SDL_Window* w, uint32_t sync, const std::string& name)
{
    if (name == "software") return makesoftware(w, sync);
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; i++) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) {
            SDL_Renderer* r = SDL_CreateRenderer(w, i, SDL_RENDERER_ACCELERATED | sync);
            if (r && SDL_GetRendererInfo(r, &info) == 0)
                renderersmade += std::string(renderersmade.empty() ? "" : " ") + info.name;
            return r;
        }
    }
    return nullptr;
}

// The renderer that costs least. Where OpenGL runs on the CPU, SDL's own
// software renderer costs a quarter of it: a paced flight under Xvfb took
// 2.0 % of a core against 8.1 %. Where that is known beforehand no GL
// renderer is made; where it is seen only in the one made (a GPU driver's
// server running Mesa in software), that one is dropped. A renderer named
// in SDL_RENDER_DRIVER is taken as it is; else the one window.renderer
// names, or (auto, or one that cannot be made here, said once) the choice
// above.
SDL_Renderer* makerenderer(SDL_Window* w, uint32_t sync)
{
    const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    SDL_Renderer* r = nullptr;
    std::string chosen = settingtext("window", "renderer");
    if (!named && chosen != "auto") {
        if ((r = makenamed(w, sync, chosen))) return r;
        static bool said;
        if (!said)
            std::fprintf(stderr, "%s: window.renderer: no %s renderer here; chosen as for auto\n",
                         settings().program.c_str(), chosen.c_str());
        said = true;
    }
    if (!named && softwareglonly()) r = makesoftware(w, sync);
    if (!r) r = makeone(w, SDL_RENDERER_ACCELERATED | sync);
    if (r && !named && softwaregl(r)) {
        SDL_DestroyRenderer(r);
        r = makesoftware(w, sync);
        if (!r) r = makeone(w, SDL_RENDERER_ACCELERATED | sync);
    }
    if (!r) r = makeone(w, SDL_RENDERER_SOFTWARE | sync);
    return r;
}

} // namespace

// The first refresh after `wall` (or at it), on from the last one met.
uint64_t nextrefresh(uint64_t wall)
{
    if (lastrefresh == 0 || wall <= lastrefresh) return std::max(wall, lastrefresh);
    uint64_t periods = (wall - lastrefresh + refreshmicros - 1) / refreshmicros;
    return lastrefresh + periods * refreshmicros;
}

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
    if (presentlog) {
        std::fprintf(presentlog, "%llu %u\n", (unsigned long long)after, frames);
        // The first picture's line goes out at once: a benchmark times the
        // first picture by it.
        static bool first = true;
        if (first) std::fflush(presentlog);
        first = false;
    }
    return true;
}

// F12: the next free number in the screenshot folder, made when missing.
void savescreenshot()
{
    const std::string& program = settings().program;
    std::string dir = screenshotfolder(settingtext("screenshots", "folder"), program);
    std::string path;
    if (dir.empty() || !makefolders(dir) ||
        (path = claimnumbered(dir, settings().shotname, "png")).empty()) {
        std::fprintf(stderr, "%s: no screenshot: cannot write into the folder %s\n",
                     program.c_str(), dir.empty() ? "(none: HOME is not set)" : dir.c_str());
        return;
    }
    bool square = settingtext("screenshots", "aspect") == "square";
    if (square ? screenshot(path) : shownscreenshot(path))
        std::fprintf(stderr, "%s: screenshot %s\n", program.c_str(), path.c_str());
    else
        std::remove(path.c_str());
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

void smodechanged(int mode)
{
    if (!window) return;
    if (mode == 0x13) {
        SDL_ShowWindow(window);
        windowshown = true;
        static bool measured = false;
        if (!measured && presentlog)
            std::fprintf(presentlog, "# renderers made: %s\n", renderersmade.c_str());
        if (!measured) measurerefresh();
        measured = true;
        picturestale();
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
    if (s.window.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The largest whole multiple of the picture that leaves a fifth of the
    // desktop free; three times when the desktop is not known.
    const int tall = s.window.square ? 200 : 240;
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
        ontoadisplay(wx, wy, w, h);
        requested = true;
        requestedx = wx;
        requestedy = wy;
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

} // namespace sdl

} // namespace zuk
