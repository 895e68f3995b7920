// The screen mode, the drawing state and the palette transfers.
#include "gfx/gfx.h"
#include <vector>

#include "platform/machine.h"

namespace zuk {

uint8_t* page = nullptr;
int16_t clipleft = 0, cliptop = 0, clipright = 0, clipbottom = 0;
uint8_t currentcolor = 0;

namespace {

// Kept in a function so that modules registering from their static
// initialisers find it built whatever the order of initialisation.
std::vector<void (*)()>& modehooks()
{
    static std::vector<void (*)()> hooks;
    return hooks;
}

} // namespace

void onvgamode(void (*routine)())
{
    if (routine) modehooks().push_back(routine);
}

void vgamode()
{
    page = vgamemory;
    setvideomode(0x13);
    setclip(0, 0, 319, 199);
    for (auto routine : modehooks())
        routine();
}

void setpage(block b)
{
    if (b && blockwidth(b) == 320 && blockheight(b) == 200) page = b + 4;
}

void resetpage()
{
    page = vgamemory;
}

void setclip(int x1, int y1, int x2, int y2)
{
    // Each bound is clamped on its own side only: a window whose left
    // bound ends up right of its right bound admits no pixel at all.
    clipleft = int16_t(x1 < 0 ? 0 : x1);
    cliptop = int16_t(y1 < 0 ? 0 : y1);
    clipright = int16_t(x2 > 319 ? 319 : x2);
    clipbottom = int16_t(y2 > 199 ? 199 : y2);
}

void setcolor(int colour)
{
    currentcolor = uint8_t(colour);
}

void plot(int x, int y)
{
    if (x >= clipleft && x <= clipright && y >= cliptop && y <= clipbottom)
        page[y * 320 + x] = currentcolor;
}

void fastplot(int x, int y)
{
    // Callers have tested the whole area against the clip window; the page
    // test only keeps a wrong caller from writing outside the page.
    if (unsigned(x) < 320u && unsigned(y) < 200u) page[y * 320 + x] = currentcolor;
}

void setrgb(int index, int red, int green, int blue, uint8_t* pal)
{
    if (index < 0 || index > 255) return;
    pal[3 * index] = uint8_t(red > 63 ? 63 : red);
    pal[3 * index + 1] = uint8_t(green > 63 ? 63 : green);
    pal[3 * index + 2] = uint8_t(blue > 63 ? 63 : blue);
}

// The buffer is not indexed by `first`: its entry 0 goes to register first.
void writepalette(int first, int last, const uint8_t* pal)
{
    if (first < 0 || last > 255 || last < first) return;
    dacwrite(first, last - first + 1, pal);
}

void readpalette(int first, int last, uint8_t* pal)
{
    if (first < 0 || last > 255 || last < first) return;
    dacread(first, last - first + 1, pal);
}

} // namespace zuk
