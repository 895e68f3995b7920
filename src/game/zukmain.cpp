// The main routine: start-up, the title reveal, the introduction, the menu
// loop and shutdown.
#include <cstring>

#include "anim/fli.h"
#include "game/game.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "resource/resource.h"
#include "scroll/scroll.h"
#include "sound/voice.h"
#include "text/menu.h"
#include "zuksettings.h"

using namespace zuk;

namespace {

// Any output other than -1 and 1 reads as the PC speaker, so 0 needs no case of its own.
const char* soundlabel(int output)
{
    switch (output) {
    case -1:
        return "No Sound";
    case 1:
        return "Sound Blaster";
    default:
        return "PC Speaker";
    }
}

// Presenting after every few lines lets the reveal sweep for about a
// second instead of appearing at once; 1,040 lines in 15-line steps.
constexpr int revealstep = 15;

// The lines run from the screen's centre (160,100) to each pixel of the border in turn, clockwise
// from the top left corner, so the picture opens like the hand of a clock.
void revealtitle()
{
    int drawn = 0;
    auto sweep = [&](int x, int y) {
        copyline(160, 100, x, y, titlepicture);
        if (++drawn % revealstep == 0) waitretrace();
    };
    for (int x = 0; x <= 319; ++x)
        sweep(x, 0);
    for (int y = 0; y <= 199; ++y)
        sweep(319, y);
    for (int x = 0; x <= 319; ++x)
        sweep(319 - x, 199);
    for (int y = 0; y <= 199; ++y)
        sweep(0, 199 - y);
    // 1,040 lines make 69 full steps of 15, which is 1,035; this last wait presents the five left
    // over.
    waitretrace();
}

// Loops the introduction in the play-window area of the title picture
// until Esc, Space or Enter has been read.
void introduction()
{
    // The player's frame buffer is this full-screen block, owned here: it has to outlive the last
    // playfli() call, and the pointer is cleared once the block is freed.
    block capture = newblock(0, 0, 319, 199);
    fliframebuffer = capture;
    setclip(26, 23, 295, 132);
    startfli("quorva.fli");
    flidelay = 0;
    while (flilastkey != 27 && flilastkey != 32 && flilastkey != 13) {
        playfli("quorva.fli");
        // Keys are read between the chunks of a frame: an animation without
        // frames could never be ended, so the intro ends with it instead.
        if (fliframe == 0) break;
    }
    freeblock(capture);
    fliframebuffer = nullptr;
    setclip(0, 0, 319, 199);
}

void showmousepointer()
{
    if (mousepresent == 1) showmouse();
}

void hidemousepointer()
{
    if (mousepresent == 1) hidemouse();
}

void startplay()
{
    hidemousepointer();
    // Comes before playgame() so that, with the Sound Blaster chosen, the voice driver is loaded
    // by the time the first shot sounds; once loaded, the same code just stops the voice still
    // playing.
    soundeffect(soundplay);
    removemenubar();
    playgame();
    sizemenus();
    drawmenubar();
    // Keys held as the play ended must not count as held in the next one.
    std::memset(keystate, 0, sizeof keystate);
    showmousepointer();
}

// Steps through 0, 1, -1 and back to 0: from 1 the sum is 2, which wraps to -1. No driver is
// loaded here; that waits for the next play.
void cyclesound()
{
    soundoutput = static_cast<int16_t>(soundoutput + 1);
    if (soundoutput > 1) soundoutput = -1;
    menulists[soundmenu].items[0] = soundlabel(soundoutput);
    // The new label can differ in length from the old one, so the menus are measured again.
    sizemenus();
}

// Without the picture it still waits for a key, over the title picture. The title picture is put
// back before the bar, which would otherwise be painted over.
void showabout()
{
    removemenubar();
    block picture = loadpak("about.pak");
    hidemousepointer();
    if (picture) putblock(0, 0, picture, 0);
    getch();
    if (picture) freeblock(picture);
    putblock(0, 0, titlepicture, 0);
    drawmenubar();
    showmousepointer();
}

} // namespace

void setupmenus()
{
    static const char* const titles[5] = {" QUIT  ", " PLAY ", " OPTIONS ", " SOUND ", " INFO "};
    for (int i = 0; i < menucount; ++i)
        menutitles[i] = i < 5 ? titles[i] : nullptr;
    menulists[quitmenu].items[0] = " QUIT ";
    menulists[playmenu].items[0] = "Start the game";
    // An item's place in the list is its gameoption, because zukmain() turns the choice back into
    // a table row by subtracting chooseoption.
    for (const gameoptionrow& row : gameoptiontable)
        menulists[optionsmenu].items[row.index] = row.item;
    // Matches soundoutput's starting value of 0; cyclesound() keeps the two in step afterwards.
    menulists[soundmenu].items[0] = soundlabel(0);
    menulists[infomenu].items[0] = "About ZUK";
}

int zukmain()
{
    vgamode();
    setlibrary("star.zuk");
    setpassword(ZUK_LIBRARY_PASSWORD);
    gamefont = loadfont("little.fnt");

    readpalette(0, 255, gamepalette);
    setrgb(1, 63, 63, 63, gamepalette);
    setrgb(253, 50, 50, 50, gamepalette);
    setrgb(254, 40, 40, 40, gamepalette);
    setrgb(255, 30, 30, 30, gamepalette);
    writepalette(0, 255, gamepalette);

    // Entries 1, 254 and 255 are the white and two greys just written to the palette.
    menusettings.barcolor = 254;
    menusettings.titlecolor = 1;
    menusettings.linecolor = 255;
    menusettings.highlightcolor = 144;
    menusettings.menufont = gamefont;

    loadsprites(gamepalette, "scene.spr", tileset);
    loadsprites(gamepalette, "krizel.spr", objectsprites);

    static const char* const voicenames[4] = {"expl1.voc", "expl2.voc", "shoot1.voc", "laser1.voc"};
    for (int i = 0; i < 4; ++i)
        voicebuffers[i] = lib2buf(voicenames[i]);
    musicdata = lib2buf("wicked.cmf");

    // Slot 24 is the number setupplay() gives the information record.
    objectsprites[24] = loadblock("info.blk");
    titlepicture = loadblock("quorvane.blk");

    setclip(0, 0, 319, 199);
    revealtitle();
    introduction();

    setupmenus();
    sizemenus();
    drawmenubar();
    showmousepointer();

    int code;
    do {
        code = menuchoice();
        // Shot Rate, for example, answers chooseoption + 2 and so picks row 2. Option codes then
        // fall through to the switch's default.
        if (code >= chooseoption && code < chooseoption + gameoptioncount) {
            const gameoptionrow& row = gameoptiontable[code - chooseoption];
            editoption(row.index, row.defaultvalue, row.high, row.low);
        }
        switch (code) {
        case chooseplay:
            startplay();
            break;
        case choosesound:
            cyclesound();
            break;
        case chooseabout:
            showabout();
            break;
        default:
            break;
        }
    } while (code != choosequit);

    removemenubar();
    if (gamefont) {
        farfree(gamefont);
        gamefont = nullptr;
    }
    setvideomode(3);
    freeblock(titlepicture);
    titlepicture = nullptr;
    freesprites(tileset);
    freesprites(objectsprites);
    // Stops the voice and closes the driver before the buffers it plays from are freed below.
    soundeffect(soundshutdown);
    // Taken by reference, so that the table's own entries become null.
    for (uint8_t*& buffer : voicebuffers) {
        freevoice(buffer);
        buffer = nullptr;
    }
    return 0;
}
