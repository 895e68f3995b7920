// The game's program-wide state and the entry points of its parts.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"
#include "text/font.h"
#include "text/menu.h"

using namespace zuk;

extern font gamefont;
extern uint8_t gamepalette[768];
extern block titlepicture;
extern uint8_t* musicdata;
// "expl1.voc", "expl2.voc", "shoot1.voc", "laser1.voc".
extern uint8_t* voicebuffers[4];

// The options of the OPTIONS menu, one row each: its slot in gameoptions,
// its menu item, the editor's label, the value a run starts with (which the
// editor shows as the default) and the limits a new value must keep to.
enum gameoption { optionscrollspeed, optionenemyshots, optionshotrate, optiondeathrate };
inline constexpr int gameoptioncount = 4;
struct gameoptionrow {
    gameoption index;
    const char* item;
    const char* label;
    int16_t defaultvalue, low, high;
};
inline constexpr gameoptionrow gameoptiontable[gameoptioncount] = {
    // pixels a frame that the view moves right
    {optionscrollspeed, "Scroll Speed", "Scroll Speed:", 1, 1, 16},
    // enemy shots in flight at once
    {optionenemyshots, "Enemy Shots", "Enemy Shots:", 50, 1, 100},
    // frames an enemy waits between its shots
    {optionshotrate, "Shot Rate", "Shot Rate:", 2, 0, 100},
    // energy a hit costs the ship
    {optiondeathrate, "Death Rate", "Death Rate:", 5, 0, 10},
};
// The options' present values, by gameoption.
extern int16_t gameoptions[gameoptioncount];
// -1 no sound, 0 PC speaker, 1 Sound Blaster.
extern int16_t soundoutput;
extern int16_t voicedriverloaded;
extern int16_t musicactive;

// The codes of soundeffect(), as the trace writes them.
enum soundcode {
    soundbreak = 1,    // a shot breaks a tile: a wall cracks or an enemy is hit
    soundbomb = 2,     // the bomb explodes
    soundshot = 3,     // the ship fires a shot or drops the bomb
    soundlaser = 4,    // an enemy fires
    soundplay = 5,     // a play starts (the voice driver loads at the first)
    soundshutdown = 6, // the program ends: the voice driver closes
    soundframe = 7,    // a frame of play: the song starts again if it ended
    soundshiphit = 8,  // an enemy shot hits the ship
};
// The single entry point of every sound of the game.
void soundeffect(int code);

// One play of the level.
void playgame();
// The editor's labels, gameoptiontable's `label`s.
extern const char* optionlabels[gameoptioncount];
// Edits one option in the strip at the bottom of the screen.
void editoption(int index, int defaultvalue, int high, int low);

// The menu bar's five menus, and what menuchoice() answers for their items.
enum zukmenu { quitmenu, playmenu, optionsmenu, soundmenu, infomenu };
enum zukchoice {
    choosequit = menucode(quitmenu, 0),
    chooseplay = menucode(playmenu, 0),
    chooseoption = menucode(optionsmenu, 0), // + the option's gameoption
    choosesound = menucode(soundmenu, 0),
    chooseabout = menucode(infomenu, 0),
};
// The menu bar's titles and the items of its five lists, the SOUND item
// naming the sound output of the start.
void setupmenus();

// The main routine: start-up, title, introduction, menu loop, shutdown.
int zukmain();
