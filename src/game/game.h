// The game's program-wide state and the entry points of its parts.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"
#include "text/font.h"

extern font gamefont;
extern uint8_t gamepalette[768];
extern block titlepicture;
extern uint8_t* musicdata;
// "expl1.voc", "expl2.voc", "shoot1.voc", "laser1.voc".
extern uint8_t* voicebuffers[4];

// Scroll Speed, Enemy Shots, Shot Rate, Death Rate.
extern int16_t gameoptions[4];
// -1 no sound, 0 PC speaker, 1 Sound Blaster.
extern int16_t soundoutput;
extern int16_t voicedriverloaded;
extern int16_t musicactive;

// The single entry point of every sound of the game.
void soundeffect(int code);

// One play of the level.
void playgame();
// "Scroll Speed:", "Enemy Shots:", "Shot Rate:", "Death Rate:".
extern const char* optionlabels[4];
// Edits one option in the strip at the bottom of the screen.
void editoption(int index, int defaultvalue, int high, int low);

// The menu bar's titles and the items of its five lists, the SOUND item
// naming the sound output of the start.
void setupmenus();

// The main routine: start-up, title, introduction, menu loop, shutdown.
int zukmain();
