// One play of the level: the set-up, the frame loop, the view and the
// ship, the energy bar, and the end of the play.
#include <algorithm>

#include "game/game.h"
#include "game/play.h"
#include "game/trace.h"
#include "gfx/gfx.h"
#include "input/keyboard.h"
#include "platform/audio.h"
#include "platform/machine.h"
#include "scroll/map.h"
#include "scroll/scroll.h"
#include "sound/fmdriver.h"

using namespace zuk;

int16_t energy = 0;
int16_t basestep = 0;
int16_t shipspeed = 4;
uint8_t* playmap = nullptr;
int32_t playframecount = 0;

namespace {

constexpr const char* levelname = "krizel.map";
constexpr int fullenergy = 110;
// The energy bar: columns 307..314, rows 22 (full) to 132 (empty).
constexpr int barleft = 307, barright = 314, bartop = 22, barbottom = 132;
// Where the window stands on the screen, inside the title picture's frame.
constexpr int windowx = 26, windowy = 22;

} // namespace

// One of the bar's two fills, kept inside the bar's slot (rows 22..132):
// at an energy outside 0..110 the rows the fill names run past the slot,
// into the title picture's frame around it.
void slotbar(int y1, int y2)
{
    int top = std::max(std::min(y1, y2), bartop);
    int bottom = std::min(std::max(y1, y2), barbottom);
    if (top <= bottom) bar(barleft, top, barright, bottom);
}

void drawenergy()
{
    setclip(0, 0, 319, 199);
    resetpage();
    // The black above and the colour up to the bottom row, both clipped to
    // the slot: below zero (a play's last frame) that leaves the bottom
    // row in colour 127 and the rest black, as at an energy of 0.
    setcolor(0);
    slotbar(bartop, barbottom - 1 - energy);
    setcolor(127);
    slotbar(barbottom - energy, barbottom);
}

void setupplay()
{
    energy = fullenergy;
    playmap = loadmap(levelname);
    // Only without a library can the map be missing; the engine has nothing
    // to show then.
    if (playmap == nullptr) fatal("\nError: Could not load the map %s.\n", levelname);

    if (soundoutput == 1) {
        if (musicactive == 0) {
            initfmdriver();
            musicactive = 1;
        }
        startmusic(musicdata);
    }

    for (enemyentry& enemy : enemytable)
        enemy = {0, 0, 0, 0};
    for (int r = 0; r <= playobjects; r++)
        objecttable[r].on = 0;

    activeenemyshots = 0;
    enemyshotlimit = std::clamp<int16_t>(gameoptions[optionenemyshots], 0, maxenemyshots);
    for (int j = 0; j < enemyshotlimit; j++) {
        enemyshottable[j].active = 0;
        enemyshottable[j].dx = 0;
        enemyshottable[j].dy = 0;
    }

    initscroll(17, 7);

    resetpage();
    if (titlepicture != nullptr) putblock(0, 0, titlepicture, 0);
    setcolor(127);
    bar(barleft, barbottom - energy, barright, barbottom);

    scrollwindow(0, 0, playmap);
    findenemies();
    installkeyboard();
    lastobject = playobjects;

    objecttable[shiprecord] = {1, 16, 16, 4};
    objecttable[inforecord] = {1, 2940, 60, 24};
    for (playershot& shot : playershottable)
        shot.state = 0;

    basestep = gameoptions[optionscrollspeed];
    shipspeed = 4;
    playframecount = 0;
}

void moveview()
{
    objectrecord& ship = objecttable[shiprecord];
    scrolldx = basestep;
    if (ship.x - viewx > 180) scrolldx += 2;
    if (ship.x - viewx < 40) scrolldx -= 1;
    scrolldy = 0;
    // The ship is carried along with the view.
    ship.x += basestep;
    const int middle = winbottom / 2;
    if (ship.y - viewy < middle - 10)
        scrolldy = -shipspeed;
    else if (ship.y - viewy > middle + 10)
        scrolldy = shipspeed;
}

void steership()
{
    // The probes are the ship's top-left pixel and the pixels 15 to the
    // right and 5 below; each push-back moves one pixel and probes again.
    objectrecord& ship = objecttable[shiprecord];
    int x = ship.x;
    int y = ship.y;
    if (keystate[keyleft] == 1) {
        x -= shipspeed;
        while (solidat(x, y) || solidat(x, y + 5))
            x++;
    } else if (keystate[keyright] == 1) {
        x += shipspeed;
    }
    // Every frame: a wall ahead stops the drift.
    while (solidat(x + 15, y) || solidat(x + 15, y + 5))
        x--;
    if (keystate[keyup] == 1) {
        y -= shipspeed;
        while (solidat(x, y) || solidat(x + 15, y))
            y++;
    } else if (keystate[keydown] == 1) {
        y += shipspeed;
        while (solidat(x, y + 5) || solidat(x + 15, y + 5))
            y--;
    }
    ship.x = x;
    ship.y = y;
}

void keepshipinwindow()
{
    // The view of this frame, before it moves; the map plays no part, so a
    // wall can hold the ship overlapping it at the window's left edge.
    objectrecord& ship = objecttable[shiprecord];
    if (ship.x < viewx) ship.x = viewx;
    if (ship.y < viewy) ship.y = viewy;
    if (ship.x > viewx + winright - 16) ship.x = viewx + winright - 16;
    if (ship.y > viewy + winbottom - 16) ship.y = viewy + winbottom - 16;
}

bool playframe()
{
    playframecount++;
    soundeffect(soundframe);
    enemiesfire();
    moveenemyshots();
    moveview();
    steership();
    keepshipinwindow();
    advanceexplosion();
    moveplayershots();
    updatescroll(playmap);
    drawobjects();
    showwindow(windowx, windowy);
    traceframe();
    // The frame is shown for one display tick; a tone started in it lasts
    // until then.
    waitretrace();
    nosound();
    return keystate[keyesc] == 1;
}

void endplay()
{
    removekeyboard();
    if (soundoutput == 1) {
        resetfmdriver();
        closefmdriver();
        musicactive = 0;
    }
    endscroll();
    freemap(playmap);
    playmap = nullptr;
    traceflush();
}

void playgame()
{
    setupplay();
    while (!playframe()) {
    }
    endplay();
}
