// Star Catch: a little game of its own on the zuk toolkit. Stars fall from
// the sky; the arrow keys move the basket along the ground to catch them.
// A caught star scores a point and chimes on the speaker, a star that
// reaches the ground costs one of five lives, and the stars fall faster
// as the score grows. Ctrl plays again after the end, Esc quits; the
// final score is printed on the way out.
//
// It is built outside the zuk tree, against the installed toolkit alone
// (find_package(zukkit) or pkg-config zukkit): see CMakeLists.txt.
#include <cstdio>

#include "gfx/gfx.h"
#include "input/keyboard.h"
#include "platform/audio.h"
#include "platform/machine.h"
#include "text/font.h"
#include "zukkit/version.h"

using namespace zuk;

namespace {

constexpr int ground = 184; // the top row of the ground
constexpr int basketwidth = 40;
constexpr int starsize = 9;
constexpr int maxstars = 6;
constexpr int up = 0, left = 2, right = 3, esc = 4, ctrl = 5; // keystate's slots

struct star {
    bool falling = false;
    int x = 0, y = 0; // top left, in 1/16 pixel for y
    int speed = 0;    // 1/16 pixel a frame
};

// The palette: a night sky ramp, the ground, the basket, the stars.
enum colour {
    sky = 1,
    horizon = 8,
    earth = 20,
    basketcolour = 30,
    starcolour = 40,
    textcolour = 50
};

void setuppalette()
{
    uint8_t pal[768] = {};
    for (int i = 0; i < 8; i++)
        setrgb(sky + i, 0, i, 8 + i * 2, pal);
    setrgb(earth, 12, 20, 6, pal);
    setrgb(basketcolour, 50, 30, 10, pal);
    setrgb(starcolour, 63, 58, 20, pal);
    setrgb(textcolour, 63, 63, 63, pal);
    writepalette(0, 255, pal);
}

// A star drawn once on the cleared screen and taken as a block, put down
// transparent (colour 0 left out) every frame.
block makestar()
{
    clearpage(0);
    setcolor(starcolour);
    int c = starsize / 2;
    line(c, 0, c, starsize - 1);
    line(0, c, starsize - 1, c);
    line(2, 2, starsize - 3, starsize - 3);
    line(2, starsize - 3, starsize - 3, 2);
    return newblock(0, 0, starsize - 1, starsize - 1);
}

void drawscene(int basketx, const star* stars, block starblock, int score, int lives)
{
    for (int band = 0; band < 8; band++) {
        setcolor(sky + band);
        bar(0, band * ground / 8, 319, (band + 1) * ground / 8 - 1);
    }
    setcolor(earth);
    bar(0, ground, 319, 199);
    for (int i = 0; i < maxstars; i++)
        if (stars[i].falling) putblock(stars[i].x, stars[i].y / 16, starblock, 1);
    setcolor(basketcolour);
    bar(basketx, ground - 6, basketx + basketwidth - 1, ground - 1);
    setcolor(sky);
    bar(basketx + 3, ground - 6, basketx + basketwidth - 4, ground - 4);
    char line[64];
    std::snprintf(line, sizeof line, "SCORE %d   LIVES %d", score, lives);
    settextcolor(textcolour);
    settextpaint(0);
    drawtext(4, 4, line, nullptr);
}

// One game, to the last life or Esc. Returns the score; `quit` is set by Esc.
int play(block starblock, bool& quit)
{
    star stars[maxstars];
    int basketx = 160 - basketwidth / 2, score = 0, lives = 5, frame = 0, chime = 0;
    while (lives > 0) {
        if (keystate[esc]) {
            quit = true;
            break;
        }
        basketx += 4 * (keystate[right] - keystate[left]);
        basketx = basketx < 0 ? 0 : basketx > 320 - basketwidth ? 320 - basketwidth : basketx;
        // A new star now and then, more often as the score grows.
        if (++frame % (40 - (score < 30 ? score : 30)) == 0)
            for (star& s : stars)
                if (!s.falling) {
                    s = {true, pcrand() % (320 - starsize), 0, 16 + pcrand() % 16 + score};
                    break;
                }
        for (star& s : stars) {
            if (!s.falling) continue;
            s.y += s.speed;
            int bottom = s.y / 16 + starsize;
            if (bottom >= ground - 6 && s.x + starsize > basketx && s.x < basketx + basketwidth) {
                s.falling = false;
                score++;
                chime = 3;
                sound(880 + 40 * (score % 8));
            } else if (bottom >= ground) {
                s.falling = false;
                lives--;
                chime = 6;
                sound(110);
            }
        }
        if (chime && --chime == 0) nosound();
        drawscene(basketx, stars, starblock, score, lives);
        waitretrace();
    }
    nosound();
    return score;
}

} // namespace

int main(int argc, char** argv)
{
    machinestart(argc, argv, "starcatch");
    vgamode();
    setuppalette();
    block starblock = makestar();
    installkeyboard();
    int score = 0, best = 0;
    bool quit = false;
    while (!quit) {
        score = play(starblock, quit);
        best = score > best ? score : best;
        if (quit) break;
        char line[64];
        std::snprintf(line, sizeof line, "GAME OVER - SCORE %d, BEST %d", score, best);
        drawtext(160 - textwidth(line, nullptr) / 2, 90, line, nullptr);
        const char* again = "CTRL PLAYS AGAIN, ESC QUITS";
        drawtext(160 - textwidth(again, nullptr) / 2, 104, again, nullptr);
        // Wait for both keys to be let go, then for one of them.
        while (keystate[ctrl] || keystate[esc] || keystate[up])
            waitretrace();
        while (!keystate[ctrl] && !keystate[esc])
            waitretrace();
        quit = keystate[esc] != 0;
    }
    removekeyboard();
    freeblock(starblock);
    setvideomode(3);
    std::printf("starcatch %s: score %d, best %d\n", kitversionstring(), score, best);
    pcexit(0);
}
