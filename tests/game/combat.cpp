// Enemies, their shots and the hits they score; the ship's shots, the bomb
// and the tiles they break.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game/game.h"
#include "game/play.h"
#include "game/trace.h"
#include "gfx/gfx.h"
#include "input/keyboard.h"
#include "platform/machine.h"
#include "playfixture.h"

using namespace zuk;

using combattest = playtest;

namespace {

int flyingshots()
{
    int n = 0;
    for (int i = 1; i <= 10; i++)
        n += playershottable[i].state == 1;
    return n;
}

int screenpixel(int x, int y)
{
    return vgamemory[y * 320 + x];
}

} // namespace

TEST_F(combattest, EnemiesAreListedByColumnUpToOneHundred)
{
    cell(2, 3) = 23;
    cell(2, 1) = 25;
    cell(1, 5) = 29;
    cell(4, 0) = 3; // a destroyed enemy's tile is no enemy
    start();
    ASSERT_EQ(enemycount, 3);
    EXPECT_EQ(enemytable[0].x, 16);
    EXPECT_EQ(enemytable[0].y, 80);
    EXPECT_EQ(enemytable[0].tile, 29);
    EXPECT_EQ(enemytable[1].tile, 25);
    EXPECT_EQ(enemytable[2].tile, 23);
    EXPECT_EQ(enemytable[2].y, 48);

    killenemyat(2 * 16 + 15, 3 * 16 + 7); // any point of the tile
    EXPECT_EQ(enemytable[2].tile, 0);
    killenemyat(200, 50); // no enemy there: nothing happens
    EXPECT_EQ(enemytable[0].tile, 29);
    EXPECT_EQ(enemytable[1].tile, 25);
    endplay();
    playing = false;

    // 105 enemy tiles: the table keeps the first 100 in its order.
    for (int c = 0; c < 15; c++)
        for (int r = 0; r < height; r++)
            cell(c, r) = 2;
    start();
    ASSERT_EQ(enemycount, 100);
    EXPECT_EQ(enemytable[99].x, 14 * 16);
    EXPECT_EQ(enemytable[99].y, 16);
}

TEST_F(combattest, ObjectsOverlapWhenTheirBoxesTouch)
{
    start();
    // The ship (16 x 8) at (100, 50) against a 4 x 4 enemy shot.
    ship() = {1, 100, 50, 4};
    struct box {
        int x, y, on, overlap;
    };
    const box cases[] = {
        {116, 58, 1, 1}, {117, 58, 1, 0}, {116, 59, 1, 0}, {96, 46, 1, 1},
        {95, 50, 1, 0},  {100, 45, 1, 0}, {108, 54, 1, 1}, {108, 54, 2, 0},
    };
    for (const box& c : cases) {
        objecttable[37] = {uint8_t(c.on), int16_t(c.x), int16_t(c.y), 12};
        EXPECT_EQ(objectsoverlap(0, 37), c.overlap) << c.x << "," << c.y << " on " << c.on;
    }
    objecttable[37] = {1, 108, 54, 12};
    ship().on = 0;
    EXPECT_EQ(objectsoverlap(0, 37), 0);
    EXPECT_EQ(objectsoverlap(0, 600), 0);
}

TEST_F(combattest, EnemiesFireOnlyFromStrictlyInsideTheWindowsWidth)
{
    // Tile-23 enemies at x 0 (= viewx), 16, 256 and 272 (past viewx + 271),
    // one of them below the window's rows.
    cell(0, 3) = 23;
    cell(1, 6) = 23;
    cell(16, 2) = 23;
    cell(17, 2) = 23;
    gameoptions[optionshotrate] = 7;
    start();
    enemiesfire();
    EXPECT_EQ(enemytable[0].cooldown, 0);
    EXPECT_EQ(enemytable[1].cooldown, 7);
    EXPECT_EQ(enemytable[2].cooldown, 7);
    EXPECT_EQ(enemytable[3].cooldown, 0);
    ASSERT_EQ(activeenemyshots, 2);
    // Entry 0 holds the shot of the enemy at (16, 96): sprite 13 from (x + 8, y + 2).
    EXPECT_EQ(objecttable[37].on, 1);
    EXPECT_EQ(objecttable[37].x, 24);
    EXPECT_EQ(objecttable[37].y, 98);
    EXPECT_EQ(objecttable[37].sprite, 13);
    EXPECT_EQ(enemyshottable[0].dx, -6);
    EXPECT_EQ(enemyshottable[0].dy, -6);
    EXPECT_EQ(enemyshottable[0].life, 100);
}

TEST_F(combattest, ShotRateZeroFillsEveryEntryInOneFrame)
{
    cell(5, 3) = 27;
    gameoptions[optionenemyshots] = 50;
    gameoptions[optionshotrate] = 0;
    start();
    enemiesfire();
    EXPECT_EQ(activeenemyshots, 50);
    EXPECT_EQ(objecttable[37 + 49].on, 1);
    EXPECT_EQ(objecttable[37 + 50].on, 0);
    EXPECT_EQ(enemyshottable[49].dy, 8);
}

TEST_F(combattest, EnemyShotExpiresAfterOneHundredFramesInsideTheWindow)
{
    newmap(60, 7);
    start();
    enemyshottable[0] = {1, 0, 0, 100};
    activeenemyshots = 1;
    objecttable[37] = {1, 200, 80, 12};
    for (int frame = 1; frame < 100; frame++)
        moveenemyshots();
    EXPECT_EQ(enemyshottable[0].active, 1);
    moveenemyshots();
    EXPECT_EQ(enemyshottable[0].active, 0);
    EXPECT_EQ(objecttable[37].on, 0);
    EXPECT_EQ(activeenemyshots, 0);
}

TEST_F(combattest, HitsCostDeathRateAndEndThePlayBelowZero)
{
    struct rate {
        int deathrate, endinghit;
    };
    for (const rate& r : {rate{5, 23}, rate{3, 37}, rate{0, 0}}) {
        SCOPED_TRACE(r.deathrate);
        gameoptions[optiondeathrate] = r.deathrate;
        start();
        // What is drawn just above and below the bar must survive the hits.
        resetpage();
        setclip(0, 0, 319, 199);
        setcolor(200);
        bar(307, 133, 314, 140);
        bar(307, 15, 314, 21);
        const int hits = r.endinghit ? r.endinghit : 60;
        for (int hit = 1; hit <= hits; hit++) {
            enemyshottable[0] = {1, 0, 0, 100};
            activeenemyshots = 1;
            objecttable[37] = {1, ship().x, ship().y, 12};
            moveenemyshots();
            ASSERT_EQ(enemyshottable[0].active, 0);
            ASSERT_EQ(activeenemyshots, 0);
            ASSERT_EQ(keystate[keyesc], hit == r.endinghit ? 1 : 0) << "hit " << hit;
            ASSERT_EQ(energy, 110 - hit * r.deathrate);
            if (hit == r.endinghit - 1) {
                // The bar's top row is 132 - energy.
                EXPECT_EQ(screenpixel(310, 132 - energy), 127);
                EXPECT_EQ(screenpixel(310, 131 - energy), 0);
                EXPECT_EQ(screenpixel(310, 22), 0);
            }
        }
        if (r.endinghit) {
            // Below zero the bar's two fills are kept inside its slot: black
            // down to row 131 and the bottom row in colour 127, as at an
            // energy of 0; nothing is drawn past its end.
            for (int y = 22; y <= 131; y++)
                ASSERT_EQ(screenpixel(310, y), 0) << y;
            EXPECT_EQ(screenpixel(310, 132), 127);
            EXPECT_EQ(screenpixel(310, 133), 200);
            EXPECT_EQ(screenpixel(310, 140), 200);
        } else {
            EXPECT_EQ(screenpixel(310, 22), 127);
            EXPECT_EQ(screenpixel(310, 21), 200);
        }
        endplay();
        playing = false;
        keystate[keyesc] = 0;
    }
}

TEST_F(combattest, CtrlFiresOneShotAFrameUpToTen)
{
    start();
    keystate[keyctrl] = 1;
    for (int frame = 1; frame <= 14; frame++) {
        playframe();
        ASSERT_EQ(flyingshots(), frame < 10 ? frame : 10) << "frame " << frame;
    }
    // Shot 1 goes first, once it is more than 319 pixels right of the view.
    int frame = 14;
    while (playershottable[1].state == 1 && frame < 60) {
        playframe();
        frame++;
        if (playershottable[1].state == 1) {
            ASSERT_LE(objecttable[27].x, viewx + 320);
        }
    }
    ASSERT_EQ(playershottable[1].state, 0);
    EXPECT_EQ(flyingshots(), 9);
    EXPECT_GT(objecttable[27].x, viewx + 300);
    playframe();
    EXPECT_EQ(playershottable[1].state, 1); // the lowest idle entry fires next
    EXPECT_EQ(objecttable[27].x, ship().x + 10 + 2);
}

TEST_F(combattest, ShotsPassTileTwentyAndTakeFourHitsToOpenTileEleven)
{
    // Row 1 is the row of the ship's shots (ship y 16, probe y + 4).
    cell(8, 1) = 20;
    cell(12, 1) = 11;
    cell(15, 1) = 4;
    cell(18, 1) = 1;
    start();
    auto fireone = [&] {
        keystate[keyctrl] = 1;
        playframe();
        keystate[keyctrl] = 0;
        for (int n = 0; n < 60 && flyingshots() > 0; n++)
            playframe();
        ASSERT_EQ(flyingshots(), 0);
    };
    for (int hit = 1; hit <= 4; hit++) {
        fireone();
        EXPECT_EQ(playcell(12, 1), 11 + hit);
        EXPECT_EQ(playcell(15, 1), 4);
    }
    fireone(); // through the open wall, breaking the tile behind it
    EXPECT_EQ(playcell(12, 1), 15);
    EXPECT_EQ(playcell(15, 1), 5);
    fireone(); // stopped by tile 1, which stays
    EXPECT_EQ(playcell(18, 1), 1);
    EXPECT_LT(objecttable[27].x, 18 * 16 + 16 + 16);
    EXPECT_EQ(playcell(8, 1), 20);
}

TEST_F(combattest, BombExplodesInFivePicturesAndAltDropsTheNext)
{
    for (int c = 0; c < width; c++)
        cell(c, 5) = 4;
    start();
    keystate[keyalt] = 1;
    int frame = 0;
    while (bombstate != 6 && frame < 40) {
        playframe();
        frame++;
        if (bombstate == 1) {
            ASSERT_EQ(objecttable[26].sprite, 11);
        }
    }
    ASSERT_EQ(bombstate, 6);
    const int column = (objecttable[26].x + 5) / 16;
    EXPECT_EQ(playcell(column, 5), 5);
    const int struck = objecttable[26].y;
    EXPECT_EQ((struck + 1) / 16, 5);
    for (int picture = 6; picture <= 10; picture++) {
        EXPECT_EQ(bombstate, picture);
        EXPECT_EQ(objecttable[26].on, 1);
        EXPECT_EQ(objecttable[26].sprite, picture);
        EXPECT_EQ(objecttable[26].y, struck);
        playframe();
    }
    // The frame the explosion ends in drops the next bomb.
    EXPECT_EQ(bombstate, 1);
    EXPECT_EQ(objecttable[26].sprite, 11);
    EXPECT_EQ(objecttable[26].y, ship().y + 3 + 2);

    // Without Alt the explosion is simply gone in its sixth frame.
    keystate[keyalt] = 0;
    while (bombstate != 6 && frame < 100) {
        playframe();
        frame++;
    }
    frames(5);
    EXPECT_EQ(bombstate, 0);
    EXPECT_EQ(objecttable[26].on, 0);
}

TEST_F(combattest, DestroyedEnemyNeverFiresAgain)
{
    cell(8, 1) = 27; // fires straight down, in the row of the ship's shots
    start();
    int fired = 0;
    for (int n = 0; n < 10; n++) {
        playframe();
        fired = std::max<int>(fired, activeenemyshots);
    }
    ASSERT_GT(fired, 0);
    keystate[keyctrl] = 1;
    playframe();
    keystate[keyctrl] = 0;
    frames(20);
    EXPECT_EQ(playcell(8, 1), 28);
    EXPECT_EQ(enemytable[0].tile, 0);
    frames(20); // its last shots leave the map
    for (int n = 0; n < 150; n++) {
        playframe();
        ASSERT_EQ(activeenemyshots, 0);
    }
}

TEST_F(combattest, NextPlayStartsAfresh)
{
    cell(8, 1) = 23;
    for (int c = 0; c < width; c++)
        cell(c, 5) = 4;
    start();
    keystate[keyctrl] = keystate[keyalt] = 1;
    frames(30);
    enemyshottable[0] = {1, 0, 0, 100};
    activeenemyshots = 1;
    objecttable[37] = {1, ship().x, ship().y, 12};
    moveenemyshots();
    ASSERT_EQ(playcell(8, 1), 24);
    ASSERT_EQ(playcell(2, 5), 5);
    ASSERT_EQ(enemytable[0].tile, 0);
    ASSERT_EQ(energy, 105);
    endplay();
    playing = false;
    keystate[keyctrl] = keystate[keyalt] = 0;

    start();
    EXPECT_EQ(playcell(8, 1), 23);
    EXPECT_EQ(playcell(2, 5), 4);
    EXPECT_EQ(energy, 110);
    EXPECT_EQ(enemycount, 1);
    EXPECT_EQ(enemytable[0].tile, 23);
    EXPECT_EQ(enemytable[0].cooldown, 0);
    EXPECT_EQ(bombstate, 0);
    EXPECT_EQ(flyingshots(), 0);
    EXPECT_EQ(activeenemyshots, 0);
    for (int r = 1; r <= 150; r++) {
        if (r != 145) {
            ASSERT_EQ(objecttable[r].on, 0) << r;
        }
    }
    EXPECT_EQ(ship().x, 16);
    EXPECT_EQ(ship().y, 16);
    EXPECT_EQ(viewx, 0);
    EXPECT_EQ(screenpixel(310, 22), 127);
}

TEST_F(combattest, StandingStillShotIsWithdrawnAndTheEnemyWaits)
{
    // A seed whose first two numbers give a tile-2 shot no velocity.
    unsigned seed = 0;
    for (;; seed++) {
        pcsrand(seed);
        const int dx = pcrand() % 8 - 4;
        const int dy = pcrand() % 8 - 4;
        if (dx == 0 && dy == 0) break;
        ASSERT_LT(seed, 100000u);
    }
    cell(6, 3) = 2;
    gameoptions[optionshotrate] = 3;
    start();
    pcsrand(seed);
    enemiesfire();
    EXPECT_EQ(activeenemyshots, 0);
    EXPECT_EQ(enemyshottable[0].active, 0);
    EXPECT_EQ(objecttable[37].on, 0);
    EXPECT_EQ(enemytable[0].cooldown, 3);
    // It tries again in the third frame after, and firing sets the cooldown.
    const int cooldowns[] = {2, 1, 3};
    for (int frame = 0; frame < 3; frame++) {
        enemiesfire();
        EXPECT_EQ(enemytable[0].cooldown, cooldowns[frame]) << frame;
        if (frame < 2) {
            EXPECT_EQ(activeenemyshots, 0) << frame;
        }
    }
}

TEST_F(combattest, OneEnemyShotEntryMeansOneShotInTheAir)
{
    cell(5, 2) = 23;
    cell(7, 4) = 25;
    cell(9, 1) = 29;
    gameoptions[optionenemyshots] = 1;
    gameoptions[optionshotrate] = 0;
    start();
    int most = 0;
    for (int frame = 0; frame < 60; frame++) {
        playframe();
        most = std::max<int>(most, activeenemyshots);
        ASSERT_EQ(objecttable[38].on, 0);
    }
    EXPECT_EQ(most, 1);
}

namespace {

// The sound effects called since the last look, as the play trace records
// them; the call that starts every frame (7) is left out.
class soundlog {
  public:
    explicit soundlog(std::string file) : file_(std::move(file)) { settracepath(file_.c_str()); }
    ~soundlog() { settracepath(nullptr); }
    std::vector<int> take()
    {
        traceflush();
        std::ifstream in(file_);
        std::vector<int> codes;
        int line = 0;
        for (std::string text; std::getline(in, text); line++) {
            const size_t at = text.find("\"sound\":");
            if (line < seen_ || at == std::string::npos) continue;
            const int code = std::stoi(text.substr(at + 8));
            if (code != 7) codes.push_back(code);
        }
        seen_ = line;
        return codes;
    }

  private:
    std::string file_;
    int seen_ = 0;
};

} // namespace

TEST_F(combattest, EachEnemyKindFiresFromItsPlaceWithItsVelocityAndSound)
{
    // One enemy at a time at tile (5, 3), world (80, 48).
    struct kind {
        int tile, sprite, offx, offy, dx, dy;
        std::vector<int> sounds;
    };
    pcsrand(12345);
    const int randomdx = pcrand() % 8 - 4;
    const int randomdy = pcrand() % 8 - 4;
    ASSERT_FALSE(randomdx == 0 && randomdy == 0);
    const kind kinds[] = {
        {2, 12, 8, 2, randomdx, randomdy, {}},
        {23, 13, 8, 2, -6, -6, {}},
        {25, 14, 6, 2, -6, 6, {}},
        {27, 22, 6, 2, 0, 8, {4}},
        {29, 22, 6, 2, 0, -8, {4}},
    };
    soundlog sounds(path("trace.jsonl"));
    for (const kind& k : kinds) {
        SCOPED_TRACE(k.tile);
        newmap(60, 7);
        cell(5, 3) = uint8_t(k.tile);
        start();
        sounds.take();
        pcsrand(12345);
        enemiesfire();
        ASSERT_EQ(activeenemyshots, 1);
        EXPECT_EQ(objecttable[37].on, 1);
        EXPECT_EQ(objecttable[37].sprite, k.sprite);
        EXPECT_EQ(objecttable[37].x, 80 + k.offx);
        EXPECT_EQ(objecttable[37].y, 48 + k.offy);
        EXPECT_EQ(enemyshottable[0].dx, k.dx);
        EXPECT_EQ(enemyshottable[0].dy, k.dy);
        EXPECT_EQ(sounds.take(), k.sounds);
        // The next move carries the shot by its velocity.
        moveenemyshots();
        EXPECT_EQ(objecttable[37].x, 80 + k.offx + k.dx);
        EXPECT_EQ(objecttable[37].y, 48 + k.offy + k.dy);
        endplay();
        playing = false;
    }
}

TEST_F(combattest, LaunchesBreaksExplosionsAndHitsMakeTheirSounds)
{
    // Row 1 is the row of the ship's shots; row 5 the floor the bomb hits.
    cell(8, 1) = 4;
    cell(12, 1) = 1;
    for (int c = 0; c < width; c++)
        cell(c, 5) = 9;
    start();
    soundlog sounds(path("trace.jsonl"));
    auto fireonce = [&](int key) {
        keystate[key] = 1;
        playframe();
        keystate[key] = 0;
        std::vector<int> codes = sounds.take();
        for (int n = 0; n < 60 && (flyingshots() > 0 || bombstate != 0); n++)
            playframe();
        std::vector<int> later = sounds.take();
        codes.insert(codes.end(), later.begin(), later.end());
        return codes;
    };
    EXPECT_EQ(fireonce(keyctrl), (std::vector<int>{3, 1})) << "a shot breaks tile 4";
    EXPECT_EQ(playcell(8, 1), 5);
    EXPECT_EQ(fireonce(keyctrl), (std::vector<int>{3})) << "tile 1 stops a shot in silence";
    EXPECT_EQ(fireonce(keyalt), (std::vector<int>{3, 2})) << "the bomb explodes on tile 9";
    EXPECT_EQ(playcell((objecttable[26].x + 5) / 16, 5), 9);

    enemyshottable[0] = {1, 0, 0, 100};
    activeenemyshots = 1;
    objecttable[37] = {1, ship().x, ship().y, 12};
    moveenemyshots();
    EXPECT_EQ(sounds.take(), (std::vector<int>{8}));
}

TEST_F(combattest, EnemyShotsLeaveAtTheWindowsSidesAndTheWorldsEnds)
{
    start();
    ship() = {1, 100, 16, 4};
    struct flight {
        int x, y, dx, dy, life;
        bool stays, hits;
    };
    const flight flights[] = {
        {271, 50, 0, 0, 100, true, false},  // on the window's last column
        {271, 50, 1, 0, 100, false, false}, // past it
        {1, 50, -1, 0, 100, true, false},   // on viewx
        {1, 50, -2, 0, 100, false, false},  // left of the window
        {200, 1, 0, -2, 100, false, false}, // above the world
        {200, 110, 0, 2, 100, true, false}, // y 112 is still inside
        {200, 110, 0, 3, 100, false, false}, {104, 14, 0, 2, 100, false, true}, // into the ship
        {104, 14, 0, 2, 1, false, false}, // its last frame: it moves but cannot hit
    };
    for (const flight& f : flights) {
        SCOPED_TRACE(testing::Message() << f.x << "," << f.y << " by " << f.dx << "," << f.dy);
        enemyshottable[0] = {1, int16_t(f.dx), int16_t(f.dy), int16_t(f.life)};
        activeenemyshots = 1;
        objecttable[37] = {1, int16_t(f.x), int16_t(f.y), 12};
        const int before = energy;
        moveenemyshots();
        EXPECT_EQ(objecttable[37].x, f.x + f.dx);
        EXPECT_EQ(objecttable[37].y, f.y + f.dy);
        EXPECT_EQ(enemyshottable[0].active, f.stays ? 1 : 0);
        EXPECT_EQ(objecttable[37].on, f.stays ? 1 : 0);
        EXPECT_EQ(activeenemyshots, f.stays ? 1 : 0);
        EXPECT_EQ(energy, before - (f.hits ? gameoptions[optiondeathrate] : 0));
    }
}

TEST_F(combattest, BombLeavingTheBottomWithAltHeldIsReplacedInTheSameFrame)
{
    start();
    keystate[keyalt] = 1;
    playframe();
    ASSERT_EQ(bombstate, 1);
    int frame = 1;
    int lasty = objecttable[26].y;
    // It falls 2, 3, 4 ... pixels a frame until it passes viewy + 160.
    while (frame < 40) {
        playframe();
        frame++;
        if (objecttable[26].y < lasty) break;
        lasty = objecttable[26].y;
    }
    ASSERT_LT(frame, 40);
    EXPECT_GT(lasty, viewy + 160 - 16);
    // Dropped in shot 1's turn, the new bomb has not moved yet.
    EXPECT_EQ(bombstate, 1);
    EXPECT_EQ(objecttable[26].on, 1);
    EXPECT_EQ(objecttable[26].y, ship().y + 3);
    EXPECT_EQ(playershottable[0].speed, 2);
}
