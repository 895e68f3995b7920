// The game's program-wide state, created at start-up and kept until shutdown.
#include "game/game.h"

font gamefont = nullptr;
uint8_t gamepalette[768];
block titlepicture = nullptr;
uint8_t* musicdata = nullptr;
uint8_t* voicebuffers[4] = {};

int16_t gameoptions[gameoptioncount] = {
    gameoptiontable[optionscrollspeed].defaultvalue, gameoptiontable[optionenemyshots].defaultvalue,
    gameoptiontable[optionshotrate].defaultvalue, gameoptiontable[optiondeathrate].defaultvalue};
int16_t soundoutput = 0;
int16_t voicedriverloaded = 0;
int16_t musicactive = 0;
