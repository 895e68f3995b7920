// zuk: the machine comes up, the menu module's start-up runs, then the
// main routine; its result is the exit code.
#include "game/game.h"
#include "platform/machine.h"
#include "text/menu.h"

int main(int argc, char** argv)
{
    machinestart(argc, argv, "zuk");
    initmenus();
    pcexit(zukmain());
}
