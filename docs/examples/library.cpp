// library: the password-protected resource library and sprite sets. Three
// sprites are drawn and written as a sprite file, then stored with a note
// in a library of their own (the format codecs build both); the program
// then names the library and its password, and loads the sprites and the
// note through it, as a game loads its data.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/libfile.h"
#include "formats/spritefile.h"
#include "gfx/gfx.h"
#include "platform/machine.h"
#include "resource/resource.h"
#include "text/font.h"

using namespace zuk;

namespace {

// A sprite of the screen's pixels in (x, y)-(x + w - 1, y + h - 1).
spriteimage grab(int x, int y, int w, int h)
{
    block b = newblock(x, y, x + w - 1, y + h - 1);
    spriteimage s{unsigned(w), unsigned(h), std::vector<uint8_t>(b + 4, b + 4 + w * h)};
    freeblock(b);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    machinestart(argc, argv, "library");
    vgamode();

    // Three sprites drawn on the screen: a ship, a rock and a star.
    clearpage(0);
    setcolor(11);
    bar(0, 6, 23, 9);
    setcolor(9);
    bar(4, 2, 11, 13);
    setcolor(14);
    plot(23, 7);
    setcolor(6);
    bar(34, 2, 45, 13);
    setcolor(0);
    bar(34, 2, 36, 4);
    setcolor(15);
    line(56, 0, 56, 15);
    line(48, 8, 63, 8);
    line(50, 2, 62, 14);
    line(62, 2, 50, 14);
    std::map<int, spriteimage> sprites = {
        {1, grab(0, 0, 24, 16)}, {2, grab(32, 0, 16, 16)}, {3, grab(48, 0, 16, 16)}};
    uint8_t pal[768];
    readpalette(0, 255, pal);
    std::vector<uint8_t> spr = encodespritefile(pal, sprites);
    const char text[] = "Loaded through the library.";
    std::vector<uint8_t> note(text, text + sizeof text);

    // The library: names are stored in upper case and found in any case.
    std::vector<uint8_t> lib =
        buildlibrary(1234, "opensesame", {"DEMO.SPR", "NOTE.TXT"}, {spr, note});
    FILE* f = std::fopen("demo.zuk", "wb");
    if (!f || std::fwrite(lib.data(), 1, lib.size(), f) != lib.size() || std::fclose(f) != 0)
        fatal("cannot write demo.zuk");

    // From here on every loader reads through the library; a wrong
    // password or a missing name would end the program with a message.
    setlibrary("demo.zuk");
    setpassword("opensesame");
    spriteset set = {};
    uint8_t loaded[768];
    loadsprites(loaded, "demo.spr", set); // its palette goes to the DAC too
    auto* message = reinterpret_cast<char*>(lib2buf("note.txt"));

    clearpage(1);
    for (int i = 0; i < 8; i++) {
        putblock(20 + i * 34, 60 + (i % 2) * 12, set[1], 1);
        putblock(30 + i * 34, 110, set[2], 1);
        putblock(40 + i * 34, 150 - (i % 3) * 8, set[3], 1);
    }
    settextcolor(15);
    settextback(1);
    drawtext(20, 20, message, nullptr);
    drawtext(20, 30, "demo.zuk: DEMO.SPR, NOTE.TXT", nullptr);
    farfree(message);
    freesprites(set);
    setlibrary(nullptr);
    waitretrace();
    getch();
    pcexit(0);
}
