// The pull-down menu bar. One polling step at a time: menuchoice reads the
// mouse (or, with none, one key that moves the shared pointer), follows the
// pointer over the open list and the bar, and reports a choice once.
#include "text/menu.h"

#include "gfx/gfx.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "platform/scancodes.h"

namespace zuk {

const char* menutitles[menucount] = {};
menulist menulists[menucount];
int16_t titlewidths[menucount] = {};
menusettingsrecord menusettings = {};
block barsave = nullptr;
block listsave = nullptr;
int16_t openlist = nolistopen;
uint8_t menukey = scancode("f10");

namespace {

// The driver draws the pointer itself, so whatever the menu draws or saves
// is bracketed by a hide and a show; without a mouse there is no pointer.
void menuhide()
{
    if (mousepresent == 1) hidemouse();
}

void menushow()
{
    if (mousepresent == 1) showmouse();
}

// Puts the screen under the open list box back and drops it.
void restorelist()
{
    // The save goes back at the current listx and barheight, so neither may change between
    // openmenulist taking it and this call. With nothing saved the screen is left alone.
    if (listsave) {
        putblock(menusettings.listx, menusettings.barheight + 1, listsave, 0);
        freeblock(listsave);
        listsave = nullptr;
    }
}

} // namespace

void initmenus()
{
    for (menulist& list : menulists) {
        for (const char*& item : list.items)
            item = nullptr;
        list.fillcolor = 254;
        list.bordercolor = 255;
        list.itemcolor = 1;
    }
    mousepresent = initmouse() > 0 ? 1 : 0;
    mousex = 319;
    mousey = 199;
    mousebuttons = 0;
}

void sizemenus()
{
    for (menulist& list : menulists) {
        int widest = 0;
        int height = 0;
        for (const char* item : list.items) {
            if (!item) continue;
            int w = textwidth(item, menusettings.menufont);
            if (w > widest) widest = w;
            height += textheight(item, menusettings.menufont) + 2;
        }
        // The 10 pixels leave room for the frame and the 4-pixel text inset. Three items 8 pixels
        // high give a height of 3 * (8 + 2) + 10 = 40.
        list.width = static_cast<int16_t>(widest + 10);
        list.height = static_cast<int16_t>(height + 10);
    }
}

void drawmenubar()
{
    font f = menusettings.menufont;
    int16_t tallest = 0;
    for (const char* title : menutitles) {
        if (title) {
            int16_t h = static_cast<int16_t>(textheight(title, f));
            if (h > tallest) tallest = h;
        }
    }
    menusettings.barheight = static_cast<int16_t>(tallest + 2);
    int bh = menusettings.barheight;

    // A bar drawn over a bar saves the screen anew; the old save is stale.
    if (barsave) freeblock(barsave);
    barsave = newblock(0, 0, 319, bh);

    setcolor(menusettings.barcolor);
    bar(0, 0, 319, bh);
    setcolor(menusettings.linecolor);
    line(0, bh, 319, bh);

    settextcolor(menusettings.titlecolor);
    settextpaint(0);
    int x = 0;
    for (int i = 0; i < menucount; ++i) {
        if (!menutitles[i]) continue;
        drawtext(x, 1, menutitles[i], f);
        // menuchoice and pointmenu find titles by summing these widths. With widths 40 and 48 the
        // second title covers columns 40 to 87.
        titlewidths[i] = static_cast<int16_t>(textwidth(menutitles[i], f));
        x += titlewidths[i];
    }
}

void openmenulist(int m, int x)
{
    openlist = static_cast<int16_t>(m);
    menusettings.highlighted = -1;
    menuhide();
    // The old list goes before listx changes, since restorelist takes its position from there, and
    // before the new save is made, or the old box would be captured as background.
    restorelist();

    const menulist& list = menulists[m];
    // A list 100 wide asked for at x 250 moves to 219.
    if (x + list.width > 319) x = 319 - list.width;
    menusettings.listx = static_cast<int16_t>(x);

    int top = menusettings.barheight + 1;
    listsave = newblock(x, top, x + list.width, top + list.height);
    setcolor(list.fillcolor);
    bar(x, top, x + list.width, top + list.height);
    setcolor(list.bordercolor);
    rectangle(x, top, x + list.width, top + list.height);

    font f = menusettings.menufont;
    int y = menusettings.barheight + 5;
    for (const char* item : list.items) {
        if (!item) continue;
        settextcolor(list.itemcolor);
        drawtext(menusettings.listx + 4, y, item, f);
        y += textheight(item, f) + 2;
    }
    menushow();
}

void pointmenu(int menu, int item)
{
    if (menu < 0) menu = 0;
    if (menu > 9) menu = 9;
    if (item < 0) item = 0;
    if (item > 9 && item != menutitleonly) item = 9;

    int x = 0;
    for (int i = 0; i < menucount; ++i) {
        if (menutitles[i] && i == menu) {
            mousex = static_cast<int16_t>(x);
            mousey = 0;
            if (openlist != i) menusettings.highlighted = -1;
        }
        x += titlewidths[i];
    }
    if (item == menutitleonly) return;

    // With no list open every slot counts as empty.
    const menulist* list = openlist >= 0 && openlist < menucount ? &menulists[openlist] : nullptr;
    int y = menusettings.barheight + 6;
    for (int k = 0; k < menuitemcount; ++k) {
        if (k == item) mousey = static_cast<int16_t>(y);
        const char* text = list ? list->items[k] : nullptr;
        y += (text ? textheight(text, menusettings.menufont) : 0) + 2;
    }
}

int menuchoice()
{
    int result = -1;

    if (mousepresent == 1) {
        readmouse();
    } else if (kbhit()) {
        int c = getch();
        if (c == 0) c = getch();
        // Only the code is compared: capital D, M, K, H and P act like F10
        // and the arrows. Every rule whose code matches acts, in this
        // order, so a menukey moved onto an arrow's code does both.
        bool open = openlist != nolistopen;
        if (c == menukey) pointmenu(0, menutitleonly);
        if (c == scancode("right") && open) pointmenu(openlist + 1, menutitleonly);
        if (c == scancode("left") && open) pointmenu(openlist - 1, menutitleonly);
        if (c == scancode("up") && open) pointmenu(openlist, menusettings.highlighted - 1);
        if (c == scancode("down") && open) pointmenu(openlist, menusettings.highlighted + 1);
        if (c == 13) mousebuttons = 1;
        if (c == 27) {
            mousex = 319;
            mousey = 199;
        }
    }

    font f = menusettings.menufont;
    int bh = menusettings.barheight;
    if (openlist != nolistopen) {
        int m = openlist;
        const menulist& list = menulists[m];
        int lx = menusettings.listx;
        // No upper bound: the stretch of the bar above the box is inside.
        bool inside = lx <= mousex && mousex < lx + list.width && mousey < bh + list.height;
        if (inside) {
            int y = bh + 5;
            for (int k = 0; k < menuitemcount; ++k) {
                const char* item = list.items[k];
                if (!item || mousey < y) continue;
                int top = y;
                y += textheight(item, f) + 2;
                if (mousey >= y) continue;
                if (k != menusettings.highlighted) {
                    if (menusettings.highlighted != -1) {
                        menuhide();
                        settextcolor(list.itemcolor);
                        drawtext(lx + 4, menusettings.highlighty,
                                 list.items[menusettings.highlighted], f);
                        menushow();
                    }
                    menuhide();
                    settextcolor(menusettings.highlightcolor);
                    drawtext(lx + 4, top, item, f);
                    menushow();
                    menusettings.highlighted = static_cast<int16_t>(k);
                    menusettings.highlighty = static_cast<int16_t>(top);
                }
                if (mousebuttons != 0) {
                    result = menucode(m, k);
                    menuhide();
                    restorelist();
                    openlist = nolistopen;
                    menushow();
                    mousebuttons = 0;
                }
                break;
            }
        } else {
            menuhide();
            restorelist();
            openlist = nolistopen;
            menushow();
        }
    }

    if (mousey <= bh) {
        int x = 0;
        for (int i = 0; i < menucount; ++i) {
            if (!menutitles[i]) continue;
            if (x <= mousex && mousex < x + titlewidths[i] && i != openlist) openmenulist(i, x);
            x += titlewidths[i];
        }
    }
    return result;
}

void removemenubar()
{
    if (barsave) {
        putblock(0, 0, barsave, 0);
        freeblock(barsave);
        // Nulled so that a second call does not free or draw the block again.
        barsave = nullptr;
    }
    if (listsave) {
        freeblock(listsave);
        listsave = nullptr;
    }
}

} // namespace zuk
