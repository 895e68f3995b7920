// Screenshots in tests: the PNGs a headless run writes (--shot, the
// script's shot lines), read back and compared with what the toolkit draws
// in-process, and the screen kept for looking at.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "formats/pngfile.h"
#include "platform/machine.h"

using namespace zuk;

// A screenshot as it was written; a picture that cannot be read fails the
// test and comes back as a blank screen, so that comparisons go on.
inline pngimage loadshot(const std::string& path)
{
    pngimage image;
    std::string error;
    EXPECT_TRUE(readpngindexed(path, image, error)) << path << ": " << error;
    if (image.pixels.size() != vgasize) {
        image.width = vgawidth;
        image.height = vgaheight;
        image.pixels.assign(vgasize, 0);
    }
    return image;
}

// Pixels of the rectangle x1..x2, y1..y2 that differ between a screenshot
// and a screen of 320 x 200 bytes (video memory unless given).
inline int differences(const pngimage& shot, int x1, int y1, int x2, int y2,
                       const uint8_t* screen = vgamemory)
{
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            n += shot.pixels[size_t(y) * vgawidth + x] != screen[size_t(y) * vgawidth + x];
    return n;
}

// Writes the screen as NAME.png into the folder ZUK_KEEP_SHOTS names, so
// that a person can look at what a test drew; nothing when it is not set.
inline void keepshot(const std::string& name)
{
    const char* keep = std::getenv("ZUK_KEEP_SHOTS");
    if (!keep || !*keep) return;
    std::string error;
    if (!writepngindexed(std::string(keep) + "/" + name + ".png", vgawidth, vgaheight, vgamemory,
                         dacregisters(), error))
        ADD_FAILURE() << "cannot keep " << name << ": " << error;
}
