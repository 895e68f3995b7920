// Sprite sheets back into sprite sets (spr from-sheet): the grid of cells
// and the list of sprite sizes. The first three bytes choose the cell's
// width and height and the spacing; the rest is the sizes list, read
// against one fixed sheet (the PNG reader has a target of its own).
#include <cstdio>

#include "formats/pngfile.h"
#include "fuzztool.h"

using namespace zuk;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startmachine();
    // A 40 x 27 sheet in the grid of 12 x 12 cells, spacing 1: three
    // columns and two rows with a pixel here and there.
    std::vector<uint8_t> pixels(40 * 27, 0), palette(768, 0);
    for (std::size_t i = 0; i < pixels.size(); i += 7)
        pixels[i] = uint8_t(i % 5);
    for (std::size_t i = 0; i < palette.size(); i++)
        palette[i] = uint8_t(i % 64);
    std::string error;
    if (!writepngindexed(fuzz::scratchfolder() + "/sheet.png", 40, 27, pixels.data(),
                         palette.data(), error))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    fuzz::heapcheck balance;
    const std::string cell =
        std::to_string(1 + data[0] % 20) + "x" + std::to_string(1 + data[1] % 20);
    const std::string spacing = std::to_string(data[2] % 4);
    fuzz::runtool({"spr", "from-sheet", "--cell", cell, "--spacing", spacing, "--sizes",
                   fuzz::inputfile(data + 3, size - 3), "sheet.png", "out.spr"});
    std::remove("out.spr");
    return 0;
}
