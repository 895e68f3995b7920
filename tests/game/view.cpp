// The view's drift and the ship: steering, walls and the window's bounds.
#include "game/play.h"
#include "input/keyboard.h"
#include "playfixture.h"

using namespace zuk;

using viewtest = playtest;

TEST_F(viewtest, ShipDriftsToFortyPixelsThenKeepsPaceWithTheView)
{
    start();
    for (int frame = 1; frame <= 120; frame++) {
        playframe();
        SCOPED_TRACE(frame);
        if (frame <= 24) {
            ASSERT_EQ(viewx, 0);
            ASSERT_EQ(ship().x, 16 + frame);
        } else {
            ASSERT_EQ(viewx, frame - 24);
            ASSERT_EQ(ship().x - viewx, 40);
        }
        ASSERT_EQ(ship().y, 16);
    }
}

TEST_F(viewtest, ShipFarAheadMovesTheViewThreePixelsAFrame)
{
    start();
    keystate[keyright] = 1;
    int last = viewx;
    int fast = 0;
    for (int frame = 1; frame <= 90; frame++) {
        const int ahead = ship().x - viewx;
        playframe();
        const int step = viewx - last;
        last = viewx;
        if (ahead > 180) {
            EXPECT_EQ(step, 3) << "frame " << frame;
            fast++;
        } else {
            EXPECT_LE(step, 1) << "frame " << frame;
        }
    }
    EXPECT_GT(fast, 20);
    // Held back by the window's right bound, the ship stays in the window.
    EXPECT_LE(ship().x - viewx, 255);
}

TEST_F(viewtest, WallAheadStopsTheDriftAndRightCannotPushIntoIt)
{
    for (int r = 0; r < height; r++)
        cell(5, r) = 1;
    start();
    frames(200);
    EXPECT_EQ(ship().x, 64);
    // The ship lags within 40 pixels of the window's left edge: the view stops.
    EXPECT_EQ(viewx, 25);
    keystate[keyright] = 1;
    frames(10);
    EXPECT_EQ(ship().x, 64);
    EXPECT_EQ(viewx, 25);
}

TEST_F(viewtest, SteeringPrefersLeftAndUpAndWallsPushBack)
{
    // A wall in column 3, a ceiling in row 0 and a floor in row 6.
    for (int r = 0; r < height; r++)
        cell(3, r) = 1;
    for (int c = 0; c < width; c++)
        cell(c, 0) = cell(c, 6) = 1;
    start();
    struct steer {
        int x, y;
        bool up, down, left, right;
        int endx, endy;
    };
    const steer cases[] = {
        {100, 40, false, false, true, true, 96, 40},   // Left over Right
        {100, 40, true, true, false, false, 100, 36},  // Up over Down
        {66, 40, false, false, true, false, 64, 40},   // pushed back out of the wall on the left
        {30, 40, false, false, false, true, 32, 40},   // stopped short of the wall ahead
        {34, 40, false, false, false, false, 32, 40},  // the wall ahead stops the drift too
        {100, 18, true, false, false, false, 100, 16}, // ceiling
        {100, 88, false, true, false, false, 100, 90}, // floor: probes 5 below the top
        {100, 40, false, false, false, true, 104, 40},
    };
    for (const steer& c : cases) {
        ship().x = c.x;
        ship().y = c.y;
        keystate[keyup] = c.up;
        keystate[keydown] = c.down;
        keystate[keyleft] = c.left;
        keystate[keyright] = c.right;
        steership();
        EXPECT_EQ(ship().x, c.endx) << "from " << c.x << "," << c.y;
        EXPECT_EQ(ship().y, c.endy) << "from " << c.x << "," << c.y;
    }
}

TEST_F(viewtest, ShipIsKeptInsideTheWindow)
{
    newmap(60, 14);
    start();
    // Move the view off the world's corner first.
    ship().y = 100;
    frames(40);
    ASSERT_GT(viewx, 0);
    ASSERT_GT(viewy, 0);
    const int vx = viewx, vy = viewy;
    struct bound {
        int x, y, endx, endy;
    };
    const bound cases[] = {
        {-50, -9, 0, 0},    {300, 200, 255, 95}, {256, 96, 255, 95},
        {255, 95, 255, 95}, {0, 0, 0, 0},        {100, 50, 100, 50},
    };
    for (const bound& c : cases) {
        ship().x = vx + c.x;
        ship().y = vy + c.y;
        keepshipinwindow();
        EXPECT_EQ(ship().x - vx, c.endx) << c.x << "," << c.y;
        EXPECT_EQ(ship().y - vy, c.endy) << c.x << "," << c.y;
    }
}
