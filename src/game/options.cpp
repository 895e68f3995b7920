// The option editor: a two-line strip at the bottom of the screen that
// shows one option with its default and limits and reads a new value.
#include <cstdio>

#include "game/game.h"
#include "text/textinput.h"

using namespace zuk;

const char* optionlabels[gameoptioncount] = {
    gameoptiontable[optionscrollspeed].label, gameoptiontable[optionenemyshots].label,
    gameoptiontable[optionshotrate].label, gameoptiontable[optiondeathrate].label};

namespace {

// Each number stands the same few pixels after the end of its label, so
// "High:" and "Low:" (whose labels differ in width) read as evenly as the
// rest of the strip, in any font.
constexpr int numbergap = 5;

void drawlabelled(int x, int y, const char* label, char* buffer, int value)
{
    drawtext(x, y, label, gamefont);
    std::snprintf(buffer, 8, "%d", value);
    drawtext(x + textwidth(label, gamefont) + numbergap, y, buffer, gamefont);
}

} // namespace

void editoption(int index, int defaultvalue, int high, int low)
{
    settextcolor(254);
    settextback(20);
    settextpaint(2);
    block saved = newblock(0, 180, 319, 199);

    // One buffer for every number; it ends up holding the current value,
    // which the entry field starts from.
    char buffer[8];
    drawtext(5, 180, optionlabels[index], gamefont);
    drawlabelled(100, 180, "Default:", buffer, defaultvalue);
    drawlabelled(200, 180, "High:", buffer, high);
    drawlabelled(250, 180, "Low:", buffer, low);
    drawlabelled(10, 190, "Current value:", buffer, gameoptions[index]);
    drawtext(150, 190, "New value:", gamefont);

    textinput(200, 190, buffer, "1234567890", 3, gamefont);

    // Leading digits; an empty field reads as 0.
    int n = 0;
    for (const char* p = buffer; *p >= '0' && *p <= '9'; ++p)
        n = n * 10 + (*p - '0');
    if (low <= n && n <= high) gameoptions[index] = static_cast<int16_t>(n);

    putblock(0, 180, saved, 0);
    freeblock(saved);
    settextpaint(0);
}
