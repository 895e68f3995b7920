// The option editor: a two-line strip at the bottom of the screen that
// shows one option with its default and limits and reads a new value.
#include <cstdio>

#include "game/game.h"
#include "text/textinput.h"

const char* optionlabels[gameoptioncount] = {
    gameoptiontable[optionscrollspeed].label, gameoptiontable[optionenemyshots].label,
    gameoptiontable[optionshotrate].label, gameoptiontable[optiondeathrate].label};

namespace {

void drawnumber(int x, int y, char* buffer, int value)
{
    std::snprintf(buffer, 8, "%d", value);
    drawtext(x, y, buffer, gamefont);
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
    drawtext(100, 180, "Default:", gamefont);
    drawnumber(140, 180, buffer, defaultvalue);
    drawtext(200, 180, "High:", gamefont);
    drawnumber(220, 180, buffer, high);
    drawtext(250, 180, "Low:", gamefont);
    drawnumber(270, 180, buffer, low);
    drawtext(10, 190, "Current value:", gamefont);
    drawnumber(80, 190, buffer, gameoptions[index]);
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
