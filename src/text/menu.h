// The pull-down menu bar: up to ten titles across the top of the screen,
// each with a list of up to ten items that drops down while the pointer
// rests on its title. Worked by the mouse, or without one by the keyboard
// (F10, the arrows, Enter, Esc) through the shared mouse state.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"
#include "text/font.h"

namespace zuk {

inline constexpr int menucount = 10;     // titles the bar holds at most
inline constexpr int menuitemcount = 10; // items a title's list holds at most
// openlist when no list is open.
inline constexpr int16_t nolistopen = 11;

// One title's drop-down list: its items (null: no item in that slot),
// the box's size in pixels (set by sizemenus) and its colours.
struct menulist {
    const char* items[menuitemcount]; // null: empty slot
    int16_t width;                    // list box size, from sizemenus
    int16_t height;
    uint16_t fillcolor;
    uint16_t bordercolor;
    uint16_t itemcolor;
};

// The look of the bar and the state of its open list, shared by every
// title: colours, the bar's height, the font (see menusettings).
struct menusettingsrecord {
    uint16_t highlightcolor; // text colour of the highlighted item
    int16_t highlighty;      // y of the highlighted item's text
    uint16_t titlecolor;
    uint16_t linecolor;  // the line along the bar's bottom edge
    int16_t listx;       // left edge of the open list box
    int16_t highlighted; // item of the open list, -1 for none
    font menufont;       // null: the built-in 8x8 set
    uint16_t barcolor;
    int16_t barheight; // y of the bar's bottom line
};

// Null entries are no title. The titles are drawn edge to edge.
extern const char* menutitles[menucount];
extern menulist menulists[menucount];
// Pixel width of each present title, from drawmenubar.
extern int16_t titlewidths[menucount];
extern menusettingsrecord menusettings;
// The screen under the bar and under the open list box.
extern block barsave;
extern block listsave;
extern int16_t openlist;
// Second code of the key that pulls down the first menu (F10).
extern uint8_t menukey;

// Program start: clears the lists, detects the mouse, sets the pointer to
// (319, 199) with no buttons.
void initmenus();
// Every list's width and height from its item texts.
void sizemenus();
// Saves the screen under the bar, draws it; sets barheight, titlewidths.
void drawmenubar();
// What menuchoice() answers for item `item` (0..9) of menu `menu` (0..9).
constexpr int menucode(int menu, int item)
{
    return menu * 10 + item;
}
// One polling step: -1, or menucode(openlist, item) when a choice is made.
int menuchoice();
// Puts the screen under the bar back; drops the saved backgrounds.
void removemenubar();
// Pulls down a menu's list at x (moved left to end at column 319).
void openmenulist(int menu, int x);
// The keyboard's pointer moves: onto a title, and onto an item of the open
// list unless item is menutitleonly.
inline constexpr int menutitleonly = 20;
void pointmenu(int menu, int item);

} // namespace zuk
