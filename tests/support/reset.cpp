// The snapshot and the reset of each module's state (see reset.h).
#include "support/reset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "game/game.h"
#include "game/play.h"
#include "game/trace.h"
#include "gfx/gfx.h"
#include "gfx/rowcopy.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/inside/backend.h"
#include "platform/machine.h"
#include "resource/resource.h"
#include "text/font.h"
#include "text/menu.h"

using namespace zuk;

namespace {

// The machine: the BIOS data area (keyboard buffer, shift state), the
// keyboard vector, the far budget, the random numbers, queued input.
struct machinestate {
    std::array<uint8_t, 256> bios;
    interrupthandler keyboard;
    void save()
    {
        std::copy(std::begin(biosdataarea), std::end(biosdataarea), bios.begin());
        keyboard = getvect(keyboardvector);
    }
    void restore() const
    {
        dropevents();
        std::copy(bios.begin(), bios.end(), std::begin(biosdataarea));
        // With the buffer empty again, what is left is the DOS read's second
        // half of an extended key.
        for (int i = 0; i < 2 && keywaiting(); i++)
            getch();
        forgetpausekeys();
        setvect(keyboardvector, keyboard);
        setfarbudget(defaultfarbudget);
        pcsrand(1);
    }
};

// Drawing: the page drawn on, the clip rectangle, the colour, and the
// version of the row copies (a test may run each; the next one gets the
// widest again). Once a test has entered the graphics mode, the next one
// finds the drawing state as the mode leaves it (the screen and the
// palette are the tests' own).
struct gfxstate {
    uint8_t* drawpage;
    int16_t clip[4];
    uint8_t colour;
    void save()
    {
        drawpage = page;
        clip[0] = clipleft, clip[1] = cliptop, clip[2] = clipright, clip[3] = clipbottom;
        colour = currentcolor;
    }
    void restore() const
    {
        rowcopy::useversion(rowcopy::versioncount() - 1);
        currentcolor = colour;
        if (videomode() == 0x13) {
            resetpage();
            setclip(0, 0, vgawidth - 1, vgaheight - 1);
            return;
        }
        page = drawpage;
        clipleft = clip[0], cliptop = clip[1], clipright = clip[2], clipbottom = clip[3];
    }
};

// Text: colours, paint mode and pen; in the graphics mode as vgamode()
// leaves them (text/font.h: opaque colour 1 on 0).
struct textstate {
    int16_t color, back, paint, penx;
    void save() { color = textcolor, back = textback, paint = textpaint, penx = textpenx; }
    void restore() const
    {
        textpenx = penx;
        if (videomode() == 0x13) {
            textpaint = 2, textcolor = 1, textback = 0;
            return;
        }
        textcolor = color, textback = back, textpaint = paint;
    }
};

// The menus: titles, lists, settings, the open list and the menu key. The
// saved backgrounds belong to whoever drew the bar, and are left alone.
struct menustate {
    std::array<const char*, menucount> titles;
    std::array<menulist, menucount> lists;
    menusettingsrecord settings;
    int16_t open;
    uint8_t key;
    void save()
    {
        std::copy(std::begin(menutitles), std::end(menutitles), titles.begin());
        std::copy(std::begin(menulists), std::end(menulists), lists.begin());
        settings = menusettings;
        open = openlist;
        key = menukey;
    }
    void restore() const
    {
        std::copy(titles.begin(), titles.end(), std::begin(menutitles));
        std::copy(lists.begin(), lists.end(), std::begin(menulists));
        menusettings = settings;
        openlist = open;
        menukey = key;
    }
};

// Input: the keyboard handler off, the watched keys and their state, the
// mouse as the menus last read it.
struct inputstate {
    std::array<uint16_t, keycount> scans;
    int16_t mouse[4];
    void save()
    {
        std::copy(std::begin(keyscan), std::end(keyscan), scans.begin());
        mouse[0] = mousex, mouse[1] = mousey, mouse[2] = mousebuttons, mouse[3] = mousepresent;
    }
    void restore() const
    {
        removekeyboard();
        std::copy(scans.begin(), scans.end(), std::begin(keyscan));
        std::fill(std::begin(keystate), std::end(keystate), 0);
        mousex = mouse[0], mousey = mouse[1], mousebuttons = mouse[2], mousepresent = mouse[3];
    }
};

// Resources: no library named, no password.
struct resourcestate {
    void save() {}
    void restore() const
    {
        setlibrary(nullptr);
        setpassword("");
    }
};

// The game: its options at their start values, the sound output and the
// music flag, the trace back on the --trace option.
struct gamestate {
    int16_t sound, music;
    void save() { sound = soundoutput, music = musicactive; }
    void restore() const
    {
        for (const gameoptionrow& row : gameoptiontable)
            gameoptions[row.index] = row.defaultvalue;
        soundoutput = sound;
        musicactive = music;
        settracepath(nullptr);
    }
};

machinestate machine;
gfxstate gfx;
textstate text;
menustate menus;
inputstate input;
resourcestate resources;
gamestate game;
bool saved = false;

} // namespace

void savemodulestate()
{
    machine.save();
    gfx.save();
    text.save();
    menus.save();
    input.save();
    resources.save();
    game.save();
    saved = true;
}

void resetmodules()
{
    if (!saved) return;
    // The users first, the machine they stand on last.
    game.restore();
    resources.restore();
    input.restore();
    menus.restore();
    text.restore();
    gfx.restore();
    machine.restore();
}
