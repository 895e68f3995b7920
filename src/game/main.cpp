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
const char* const zukkeys =
    "Keys in the game:\n"
    "  arrows                steer (in menus: move)\n"
    "  Ctrl                  fire\n"
    "  Alt                   drop a bomb\n"
    "  Esc                   end the flight; leave a menu or the intro\n"
    "  Space, Enter          end the introduction when its loop has played\n"
    "                        (Esc: at once); Enter chooses\n"
    "  + and -               slow the introduction down, speed it up\n"
    "  P                     hold the introduction until the next key\n"
    "                        (P again: one frame on)\n"
    "  Pause                 stop everything until the next key, which\n"
    "                        does nothing else\n"
    "  F10                   the menu bar without a mouse (--no-mouse)\n";

// A game controller in the game: in a flight (the play's own keyboard
// handler) A fires and B drops a bomb; in the option editor's entry field,
// the introduction and the information picture (keys through the BIOS) A
// is Enter, B Esc and X Delete; everywhere X is Space, Y F10 (the menu bar
// without a mouse), Start Enter, Back Esc and Guide Pause. With the mouse
// pointer showing (the menus), A and B are its buttons.
const padbutton zukpad[] = {
    {padbutton::keys, "a", "ctrl"},     {padbutton::keys, "b", "alt"},
    {padbutton::entry, "a", "enter"},   {padbutton::entry, "b", "esc"},
    {padbutton::entry, "x", "delete"},  {padbutton::always, "x", "space"},
    {padbutton::always, "y", "f10"},    {padbutton::always, "start", "enter"},
    {padbutton::always, "back", "esc"}, {padbutton::always, "guide", "pause"},
};

// What --help says last: the controller as the game has it.
const char* const zukcontroller =
    "A game controller:\n"
    "  while the mouse pointer shows (the menus):\n"
    "  D-pad, left stick     move the pointer\n"
    "  A, B                  left and right mouse button\n"
    "  in a flight:\n"
    "  D-pad, left stick     arrows\n"
    "  A                     Ctrl (fire)\n"
    "  B                     Alt (bomb)\n"
    "  in the option editor, the intro and the INFO picture:\n"
    "  D-pad up, down        step the digit under the cursor\n"
    "  D-pad left, right     arrows\n"
    "  A, B, X               Enter, Esc, Delete\n"
    "  always:\n"
    "  X                     Space\n"
    "  Y                     F10\n"
    "  Start                 Enter\n"
    "  Back                  Esc\n"
    "  Guide                 Pause\n"
    "  (--set controller.pointer=false: the controller gives keys only,\n"
    "  as in a flight, everywhere)\n";

// The game reads its data from the folder it is installed in: the first
// place searched that holds its library.
const programinfo zukprogram = {"zuk",   "ZUK", true,   zukoptions,    "star.zuk",
                                zukkeys, true,  zukpad, zukcontroller, "zuk-shot"};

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
