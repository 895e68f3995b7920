/*
 * Gives each play test a scratch directory, default options, plain coloured blocks as graphics and
 * an empty 60 by 7 map. Tests change the cells, and start() writes them to krizel.map before
 * setting up the play, so later edits to the cells do not reach that file. TearDown ends a play
 * still marked as running, frees the blocks and removes the directory.
 */
#include "playfixture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "game/game.h"
#include "game/play.h"
#include "game/trace.h"
#include "gfx/gfx.h"
#include "input/keyboard.h"
#include "scroll/map.h"

using namespace zuk;

namespace {

// Draws on the page and captures the result, so it overwrites the page's top left corner. Corners
// are inclusive, hence w - 1 and h - 1.
block solidblock(int w, int h, int colour)
{
    resetpage();
    setclip(0, 0, 319, 199);
    setcolor(colour);
    bar(0, 0, w - 1, h - 1);
    return newblock(0, 0, w - 1, h - 1);
}

} // namespace

void playtest::SetUp()
{
    char buffer[4096];
    olddir = getcwd(buffer, sizeof buffer) ? buffer : ".";
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char scratch[] = "/tmp/zukplayXXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    dir = scratch;
    ASSERT_EQ(chdir(dir.c_str()), 0);

    vgamode();
    for (const gameoptionrow& row : gameoptiontable)
        gameoptions[row.index] = row.defaultvalue;
    soundoutput = -1;
    musicactive = 0;
    titlepicture = nullptr;
    for (int16_t& k : keystate)
        k = 0;

    // Each tile its own colour, so screenshots and pixel checks tell them apart.
    for (int t = 1; t <= 30; t++)
        tileset[t] = solidblock(16, 16, 32 + t);
    objectsprites[4] = solidblock(16, 8, 15); // the ship
    objectsprites[3] = solidblock(6, 2, 14);  // a shot
    objectsprites[11] = solidblock(4, 4, 13); // the falling bomb
    // Colours 46 to 50, which tiles 14 to 18 also have.
    for (int s = 6; s <= 10; s++)
        objectsprites[s] = solidblock(16, 16, 40 + s);
    for (int s : {12, 13, 14, 22})
        objectsprites[s] = solidblock(4, 4, 12);
    objectsprites[24] = solidblock(8, 8, 11); // the information picture
    resetpage();
    clearpage(0);
    newmap(60, 7);
}

void playtest::TearDown()
{
    // A test that calls endplay itself must clear playing first, or the play is ended twice.
    if (playing) endplay();
    settracepath(nullptr);
    freesprites(tileset);
    freesprites(objectsprites);
    for (int16_t& k : keystate)
        k = 0;
    // Leaves the scratch directory before it is deleted.
    if (chdir(olddir.c_str()) != 0) ADD_FAILURE() << "cannot return to " << olddir;
    std::filesystem::remove_all(dir);
}

void playtest::newmap(int w, int h)
{
    width = w;
    height = h;
    cells.assign(size_t(w * h), 0);
}

// Reads the running play's map, row by row, not the fixture's cells.
int playtest::playcell(int column, int row) const
{
    return playmap[row * mapwidth + column];
}

void playtest::writemapfile()
{
    FILE* f = std::fopen("krizel.map", "wb");
    ASSERT_NE(f, nullptr);
    // Width and height take one byte each, so neither may exceed 255; a 60 by 7 map makes 422
    // bytes.
    std::fputc(width, f);
    std::fputc(height, f);
    std::fwrite(cells.data(), 1, cells.size(), f);
    std::fclose(f);
}

void playtest::start()
{
    writemapfile();
    setupplay();
    playing = true;
}

// Ignores playframe's result, so it makes count calls even if the play reports its end earlier.
void playtest::frames(int count)
{
    for (int i = 0; i < count; i++)
        playframe();
}
