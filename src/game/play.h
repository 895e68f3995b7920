// The play of the level: its state, the set-up, the frame and its steps,
// the end, and the combat (enemies, their shots, the ship's shots, the
// bomb and the tiles they break).
//
// playgame() is setupplay(), then playframe() until it answers true, then
// endplay(). The steps are public so that each can be driven on its own.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- play state

// The ship's energy: 110 at the start; the play ends when it falls below 0.
extern int16_t energy;
// The Scroll Speed option as read at set-up: pixels a frame the view moves
// right and the ship is carried with it.
extern int16_t basestep;
// Pixels a frame for a steering key, and the view's vertical step.
extern int16_t shipspeed;
// The map of this play (from "krizel.map"), owned by the play.
extern uint8_t* playmap;
// Frames run in this play so far (the first frame is 1).
extern int32_t playframecount;

// Object records of the play.
inline constexpr int shiprecord = 0;
inline constexpr int bombrecord = 26;
inline constexpr int firstshotrecord = 26;      // shot i (1..10) is record 26 + i
inline constexpr int firstenemyshotrecord = 37; // enemy shot j is record 37 + j
inline constexpr int inforecord = 145;
inline constexpr int playobjects = 150; // records 0..150 take part

// The watched keys of keystate (the keyboard handler's table).
enum playkey {
    keyup = 0,
    keydown = 1,
    keyleft = 2,
    keyright = 3,
    keyesc = 4,
    keyctrl = 5,
    keyalt = 6
};

// ---------------------------------------------------------------- combat state

struct enemyentry {
    int16_t x, y;     // world position of the enemy's tile (multiples of 16)
    int16_t tile;     // 2, 23, 25, 27 or 29; 0 once destroyed
    int16_t cooldown; // frames until it may fire again
};
inline constexpr int maxenemies = 100;
extern enemyentry enemytable[maxenemies];
extern int16_t enemycount;

struct enemyshot {
    int16_t active; // 1 while the shot flies
    int16_t dx, dy; // pixels a frame
    int16_t life;   // frames left; 100 when fired
};
inline constexpr int maxenemyshots = 100;
extern enemyshot enemyshottable[maxenemyshots];
extern int16_t activeenemyshots;
// The Enemy Shots option read at set-up: entries 0..enemyshotlimit-1 take part.
extern int16_t enemyshotlimit;

struct playershot {
    int16_t state; // shots: 0 idle, 1 flying; the bomb: 0 idle, 1 falling, 6..10 exploding
    int16_t speed; // pixels a frame: 2 when fired, 1 more each frame, at most 16
};
inline constexpr int playershots = 11; // entry 0 is the bomb, 1..10 the shots
extern playershot playershottable[playershots];
inline int16_t& bombstate = playershottable[0].state;

// ---------------------------------------------------------------- the map

// The cell under a world point, or 0 (open space) for a point outside the
// map: probes that leave the world see nothing there and change nothing.
int probetile(int x, int y);
// The ship cannot enter the point's tile.
bool solidat(int x, int y);
// What a shot or the bomb turns the tile into, or -1 when it is not breakable.
int brokentile(int tile);

// ---------------------------------------------------------------- a play

void playgame();
// Set-up, in the order the play depends on (map, music, tables, window,
// title frame, energy bar, view, enemies, keyboard, objects).
void setupplay();
// One frame; true when the Esc entry of keystate was set (the play ends).
bool playframe();
// The end of the play: keyboard, music, scroll engine and map released.
void endplay();

// The frame's steps, in the order playframe() runs them.
void enemiesfire();
void moveenemyshots();
void moveview();
void steership();
void keepshipinwindow();
void advanceexplosion();
void moveplayershots();

// The energy bar to the right of the window, drawn on the screen.
void drawenergy();

// ---------------------------------------------------------------- combat

// Lists the enemy tiles of the map, by column, top to bottom in a column.
void findenemies();
// Destroys the enemy whose tile contains the point, if there is one.
void killenemyat(int x, int y);
// 1 if both records are on and their sprites' boxes touch or overlap.
int objectsoverlap(int a, int b);
