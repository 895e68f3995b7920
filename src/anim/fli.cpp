// The FLI animation player: decodes every frame into the caller's 320x200
// frame buffer and copies what changed to the screen through the clip
// window, handling the keys pressed during playback after every chunk.
#include "anim/fli.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "formats/flidecode.h"
#include "platform/machine.h"

namespace zuk {

block fliframebuffer = nullptr;
int16_t flidelay = 0;
uint8_t flilastkey = 0;
int16_t flipalettereload = 1;
int16_t fliframe = 0;

namespace {

FILE* flifile = nullptr;
uint8_t fliheader[128];
uint8_t fliframeheader[16];
uint8_t flichunkheader[6];
unsigned flichunk = 0;

struct filesource final : flisource {
    FILE* f;
    explicit filesource(FILE* file) : f(file) {}
    std::size_t read(void* dst, std::size_t n) override { return std::fread(dst, 1, n, f); }
    void skip(std::size_t n) override
    {
        // Never past the end, so a later read sees the end of the file.
        long here = std::ftell(f);
        std::fseek(f, 0, SEEK_END);
        long end = std::ftell(f);
        long to = here +
                  static_cast<long>(std::min<std::size_t>(n, static_cast<std::size_t>(end - here)));
        std::fseek(f, to, SEEK_SET);
    }
};

const fliallocator farallocator{farmalloc, farfree};

// Where frames are decoded: the frame buffer's pixels behind its header,
// or the screen itself when the frame buffer is the video memory. Without
// a usable 320x200 block the frames go to a scratch frame and are not shown.
uint8_t scratchframe[fliframesize];

bool ontoscreen()
{
    return fliframebuffer == vgamemory;
}

uint8_t* framepixels()
{
    if (ontoscreen()) return vgamemory;
    if (fliframebuffer && fliword(fliframebuffer) == fliwidth &&
        fliword(fliframebuffer + 2) == fliheight)
        return fliframebuffer + 4;
    return nullptr;
}

uint8_t* decodetarget()
{
    uint8_t* p = framepixels();
    return p ? p : scratchframe;
}

// Lines first..last of the frame to the same place on the screen, clipped
// to the clip window. A frame decoded onto the screen is already there.
void showlines(int first, int last)
{
    if (first > last || ontoscreen() || !framepixels()) return;
    copyregion(0, first, fliwidth - 1, last, fliframebuffer, 0, first, nullptr);
}

std::string hostpath(const char* name)
{
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// Opens the file and checks its header; the fatal ends of a bad file.
void openfli(const char* name)
{
    flifile = name ? std::fopen(hostpath(name).c_str(), "rb") : nullptr;
    if (!flifile) fatal("Could not open fli file");
    if (std::fread(fliheader, 1, sizeof fliheader, flifile) != sizeof fliheader ||
        fliword(fliheader + 4) != flifilemagic) {
        std::fclose(flifile);
        flifile = nullptr;
        fatal("Invalid FLI file.");
    }
}

void closefli()
{
    if (flifile) std::fclose(flifile);
    flifile = nullptr;
}

// Loads the entries a colour chunk set into the DAC, one transfer for each
// run of consecutive entries.
void loadcolours(const flichunkresult& r, const uint8_t* palette)
{
    for (int i = 0; i < 256;) {
        if (!r.touched[i]) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < 256 && r.touched[j + 1])
            ++j;
        writepalette(i, j, palette + 3 * i);
        i = j + 1;
    }
}

} // namespace

void startfli(const char* name)
{
    std::memset(decodetarget(), 0, fliframesize);
    showlines(0, fliheight - 1);
    openfli(name);
    flidelay = static_cast<int16_t>(std::min(fliword(fliheader + 16) * 10, 32767));
    closefli();
}

void playfli(const char* name)
{
    openfli(name);
    filesource in(flifile);
    int frames = static_cast<int16_t>(fliword(fliheader + 6));
    // The frame being played; it stays at the last one played, 0 for none.
    fliframe = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        fliframe = static_cast<int16_t>(frame);
        if (std::fread(fliframeheader, 1, sizeof fliframeheader, flifile) !=
                sizeof fliframeheader ||
            fliword(fliframeheader + 4) != fliframemagic) {
            closefli();
            fatal("Invalid frame header");
        }
        unsigned chunks = fliword(fliframeheader + 6);
        for (flichunk = 0; flichunk < chunks; ++flichunk) {
            // A file that ends inside a frame ends that frame.
            if (std::fread(flichunkheader, 1, sizeof flichunkheader, flifile) !=
                sizeof flichunkheader)
                break;
            uint8_t palette[768];
            flichunkresult r =
                flidecodechunk(in, flidword(flichunkheader), fliword(flichunkheader + 4),
                               decodetarget(), palette, farallocator);
            if (r.colours) {
                // Frame 1's colours reach the palette on the first play, and
                // on a later play only when a later frame set colours in the
                // play before it.
                if (fliframe != 1 || flipalettereload == 1) loadcolours(r, palette);
                flipalettereload = fliframe == 1 ? 0 : 1;
            }
            if (r.first <= r.last) {
                showlines(r.first, r.last);
                // Paces the animation at the display rate when flidelay is 0.
                waitretrace();
            }
            if (kbhit()) {
                flilastkey = static_cast<uint8_t>(getch());
                if (flilastkey == '+')
                    flidelay = static_cast<int16_t>(std::min(flidelay + 10, 32767));
                else if (flilastkey == '-')
                    flidelay = static_cast<int16_t>(std::max(flidelay - 10, 0));
                else if (flilastkey == 27) {
                    closefli();
                    return;
                }
            }
            if (flidelay > 0) delay(static_cast<unsigned>(flidelay));
            if (std::toupper(flilastkey) == 'P')
                while (!kbhit()) {
                }
        }
    }
    closefli();
}

} // namespace zuk
