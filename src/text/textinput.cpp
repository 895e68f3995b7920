// The text entry field. Keys come from the BIOS read (character, or 256 +
// scan code); between keys the cursor blinks in the cell at the pen.
#include "text/textinput.h"

#include <cstring>
#include <string>

#include "gfx/gfx.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "platform/scancodes.h"

namespace zuk {

// Edits the caller's buffer in place: each pass of textinput draws the whole string, blinks the
// cursor until a key waits, then applies that key. len and pos count characters, and pos stays
// between 0 and len. The pen position shared with blinkcursor follows pos in steps of 8 pixels, so
// the field relies on cells of that width.
int16_t cursortop = 0;
int16_t cursorbottom = 0;
int16_t blinkcount = 0;
int16_t textpeny = 0;

namespace {

// bioskey() answers 256 + the scan code for a key without a character.
constexpr int keyright = 256 + scancode("right");
constexpr int keyleft = 256 + scancode("left");
constexpr int keyhome = 256 + scancode("home");
constexpr int keyend = 256 + scancode("end");
constexpr int keyinsert = 256 + scancode("insert");
constexpr int keydelete = 256 + scancode("delete");
constexpr int keybackspace = 8;
constexpr int keyesc = 27;
constexpr int keyenter = 13;

// Polls until a key waits or blinkcount polls are made, at least once.
void blinkpoll()
{
    int polls = 0;
    while (!kbhit()) {
        if (++polls >= blinkcount) break;
    }
}

} // namespace

void setcursorshape(int top, int bottom)
{
    cursortop = static_cast<int16_t>(top);
    cursorbottom = static_cast<int16_t>(bottom);
}

void blinkcursor()
{
    block saved = newblock(textpenx, textpeny, textpenx + 8, textpeny + 7);
    bar(textpenx, textpeny + cursortop, textpenx + 7, textpeny + cursorbottom);
    // A waiting key cuts both polls short, but the cell is still put back before returning, so no
    // cursor is left behind when the string is redrawn.
    blinkpoll();
    putblock(textpenx, textpeny, saved, 0);
    blinkpoll();
    freeblock(saved);
}

int textinput(int x, int y, char* buf, const char* allowedchars, int maxlen, font f)
{
    const std::string saved = buf;
    int len = static_cast<int>(std::strlen(buf));
    int pos = 0;
    int insertmode = 0;
    hidemouse();

    // The cell after the end of the string, painted over after a deletion
    // so that no stale character stays even when text paints foreground only.
    auto erasetail = [&] {
        setcolor(textback);
        bar(x + 8 * len - 8, y, x + 8 * len, y + 7);
    };

    for (;;) {
        drawtext(x, y, buf, f);
        textpenx = static_cast<int16_t>(x + 8 * pos);
        textpeny = static_cast<int16_t>(y);
        // Set on each pass because erasetail leaves the drawing colour at textback, and the cursor
        // bar is drawn in whatever colour is current.
        setcolor(textcolor);
        while (!kbhit())
            blinkcursor();

        int k = bioskey();
        if (k == keyenter) break;
        if (k == keyesc) {
            std::strcpy(buf, saved.c_str());
            break;
        }
        switch (k) {
        case keyright:
            if (pos < len) ++pos;
            break;
        case keyleft:
            if (pos > 0) --pos;
            break;
        case keyhome:
            pos = 0;
            break;
        case keyend:
            pos = len;
            break;
        case keyinsert:
            insertmode ^= 1;
            if (insertmode)
                setcursorshape(6, 7);
            else
                setcursorshape(0, 7);
            break;
        case keybackspace:
            if (pos > 0) {
                // The count takes in the terminator: in abcd with pos 2, three bytes move down and
                // leave acd. erasetail must run before len drops, as it paints the old last cell.
                std::memmove(buf + pos - 1, buf + pos, len - pos + 1);
                erasetail();
                --pos;
                --len;
            }
            break;
        case keydelete:
            if (pos < len) {
                std::memmove(buf + pos, buf + pos + 1, len - pos);
                erasetail();
                --len;
            }
            break;
        default: {
            // The range keeps out the special keys, which start at 256, and 0, for which strchr
            // would find the terminator of allowedchars.
            bool accepted =
                k >= 32 && k <= 126 &&
                (!allowedchars || allowedchars[0] == 0 || std::strchr(allowedchars, k) != nullptr);
            if (!accepted) break;
            // With maxlen 3 and abc in the buffer, inserting is refused, while overwriting still
            // replaces positions 0 to 2 and does nothing at 3.
            if (insertmode) {
                if (len < maxlen) {
                    std::memmove(buf + pos + 1, buf + pos, len - pos + 1);
                    buf[pos] = static_cast<char>(k);
                    ++pos;
                    ++len;
                }
            } else if (len <= maxlen && pos < maxlen) {
                buf[pos] = static_cast<char>(k);
                ++pos;
                if (pos > len) len = pos;
            }
            break;
        }
        }
        // Overwriting at the end replaces the terminator, so it is written again: c typed after ab
        // lands in buf[2], and buf[3] becomes 0.
        buf[len] = 0;
    }

    showmouse();
    return 1;
}

} // namespace zuk
