// Combat: the enemies (tiles of the map that fire), their shots, the
// ship's shots and its bomb, and the tiles they break.
#include <algorithm>
#include <iterator>

#include "game/game.h"
#include "game/play.h"
#include "input/keyboard.h"
#include "platform/audio.h"
#include "platform/machine.h"
#include "resource/resource.h"
#include "scroll/map.h"
#include "scroll/scroll.h"

using namespace zuk;

enemyentry enemytable[maxenemies];
int16_t enemycount = 0;
enemyshot enemyshottable[maxenemyshots];
int16_t activeenemyshots = 0;
int16_t enemyshotlimit = 0;
playershot playershottable[playershots];

namespace {

bool isenemytile(int tile)
{
    return tile == 2 || tile == 23 || tile == 25 || tile == 27 || tile == 29;
}

int spritewidth(int sprite)
{
    return sprite >= 0 && sprite < spritesetsize ? spritewidths[sprite] : 0;
}

int spriteheight(int sprite)
{
    return sprite >= 0 && sprite < spritesetsize ? spriteheights[sprite] : 0;
}

void endenemyshot(int j)
{
    enemyshottable[j].active = 0;
    objecttable[firstenemyshotrecord + j].on = 0;
    activeenemyshots--;
}

void fireenemy(enemyentry& enemy, int j)
{
    enemyshot& shot = enemyshottable[j];
    objectrecord& record = objecttable[firstenemyshotrecord + j];
    shot.life = 100;
    activeenemyshots++;
    shot.active = 1;
    record.on = 1;
    enemy.cooldown = gameoptions[optionshotrate];

    switch (enemy.tile) {
    case 2:
        record.sprite = 12;
        record.x = enemy.x + 8;
        record.y = enemy.y + 2;
        // Random directions; a shot that would stand still is withdrawn at
        // once, and the enemy still waits out its cooldown.
        shot.dx = pcrand() % 8 - 4;
        shot.dy = pcrand() % 8 - 4;
        if (shot.dx == 0 && shot.dy == 0) endenemyshot(j);
        break;
    case 23:
        record.sprite = 13;
        record.x = enemy.x + 8;
        record.y = enemy.y + 2;
        shot.dx = -6;
        shot.dy = -6;
        break;
    case 25:
        record.sprite = 14;
        record.x = enemy.x + 6;
        record.y = enemy.y + 2;
        shot.dx = -6;
        shot.dy = 6;
        break;
    case 27:
    case 29:
        record.sprite = 22;
        record.x = enemy.x + 6;
        record.y = enemy.y + 2;
        shot.dx = 0;
        shot.dy = enemy.tile == 27 ? 8 : -8;
        soundeffect(soundlaser);
        break;
    default:
        break;
    }
}

// The bomb has struck: the explosion's first picture where it struck. The
// move that follows in the same turn adds the speed back.
void explodebomb()
{
    objectrecord& record = objecttable[bombrecord];
    bombstate = 6;
    record.on = 1;
    record.sprite = 6;
    record.y -= playershottable[0].speed;
    soundeffect(soundbomb);
}

void launchbomb()
{
    const objectrecord& ship = objecttable[shiprecord];
    objectrecord& record = objecttable[bombrecord];
    bombstate = 1;
    record.x = ship.x + 10;
    record.y = ship.y + 3;
    record.sprite = 11;
    record.on = 1;
    playershottable[0].speed = 2;
    soundeffect(soundshot);
}

void launchshot(int i)
{
    const objectrecord& ship = objecttable[shiprecord];
    objectrecord& record = objecttable[firstshotrecord + i];
    soundeffect(soundshot);
    playershottable[i].state = 1;
    record.x = ship.x + 10;
    record.y = ship.y + 3;
    record.sprite = 3;
    record.on = 1;
    playershottable[i].speed = 2;
}

// One turn of a flying shot (i 1..10) or the falling bomb (i 0): its probe
// point breaks or stops, then it moves on.
void flyshot(int i)
{
    playershot& shot = playershottable[i];
    objectrecord& record = objecttable[firstshotrecord + i];
    const int px = record.x + 5;
    const int py = record.y + 1;
    const int tile = probetile(px, py);
    const int broken = brokentile(tile);
    if (broken >= 0) {
        if (isenemytile(tile)) killenemyat(px, py);
        settile(px, py, broken, playmap);
        shot.state = 0;
        record.on = 0;
        if (i == 0)
            explodebomb();
        else
            soundeffect(soundbreak);
    } else if (tile == 1 || tile == 9) {
        shot.state = 0;
        record.on = 0;
        if (i == 0) explodebomb();
    }

    if (i == 0) {
        record.y += shot.speed;
        if (record.y > viewy + 160) {
            shot.state = 0;
            record.on = 0;
        }
    } else {
        record.x += shot.speed;
        if (record.x > viewx + 319) {
            shot.state = 0;
            record.on = 0;
        }
    }
    shot.speed = std::min(shot.speed + 1, 16);
}

} // namespace

int probetile(int x, int y)
{
    if (playmap == nullptr || x < 0 || y < 0 || x >= 16 * mapwidth || y >= 16 * mapheight) return 0;
    return tileat(x, y, playmap);
}

bool solidat(int x, int y)
{
    static constexpr int solidtiles[] = {1, 2, 4, 9, 11, 12, 13, 14, 18, 20, 23, 25, 27, 29};
    const int tile = probetile(x, y);
    return std::find(std::begin(solidtiles), std::end(solidtiles), tile) != std::end(solidtiles);
}

int brokentile(int tile)
{
    // Each breakable tile and what it becomes; a wall of 11 takes four hits.
    static constexpr int breaks[][2] = {{2, 3},   {4, 5},   {11, 12}, {12, 13}, {13, 14}, {14, 15},
                                        {16, 17}, {18, 19}, {23, 24}, {25, 26}, {27, 28}, {29, 30}};
    for (const auto& b : breaks)
        if (b[0] == tile) return b[1];
    return -1;
}

void findenemies()
{
    // The table holds 100 enemies; further enemy tiles of a larger map stay
    // as they are: they never fire, and breaking them destroys no entry.
    enemycount = 0;
    for (int c = 0; c < mapwidth; c++) {
        for (int r = 0; r < mapheight; r++) {
            const int t = probetile(16 * c, 16 * r);
            if (isenemytile(t) && enemycount < maxenemies) {
                enemytable[enemycount] = {int16_t(16 * c), int16_t(16 * r), int16_t(t), 0};
                enemycount++;
            }
        }
    }
}

void killenemyat(int x, int y)
{
    const int tx = x / 16 * 16;
    const int ty = y / 16 * 16;
    for (int i = 0; i < enemycount; i++) {
        if (enemytable[i].x == tx && enemytable[i].y == ty) {
            enemytable[i].tile = 0;
            return;
        }
    }
}

int objectsoverlap(int a, int b)
{
    if (a < 0 || a >= objectcount || b < 0 || b >= objectcount) return 0;
    const objectrecord& ra = objecttable[a];
    const objectrecord& rb = objecttable[b];
    if (ra.on != 1 || rb.on != 1) return 0;
    const bool acrossx =
        ra.x - spritewidth(rb.sprite) <= rb.x && rb.x <= ra.x + spritewidth(ra.sprite);
    const bool acrossy =
        ra.y - spriteheight(rb.sprite) <= rb.y && rb.y <= ra.y + spriteheight(ra.sprite);
    return acrossx && acrossy ? 1 : 0;
}

void enemiesfire()
{
    for (int i = 0; i < enemycount; i++) {
        enemyentry& enemy = enemytable[i];
        if (enemy.cooldown > 0) enemy.cooldown--;
        // Only the horizontal position counts: enemies above or below the
        // window fire as well.
        if (viewx < enemy.x && enemy.x < viewx + winright && activeenemyshots < enemyshotlimit &&
            enemy.tile != 0) {
            // Every free slot takes a shot while the enemy is ready; a shot
            // sets its cooldown, and once that is above 0 no later slot can
            // fire, so the search ends there.
            for (int j = 0; j < enemyshotlimit && enemy.cooldown <= 0; j++) {
                if (enemyshottable[j].active == 0) fireenemy(enemy, j);
            }
        }
    }
}

void moveenemyshots()
{
    for (int j = 0; j < enemyshotlimit; j++) {
        enemyshot& shot = enemyshottable[j];
        if (shot.active == 0) continue;
        objectrecord& record = objecttable[firstenemyshotrecord + j];
        // A shot whose life runs out still moves this frame but can no
        // longer hit: its record is off.
        shot.life--;
        if (shot.life <= 0) endenemyshot(j);
        record.x += shot.dx;
        record.y += shot.dy;
        const int hit = objectsoverlap(shiprecord, firstenemyshotrecord + j);
        if (hit == 1) {
            soundeffect(soundshiphit);
            energy -= gameoptions[optiondeathrate];
            if (energy < 0) keystate[keyesc] = 1;
            drawenergy();
            nosound();
        }
        if (hit == 1 || record.y > mapheight * 16 || record.y < 0 || record.x < viewx ||
            record.x > viewx + winright) {
            if (shot.active != 0) endenemyshot(j);
        }
    }
}

void advanceexplosion()
{
    if (bombstate > 2) {
        bombstate++;
        if (bombstate > 10) {
            bombstate = 0;
            objecttable[bombrecord].on = 0;
        }
        objecttable[bombrecord].sprite = bombstate;
    }
}

void moveplayershots()
{
    bool fired = false;
    for (int i = 0; i < playershots; i++) {
        if (keystate[keyalt] == 1 && bombstate == 0) {
            launchbomb();
        } else if (i != 0 && playershottable[i].state == 0 && keystate[keyctrl] == 1 && !fired) {
            launchshot(i);
            fired = true;
        }
        if (playershottable[i].state == 1) flyshot(i);
    }
}
