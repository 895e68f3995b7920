// A program of its own names beside the toolkit: it includes <curses.h>
// and every public header of the installed toolkit (allheaders.h, which
// outoftree.sh writes from the install), has its own page(), line() and
// bar(), and draws with the toolkit's through zuk::. Its other unit
// (curses2.cpp) includes them the other way round.
#include <curses.h>

#include "allheaders.h"

#include <cstdio>
#include <cstring>

int otherorder(); // curses2.cpp

namespace {
int pages = 0;
}

// The program's own, unrelated to the toolkit's names of the same spelling.
int page()
{
    return ++pages;
}
const char* line()
{
    return "a line of the program";
}
int bar(int a, int b)
{
    return a * b;
}

int main(int argc, char** argv)
{
    zuk::machinestart(argc, argv, "curses");
    zuk::vgamode();
    zuk::setcolor(15);
    zuk::line(0, 0, 319, 0);
    zuk::bar(10, 10, 19, 19);
    // The toolkit's drawing page, the program's page().
    bool drawn = zuk::page[0] == 15 && zuk::page[319] == 15 && zuk::page[15 * 320 + 15] == 15;
    bool own = page() == 1 && page() == 2 && bar(6, 7) == 42 &&
               std::strcmp(line(), "a line of the program") == 0;
    // curses is there too (a call that needs no terminal).
    bool cursesworks = std::strcmp(keyname('A'), "A") == 0;
    // The headers' version is the library's.
    bool version = std::strcmp(zuk::kitversionstring(), ZUKKIT_VERSION_STRING) == 0 &&
                   zuk::kitversion().major == ZUKKIT_VERSION_MAJOR &&
                   zuk::kitversion().minor == ZUKKIT_VERSION_MINOR &&
                   zuk::kitversion().patch == ZUKKIT_VERSION_PATCH &&
                   ZUKKIT_VERSION_AT_LEAST(0, 1, 0);
    std::printf("drawn %d, own names %d, curses %d, version %d (%s), other order %d\n", drawn, own,
                cursesworks, version, zuk::kitversionstring(), otherorder());
    zuk::setvideomode(3);
    return drawn && own && cursesworks && version && otherorder() == 7 ? 0 : 1;
}
