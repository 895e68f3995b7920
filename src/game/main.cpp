// zuk: the machine comes up, the menu module's start-up runs, then the
// main routine; its result is the exit code.
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "game/game.h"
#include "game/trace.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "text/menu.h"

using namespace zuk;

namespace {

// The game's own options, beside the machine's.
const programoption zukoptions[] = {
    {"--trace", "FILE", "write a JSON line for every play frame and sound",
     [](const std::string& v) { settraceoption(startpath(v)); }},
};

// What --help says about the game's keys.
const char* const zukkeys = "Keys in the game:\n"
                            "  arrows                steer (in menus: move)\n"
                            "  Ctrl                  fire\n"
                            "  Alt                   drop a bomb\n"
                            "  Esc                   end the flight; leave a menu or the intro\n"
                            "  Space, Enter          leave the introduction; Enter chooses\n"
                            "  + and -               slow the introduction down, speed it up\n"
                            "  P                     step the introduction\n"
                            "  F10                   the menu bar without a mouse (--no-mouse)\n";

// The game reads its data from the folder it is installed in: the first
// place searched that holds its library.
const programinfo zukprogram = {"zuk", "ZUK", true, zukoptions, "star.zuk", zukkeys, true};

} // namespace

int main(int argc, char** argv)
{
    machinestart(argc, argv, zukprogram);
    initmenus();
    // Nothing the game does should throw; if anything does (memory running
    // out outside the far heap), the run still ends through the exit
    // routines, with the text mode back, a message and exit code 1.
    try {
        pcexit(zukmain());
    } catch (const std::bad_alloc&) {
        setvideomode(3);
        std::fprintf(stderr, "zuk: out of memory\n");
    } catch (const std::exception& e) {
        setvideomode(3);
        std::fprintf(stderr, "zuk: %s\n", e.what());
    }
    pcexit(1);
}
