// Video: the VGA memory, the DAC and the two video modes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/pngfile.h"
#include "platform/inside/backend.h"
#include "platform/machine.h"

namespace zuk {

// Keeps the emulated display as plain arrays: the pixels, 256 colour registers of three bytes
// each, and the current mode number. Setting mode 13h resets pixels and colours together, after
// which drawing code changes the pixels directly and the colours through dacwrite. A screenshot
// combines both arrays as they stand at that moment. The backend is told of mode changes from
// here, but not of colour writes.
uint8_t vgamemory[vgasize];

namespace {
// Register n occupies bytes 3n to 3n+2, each held in the range 0..63. All are zero until mode 13h
// is first set or dacwrite stores something.
uint8_t dac[768];
int mode = 3;
} // namespace

// The palette a VGA BIOS loads for mode 13h: the 16 EGA colours, 16 greys,
// then 216 colours in nine runs of 24 hues (high, medium and low intensity,
// each at high, medium and low saturation), and 8 blacks.
// clang-format off
const uint8_t vgadefaultpalette[768] = {
     0,  0,  0,  0,  0, 42,  0, 42,  0,  0, 42, 42, // 0
    42,  0,  0, 42,  0, 42, 42, 21,  0, 42, 42, 42, // 4
    21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63, // 8
    63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63, // 12
     0,  0,  0,  5,  5,  5,  8,  8,  8, 11, 11, 11, // 16
    14, 14, 14, 17, 17, 17, 20, 20, 20, 24, 24, 24, // 20
    28, 28, 28, 32, 32, 32, 36, 36, 36, 40, 40, 40, // 24
    45, 45, 45, 50, 50, 50, 56, 56, 56, 63, 63, 63, // 28
     0,  0, 63, 16,  0, 63, 31,  0, 63, 47,  0, 63, // 32
    63,  0, 63, 63,  0, 47, 63,  0, 31, 63,  0, 16, // 36
    63,  0,  0, 63, 16,  0, 63, 31,  0, 63, 47,  0, // 40
    63, 63,  0, 47, 63,  0, 31, 63,  0, 16, 63,  0, // 44
     0, 63,  0,  0, 63, 16,  0, 63, 31,  0, 63, 47, // 48
     0, 63, 63,  0, 47, 63,  0, 31, 63,  0, 16, 63, // 52
    31, 31, 63, 39, 31, 63, 47, 31, 63, 55, 31, 63, // 56
    63, 31, 63, 63, 31, 55, 63, 31, 47, 63, 31, 39, // 60
    63, 31, 31, 63, 39, 31, 63, 47, 31, 63, 55, 31, // 64
    63, 63, 31, 55, 63, 31, 47, 63, 31, 39, 63, 31, // 68
    31, 63, 31, 31, 63, 39, 31, 63, 47, 31, 63, 55, // 72
    31, 63, 63, 31, 55, 63, 31, 47, 63, 31, 39, 63, // 76
    45, 45, 63, 49, 45, 63, 54, 45, 63, 58, 45, 63, // 80
    63, 45, 63, 63, 45, 58, 63, 45, 54, 63, 45, 49, // 84
    63, 45, 45, 63, 49, 45, 63, 54, 45, 63, 58, 45, // 88
    63, 63, 45, 58, 63, 45, 54, 63, 45, 49, 63, 45, // 92
    45, 63, 45, 45, 63, 49, 45, 63, 54, 45, 63, 58, // 96
    45, 63, 63, 45, 58, 63, 45, 54, 63, 45, 49, 63, // 100
     0,  0, 28,  7,  0, 28, 14,  0, 28, 21,  0, 28, // 104
    28,  0, 28, 28,  0, 21, 28,  0, 14, 28,  0,  7, // 108
    28,  0,  0, 28,  7,  0, 28, 14,  0, 28, 21,  0, // 112
    28, 28,  0, 21, 28,  0, 14, 28,  0,  7, 28,  0, // 116
     0, 28,  0,  0, 28,  7,  0, 28, 14,  0, 28, 21, // 120
     0, 28, 28,  0, 21, 28,  0, 14, 28,  0,  7, 28, // 124
    14, 14, 28, 17, 14, 28, 21, 14, 28, 24, 14, 28, // 128
    28, 14, 28, 28, 14, 24, 28, 14, 21, 28, 14, 17, // 132
    28, 14, 14, 28, 17, 14, 28, 21, 14, 28, 24, 14, // 136
    28, 28, 14, 24, 28, 14, 21, 28, 14, 17, 28, 14, // 140
    14, 28, 14, 14, 28, 17, 14, 28, 21, 14, 28, 24, // 144
    14, 28, 28, 14, 24, 28, 14, 21, 28, 14, 17, 28, // 148
    20, 20, 28, 22, 20, 28, 24, 20, 28, 26, 20, 28, // 152
    28, 20, 28, 28, 20, 26, 28, 20, 24, 28, 20, 22, // 156
    28, 20, 20, 28, 22, 20, 28, 24, 20, 28, 26, 20, // 160
    28, 28, 20, 26, 28, 20, 24, 28, 20, 22, 28, 20, // 164
    20, 28, 20, 20, 28, 22, 20, 28, 24, 20, 28, 26, // 168
    20, 28, 28, 20, 26, 28, 20, 24, 28, 20, 22, 28, // 172
     0,  0, 16,  4,  0, 16,  8,  0, 16, 12,  0, 16, // 176
    16,  0, 16, 16,  0, 12, 16,  0,  8, 16,  0,  4, // 180
    16,  0,  0, 16,  4,  0, 16,  8,  0, 16, 12,  0, // 184
    16, 16,  0, 12, 16,  0,  8, 16,  0,  4, 16,  0, // 188
     0, 16,  0,  0, 16,  4,  0, 16,  8,  0, 16, 12, // 192
     0, 16, 16,  0, 12, 16,  0,  8, 16,  0,  4, 16, // 196
     8,  8, 16, 10,  8, 16, 12,  8, 16, 14,  8, 16, // 200
    16,  8, 16, 16,  8, 14, 16,  8, 12, 16,  8, 10, // 204
    16,  8,  8, 16, 10,  8, 16, 12,  8, 16, 14,  8, // 208
    16, 16,  8, 14, 16,  8, 12, 16,  8, 10, 16,  8, // 212
     8, 16,  8,  8, 16, 10,  8, 16, 12,  8, 16, 14, // 216
     8, 16, 16,  8, 14, 16,  8, 12, 16,  8, 10, 16, // 220
    11, 11, 16, 12, 11, 16, 13, 11, 16, 15, 11, 16, // 224
    16, 11, 16, 16, 11, 15, 16, 11, 13, 16, 11, 12, // 228
    16, 11, 11, 16, 12, 11, 16, 13, 11, 16, 15, 11, // 232
    16, 16, 11, 15, 16, 11, 13, 16, 11, 12, 16, 11, // 236
    11, 16, 11, 11, 16, 12, 11, 16, 13, 11, 16, 15, // 240
    11, 16, 16, 11, 15, 16, 11, 13, 16, 11, 12, 16, // 244
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 248
     0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, // 252
};
// clang-format on

void setvideomode(int newmode)
{
    // Stored first, so that videomode() already gives the new value while the backend handles
    // modechanged.
    mode = newmode;
    if (newmode == 0x13) {
        // Happens on every request for 13h, even when that mode is already current, so a repeated
        // call wipes the picture. Other modes leave the pixels and the colours as they were.
        std::memset(vgamemory, 0, sizeof vgamemory);
        // Discards any colours set earlier with dacwrite; a custom palette has to be loaded after
        // the mode is set.
        std::memcpy(dac, vgadefaultpalette, sizeof dac);
    } else {
        // Text output that follows must come after anything already
        // buffered for the terminal.
        std::fflush(stdout);
    }
    // Comes last, so the backend finds the cleared pixels and default colours in place, or the
    // text output flushed.
    currentbackend().modechanged(newmode);
}

int videomode()
{
    return mode;
}

// The BIOS takes the count as given; registers past 255 do not exist, so a
// block that runs off the end stops there.
void dacwrite(int first, int count, const uint8_t* table)
{
    if (first < 0 || first > 255 || count <= 0) return;
    // Comparing with 256 - first cannot overflow, as first + count could for a huge count. With
    // first 250 and count 10, six registers remain, so 18 bytes go to dac[750] to dac[767].
    if (count > 256 - first) count = 256 - first;
    // The table needs three bytes for each register left after clipping. The mask keeps the low
    // six bits, so 64 is stored as 0 and not limited to 63.
    for (int i = 0; i < count * 3; ++i)
        dac[first * 3 + i] = table[i] & 63;
}

// Clips its range as dacwrite does. Table bytes beyond the clipped range, or the whole table when
// the range is rejected, keep their old contents.
void dacread(int first, int count, uint8_t* table)
{
    if (first < 0 || first > 255 || count <= 0) return;
    if (count > 256 - first) count = 256 - first;
    std::memcpy(table, dac + first * 3, size_t(count) * 3);
}

// Gives the live array and not a snapshot: later colour changes show through the same pointer,
// which stays valid for the whole run.
const uint8_t* dacregisters()
{
    return dac;
}

// The picture at 4:3, as the window and a monitor of the time show it: 640
// x 480, each pixel two wide and 2.4 tall (nearest rows, as crisp as the
// picture), still indexed with the DAC's colours.
bool shownscreenshot(const std::string& path)
{
    constexpr int w = 640, h = 480;
    std::vector<uint8_t> shown(size_t(w) * h);
    for (int y = 0; y < h; y++) {
        const uint8_t* row = vgamemory + size_t(y * vgaheight / h) * vgawidth;
        for (int x = 0; x < w; x++)
            shown[size_t(y) * w + size_t(x)] = row[x / 2];
    }
    std::string error;
    if (!writepngindexed(path, w, h, shown.data(), dac, error)) {
        std::fprintf(stderr, "%s: screenshot: %s\n", settings().program.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool screenshot(const std::string& path)
{
    std::string error;
    if (!writepngindexed(path, vgawidth, vgaheight, vgamemory, dac, error)) {
        std::fprintf(stderr, "%s: screenshot: %s\n", settings().program.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace zuk
