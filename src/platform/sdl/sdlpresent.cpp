// The SDL backend's picture: the 320 x 200 indexed picture widened through
// the DAC into a texture, scaled to the window at 4:3 (or square), the
// driver's pointer and the pause mark drawn over it, never into it.
#include "platform/sdl/sdlpresent.h"

#include <algorithm>
#include <cstring>

#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "platform/sdl/sdlscale.h"

namespace zuk {

namespace {

SDL_Renderer* renderer;
SDL_Texture* picture;  // 320 x 200, sampled nearest
SDL_Texture* enlarged; // the sharp filter's whole multiple, sampled linearly
int enlargedw, enlargedh;
SDL_Texture* arrow;
// The pictures' pixel format: the renderer's own first, so that SDL does
// not convert every pixel on the way to the window.
uint32_t format = SDL_PIXELFORMAT_ARGB8888;
SDL_PixelFormat* pixelformat;
uint32_t colours[256];
// SDL's software renderer scales on the CPU, pixel by pixel through its
// general blitters; scaling here into a texture of the output's size, which
// it then only copies, costs less (see picturestart()).
bool ownscaling;
SDL_Texture* scaled; // the output-size picture
int scaledw, scaledh;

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
    SDL_SetTextureScaleMode(arrow, SDL_ScaleModeNearest);
}

// What the window shows now, so that an unchanged picture is not sent to
// the display again: a menu waiting for input then costs next to nothing.
uint8_t shownmemory[vgasize];
uint8_t showndac[768];
int shownstate[5] = {-1, -1, -1, -1, -1}; // pointer x, y, visible; output size; paused
bool stale = true;                        // the window lost its content

bool unchanged(bool paused)
{
    int mx = 0, my = 0, b = 0;
    mouseposition(mx, my, b);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    int state[5] = {mx / 2, my, mousevisible(), w * 65536 + h, paused};
    bool same = !stale && std::memcmp(state, shownstate, sizeof state) == 0 &&
                std::memcmp(showndac, dacregisters(), sizeof showndac) == 0 &&
                std::memcmp(shownmemory, vgamemory, sizeof shownmemory) == 0;
    if (!same) {
        std::memcpy(shownstate, state, sizeof state);
        std::memcpy(showndac, dacregisters(), sizeof showndac);
        std::memcpy(shownmemory, vgamemory, sizeof shownmemory);
        stale = false;
    }
    return same;
}

// The DAC's 256 colours, its 6-bit levels widened to 8, in the pictures'
// format (or in `to`, a surface's). A table is made again only when the
// DAC or the format has changed since it was last made: most pictures
// keep their palette.
struct dacseen {
    uint8_t dac[768];
    uint32_t format = 0;
    bool valid = false;
};
dacseen coloursseen, surfaceseen;

void makecolours(const SDL_PixelFormat* to, uint32_t* out, dacseen& seen)
{
    const SDL_PixelFormat* f = to ? to : pixelformat;
    const uint32_t code = f ? f->format : 0;
    const uint8_t* dac = dacregisters();
    if (seen.valid && seen.format == code && std::memcmp(seen.dac, dac, sizeof seen.dac) == 0)
        return;
    auto widen = [](uint8_t c) { return uint8_t((c << 2) | (c >> 4)); };
    for (int i = 0; i < 256; ++i)
        out[i] = f ? SDL_MapRGB(f, widen(dac[i * 3]), widen(dac[i * 3 + 1]), widen(dac[i * 3 + 2]))
                   : 0xFF000000u | uint32_t(widen(dac[i * 3])) << 16 |
                         uint32_t(widen(dac[i * 3 + 1])) << 8 | widen(dac[i * 3 + 2]);
    std::memcpy(seen.dac, dac, sizeof seen.dac);
    seen.format = code;
    seen.valid = true;
}

void widenpicture()
{
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < vgaheight; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        const uint8_t* src = vgamemory + y * vgawidth;
        for (int x = 0; x < vgawidth; ++x)
            row[x] = colours[src[x]];
    }
    SDL_UnlockTexture(picture);
}

// The picture scaled here into a texture of the output rectangle's size;
// false when that texture cannot be had (SDL scales it then).
bool drawscaled(const SDL_Rect& r)
{
    if (!scaled || scaledw != r.w || scaledh != r.h) {
        if (scaled) SDL_DestroyTexture(scaled);
        scaled = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, r.w, r.h);
        scaledw = r.w;
        scaledh = r.h;
        if (!scaled) return false;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(scaled, nullptr, &pixels, &pitch) != 0) return false;
    scalepicture(vgamemory, colours, static_cast<uint32_t*>(pixels), pitch, r.w, r.h,
                 settings().feel.sharp && !settings().window.integer);
    SDL_UnlockTexture(scaled);
    SDL_RenderCopy(renderer, scaled, nullptr, &r);
    return true;
}

// The software renderer draws into the window's own surface, which its
// present sends to the display: the picture is scaled straight into it,
// the black around it filled there too, so that no picture of the
// output's size is copied again (at 1920 x 1200 that copy was half of
// what the scaling cost). What SDL has queued is drawn first, the pointer
// and the pause mark after, over the picture. False when the surface is
// not one this can write (not 32 bits a pixel, another size): then the
// texture above.
bool drawdirect(const SDL_Rect& r)
{
    SDL_Window* w = SDL_RenderGetWindow(renderer);
    SDL_Surface* surface = w ? SDL_GetWindowSurface(w) : nullptr;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    if (!surface || surface->format->BytesPerPixel != 4 || surface->w != ow || surface->h != oh ||
        r.x < 0 || r.y < 0 || r.x + r.w > ow || r.y + r.h > oh)
        return false;
    static uint32_t surfacecolours[256];
    const uint32_t* table = colours;
    if (surface->format->format != format) {
        makecolours(surface->format, surfacecolours, surfaceseen);
        table = surfacecolours;
    }
    SDL_RenderFlush(renderer);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    auto* base = static_cast<uint8_t*>(surface->pixels);
    const size_t pitch = size_t(surface->pitch);
    const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
    auto fill = [&](int x, int y, int n) {
        uint32_t* p = reinterpret_cast<uint32_t*>(base + size_t(y) * pitch) + x;
        std::fill(p, p + n, black);
    };
    for (int y = 0; y < oh; ++y) {
        if (y < r.y || y >= r.y + r.h) {
            fill(0, y, ow);
            continue;
        }
        if (r.x > 0) fill(0, y, r.x);
        if (r.x + r.w < ow) fill(r.x + r.w, y, ow - r.x - r.w);
    }
    scalepicture(vgamemory, table, reinterpret_cast<uint32_t*>(base + size_t(r.y) * pitch) + r.x,
                 surface->pitch, r.w, r.h, settings().feel.sharp && !settings().window.integer);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

// Black around the picture, when the picture leaves any of the output
// uncovered: a picture that covers it all is drawn over the whole of it.
void clearoutside(const SDL_Rect& r)
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    if (r.x <= 0 && r.y <= 0 && r.x + r.w >= w && r.y + r.h >= h) return;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

// The sharp filter: nearest up to the smallest whole multiple at least as
// large as the output, then linear down to it. Each picture row becomes
// the same number of enlarged rows, and shrinking them evenly gives every
// row the same height on the screen, softened only where two rows meet.
// At a whole multiple it is nearest exactly.
bool drawsharp(const SDL_Rect& r)
{
    int kx = (r.w + vgawidth - 1) / vgawidth, ky = (r.h + vgaheight - 1) / vgaheight;
    if (r.w == kx * vgawidth && r.h == ky * vgaheight) return false;
    int w = kx * vgawidth, h = ky * vgaheight;
    if (!enlarged || enlargedw != w || enlargedh != h) {
        if (enlarged) SDL_DestroyTexture(enlarged);
        enlarged = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!enlarged) return false;
        SDL_SetTextureScaleMode(enlarged, SDL_ScaleModeLinear);
        enlargedw = w;
        enlargedh = h;
    }
    if (SDL_SetRenderTarget(renderer, enlarged) != 0) return false;
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    clearoutside(r);
    SDL_RenderCopy(renderer, enlarged, nullptr, &r);
    return true;
}

// Two bars in a dark square at the picture's top right corner, a tenth of
// its height: the machine is paused.
void drawpausemark(const SDL_Rect& r)
{
    int size = std::max(12, r.h / 10);
    SDL_Rect box{r.x + r.w - size - size / 3, r.y + size / 3, size, size};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 160);
    SDL_RenderFillRect(renderer, &box);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    int barw = size / 5, barh = size * 3 / 5;
    SDL_Rect left{box.x + size / 5, box.y + size / 5, barw, barh};
    SDL_Rect right{box.x + size - size / 5 - barw, box.y + size / 5, barw, barh};
    SDL_RenderFillRect(renderer, &left);
    SDL_RenderFillRect(renderer, &right);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
}

} // namespace

bool picturestart(SDL_Renderer* r)
{
    renderer = r;
    // The renderer's first texture format when it is 32 bits of 8-bit
    // channels (the software renderer's is the window's own), else ARGB.
    // Scaling here only where SDL would scale on the CPU: a paced flight
    // in a 640 x 480 window under Xvfb took 2.1-2.3 % of a core with it,
    // against 3.8-3.9 % with SDL's scaling and the sharp filter's two
    // passes. A GPU scales for nothing, and a texture of the output's size
    // would cost it more to send than the picture's.
    SDL_RendererInfo info;
    format = SDL_PIXELFORMAT_ARGB8888;
    ownscaling = false;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        uint32_t first = info.num_texture_formats ? info.texture_formats[0] : 0;
        if (SDL_BITSPERPIXEL(first) >= 24 && SDL_BYTESPERPIXEL(first) == 4 &&
            SDL_PIXELTYPE(first) == SDL_PIXELTYPE_PACKED32 &&
            (SDL_PIXELLAYOUT(first) == SDL_PACKEDLAYOUT_8888))
            format = first;
        ownscaling = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    coloursseen.valid = surfaceseen.valid = false;
    if (pixelformat) SDL_FreeFormat(pixelformat);
    pixelformat = SDL_AllocFormat(format);
    picture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, vgawidth, vgaheight);
    if (!picture) return false;
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
    makearrow();
    stale = true;
    return true;
}

void picturestop()
{
    if (arrow) SDL_DestroyTexture(arrow);
    if (enlarged) SDL_DestroyTexture(enlarged);
    if (picture) SDL_DestroyTexture(picture);
    if (scaled) SDL_DestroyTexture(scaled);
    arrow = enlarged = picture = scaled = nullptr;
    renderer = nullptr;
}

void picturestale()
{
    stale = true;
}

SDL_Rect outputrect()
{
    int w = 0, h = 0;
    if (renderer) SDL_GetRendererOutputSize(renderer, &w, &h);
    const int tall = settings().window.square ? 200 : 240; // 4:3 makes each pixel 1.2 times as tall
    SDL_Rect r{0, 0, w, h};
    if (settings().window.integer && w >= 320 && h >= tall) {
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

bool presentpicture(bool paused)
{
    if (!picture || unchanged(paused)) return false;
    makecolours(nullptr, colours, coloursseen);
    SDL_Rect r = outputrect();
    if (ownscaling && r.w > 0 && r.h > 0 && !drawdirect(r)) {
        clearoutside(r);
        if (!drawscaled(r)) ownscaling = false;
    }
    if (!ownscaling) {
        widenpicture();
        if (!(settings().feel.sharp && !settings().window.integer && drawsharp(r))) {
            clearoutside(r);
            SDL_RenderCopy(renderer, picture, nullptr, &r);
        }
    }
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
    if (paused) drawpausemark(r);
    SDL_RenderPresent(renderer);
    return true;
}

} // namespace zuk
