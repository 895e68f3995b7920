// zuk: the machine comes up, the menu module's start-up runs, then the
// main routine; its result is the exit code.
#include <string>

#include "game/game.h"
#include "game/trace.h"
#include "platform/machine.h"
#include "platform/options.h"
#include "text/menu.h"

namespace {

// The game's own options, beside the machine's.
const programoption zukoptions[] = {
    {"--trace", "FILE", "write a JSON line for every play frame and sound",
     [](const std::string& v) { settraceoption(startpath(v)); }},
};

// The game reads its data from the folder it is installed in.
const programinfo zukprogram = {"zuk", "ZUK", true, zukoptions};

} // namespace

int main(int argc, char** argv)
{
    machinestart(argc, argv, zukprogram);
    initmenus();
    pcexit(zukmain());
}
