// Every sound of the game goes through soundeffect().
#include "game/game.h"
#include "game/trace.h"
#include "platform/audio.h"
#include "platform/machine.h"
#include "sound/fmdriver.h"
#include "sound/voice.h"

void soundeffect(int code)
{
    tracesound(code);

    // Sound Blaster: a new effect cuts off the one playing.
    if (soundoutput == 1 && voicedriverloaded == 1) {
        switch (code) {
        case 1:
            stopvoice();
            playvoice(voicebuffers[0]);
            break;
        case 2:
            stopvoice();
            playvoice(voicebuffers[1]);
            break;
        case 3:
            stopvoice();
            playvoice(voicebuffers[2]);
            break;
        case 4:
            stopvoice();
            playvoice(voicebuffers[3]);
            break;
        case 8:
            stopvoice();
            playvoice(voicebuffers[0]);
            break;
        case 5:
            stopvoice();
            break;
        default:
            break;
        }
    }

    // PC speaker: the five game events each have their tone; every other
    // code turns the speaker off. With no sound chosen nothing sounds.
    if (soundoutput == 0) {
        switch (code) {
        case 1:
            sound(100);
            break;
        case 2:
            sound(150);
            break;
        case 3:
            sound(300);
            break;
        case 4:
            sound(700);
            break;
        case 8:
            sound(300);
            break;
        default:
            nosound();
            break;
        }
    }

    // The voice driver is loaded at the first play with the Sound Blaster
    // chosen. Its messages are printed over the graphics screen.
    if (code == 5 && soundoutput == 1 && voicedriverloaded == 0) {
        if (loadvoicedriver() != 0) fatalgraphics("\nError loading driver.\n");
        if (initvoicedriver() != 0) {
            closevoicedriver();
            fatalgraphics("\nError initializing driver.\n");
        }
        voicedriverloaded = 1;
    }

    // At shutdown the driver is closed whatever the output is by then.
    if (code == 6 && voicedriverloaded == 1) {
        stopvoice();
        closevoicedriver();
    }

    // The song loops for as long as the play lasts.
    if (code == 7 && musicactive == 1) {
        if (musicstatus() == 0) startmusic(musicdata);
    }
}
