// pictures: blocks and the two picture files. A pattern is drawn, taken as
// a block and put down opaque and with colour 0 transparent; the same
// pixels are written as a block file and as a packed (run-length) picture
// with the format codecs, loaded back with loadblock and loadpak, and
// copied about with copyregion.
#include <cstdio>
#include <vector>

#include "formats/picturefile.h"
#include "gfx/gfx.h"
#include "platform/machine.h"
#include "resource/resource.h"
#include "text/font.h"

using namespace zuk;

namespace {

bool writebytes(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    machinestart(argc, argv, "pictures");
    vgamode(); // the standard VGA palette: 32..55 are a hue circle
    clearpage(0);

    // A 40 x 40 target of rings on colour 0.
    for (int r = 20; r > 0; r -= 4) {
        setcolor(32 + r);
        bar(20 - r, 20 - r, 19 + r, 19 + r);
        setcolor(0);
        bar(22 - r, 22 - r, 17 + r, 17 + r);
    }
    block target = newblock(0, 0, 39, 39);
    clearpage(7);
    putblock(10, 20, target, 0); // opaque: its colour 0 shows black
    putblock(60, 20, target, 1); // colour 0 transparent: the grey shows through

    // The block's own bytes are a block file; the packed picture codes the
    // same pixels in runs.
    int w = blockwidth(target), h = blockheight(target);
    if (!writebytes("target.blk", encodeblk(unsigned(w), unsigned(h), target + 4)) ||
        !writebytes("target.pak", encodepak(unsigned(w), unsigned(h), target + 4)))
        fatal("cannot write the picture files");
    freeblock(target);

    // No library named: the loaders read disk files.
    block fromblk = loadblock("target.blk");
    block frompak = loadpak("target.pak");
    if (!fromblk || !frompak) fatal("cannot load the picture files");
    putblock(110, 20, fromblk, 0);
    putblock(160, 20, frompak, 1);
    freeblock(fromblk);
    freeblock(frompak);

    // copyregion copies a piece of a 320x200 source (null: the screen) to
    // another place, clipped: the whole row of targets, lower down.
    copyregion(10, 20, 199, 59, nullptr, 10, 90, nullptr);

    settextcolor(0);
    settextback(7);
    drawtext(10, 4, "putblock 0 and 1, .blk, .pak", nullptr);
    drawtext(10, 150, "copyregion of the row above", nullptr);
    waitretrace();
    getch();
    pcexit(0);
}
