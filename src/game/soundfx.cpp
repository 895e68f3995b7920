// Every sound of the game goes through soundeffect().
#include "game/game.h"
#include "platform/audio.h"

void soundeffect(int code)
{
    // PC speaker: the five game events each have their tone; every other
    // code turns the speaker off. With no sound chosen nothing sounds.
    if (soundoutput == 0) {
        switch (code) {
        case 1: sound(100); break;
        case 2: sound(150); break;
        case 3: sound(300); break;
        case 4: sound(700); break;
        case 8: sound(300); break;
        default: nosound(); break;
        }
    }
}
