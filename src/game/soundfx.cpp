// Every sound of the game goes through soundeffect().
#include "game/game.h"
#include "game/trace.h"
#include "platform/audio.h"
#include "platform/machine.h"
#include "sound/fmdriver.h"
#include "sound/voice.h"

using namespace zuk;

void soundeffect(int code)
{
    tracesound(code);

    // Sound Blaster: a new effect cuts off the one playing.
    if (soundoutput == 1 && voicedriverloaded == 1) {
        switch (code) {
        case soundbreak:
            stopvoice();
            playvoice(voicebuffers[0]);
            break;
        case soundbomb:
            stopvoice();
            playvoice(voicebuffers[1]);
            break;
        case soundshot:
            stopvoice();
            playvoice(voicebuffers[2]);
            break;
        case soundlaser:
            stopvoice();
            playvoice(voicebuffers[3]);
            break;
        case soundshiphit:
            stopvoice();
            playvoice(voicebuffers[0]);
            break;
        case soundplay:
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
        case soundbreak:
            sound(100);
            break;
        case soundbomb:
            sound(150);
            break;
        case soundshot:
            sound(300);
            break;
        case soundlaser:
            sound(700);
            break;
        case soundshiphit:
            sound(300);
            break;
        default:
            nosound();
            break;
        }
    }

    // The voice driver is loaded at the first play with the Sound Blaster
    // chosen. Its messages are printed over the graphics screen.
    if (code == soundplay && soundoutput == 1 && voicedriverloaded == 0) {
        if (loadvoicedriver() != 0) fatalgraphics("\nError loading driver.\n");
        if (initvoicedriver() != 0) {
            closevoicedriver();
            fatalgraphics("\nError initializing driver.\n");
        }
        voicedriverloaded = 1;
    }

    // At shutdown the driver is closed whatever the output is by then.
    if (code == soundshutdown && voicedriverloaded == 1) {
        stopvoice();
        closevoicedriver();
    }

    // The song loops for as long as the play lasts.
    if (code == soundframe && musicactive == 1) {
        if (musicstatus() == 0) startmusic(musicdata);
    }
}
