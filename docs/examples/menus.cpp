// menus: text, the pull-down menu bar and the text field. The bar has two
// menus, worked by the mouse (rest on a title, click an item; without a
// mouse, F10, the arrows and Enter); "Name..." opens a text field, the
// colours repaint the page, "Quit" ends.
#include <cstdio>

#include "gfx/gfx.h"
#include "platform/machine.h"
#include "text/font.h"
#include "text/menu.h"
#include "text/textinput.h"

using namespace zuk;

namespace {

int background = 1;
char name[21] = "nobody";

void drawpage()
{
    setcolor(background);
    bar(0, 12, 319, 199);
    settextcolor(15);
    settextback(background);
    settextpaint(2);
    char line[64];
    std::snprintf(line, sizeof line, "Hello, %s.", name);
    drawtext(20, 60, line, nullptr);
    drawtext(20, 80, "File: Name..., Quit", nullptr);
    drawtext(20, 90, "Colour: the page's colour", nullptr);
    drawtext(20, 180, "Rest the pointer on a title", nullptr);
    // The menus draw their items in the text state as it stands: foreground
    // pixels only, on the lists' own fill.
    settextpaint(0);
}

} // namespace

int main(int argc, char** argv)
{
    machinestart(argc, argv, "menus");
    initmenus(); // clears the lists, finds the mouse
    vgamode();

    menutitles[0] = " File ";
    menutitles[1] = " Colour ";
    menulists[0].items[0] = "Name...";
    menulists[0].items[1] = "Quit";
    menulists[1].items[0] = "Blue";
    menulists[1].items[1] = "Green";
    menulists[1].items[2] = "Red";
    for (auto& list : menulists) {
        list.fillcolor = 7;
        list.bordercolor = 0;
        list.itemcolor = 0;
    }
    menusettings.barcolor = 7;
    menusettings.titlecolor = 0;
    menusettings.linecolor = 8;
    menusettings.highlightcolor = 15;
    sizemenus();
    drawpage();
    drawmenubar();

    const int colours[] = {1, 2, 4};
    for (;;) {
        int choice = menuchoice(); // one poll: -1 until something is chosen
        if (choice == menucode(0, 0)) {
            settextcolor(14);
            settextback(0);
            setcolor(0);
            bar(20, 120, 200, 131);
            drawtext(20, 110, "Your name, then Enter:", nullptr);
            settextpaint(2);
            name[0] = 0; // the field starts empty; left empty (or Esc) it is nobody again
            textinput(20, 122, name, "", 20, nullptr);
            if (!name[0]) std::snprintf(name, sizeof name, "nobody");
            drawpage();
        } else if (choice == menucode(0, 1)) {
            break;
        } else if (choice >= menucode(1, 0) && choice <= menucode(1, 2)) {
            background = colours[choice - menucode(1, 0)];
            drawpage();
        }
        waitretrace();
    }
    removemenubar();
    pcexit(0);
}
