// The keyboard state handler: our own handler in front of the BIOS's on the
// keyboard interrupt, keeping a held flag for each watched scan code.
//
// Nobody reads the BIOS buffer during a play, so the handler pins its tail
// to the slot after the head it found at installation: the buffer then never
// holds more than one character, never fills (no full-buffer beep however
// long a key is held), and leaves at most one key waiting for the menus
// after the play: the first character typed in the play, if it came with
// the first keyboard interrupt, or the one that was waiting before.
#include "input/keyboard.h"

#include "platform/machine.h"
#include "platform/scancodes.h"

namespace zuk {

uint16_t keyscan[keycount] = {scancode("up"),    scancode("down"), scancode("left"),
                              scancode("right"), scancode("esc"),  scancode("ctrl"),
                              scancode("alt")};
int16_t keystate[keycount];

namespace {

interrupthandler oldkeyhandler = nullptr;
uint16_t savedkeyhead;
uint16_t fixedkeytail;
bool installed = false;
// The slot at the head holds a key the player really typed: one waiting at
// installation, or the first character the BIOS stored into the empty
// buffer during the play. Otherwise the pinned tail exposes a slot that
// holds a key read long ago, which must not come back after the play.
bool headkeyreal = false;

void setlowbyte(uint16_t offset, uint16_t low)
{
    setbiosword(offset, static_cast<uint16_t>((biosword(offset) & 0xFF00) | (low & 0xFF)));
}

} // namespace

void installkeyboard()
{
    // A second install would make the handler chain to itself; the first
    // one stays in force until removekeyboard.
    if (installed) return;
    installed = true;
    oldkeyhandler = getvect(keyboardvector);
    setvect(keyboardvector, keyhandler);
    savedkeyhead = biosword(bioskeyhead) & 0xFF;
    headkeyreal = (biosword(bioskeytail) & 0xFF) != savedkeyhead;
    fixedkeytail = static_cast<uint16_t>(savedkeyhead + 2);
    if (fixedkeytail > bioskeylast) fixedkeytail = bioskeyfirst;
}

void keyhandler()
{
    uint8_t s = inportb(keyboardport);
    // The E0 prefix of the grey keys matches nothing, so they count as the
    // keypad arrows and the left-hand Ctrl and Alt.
    for (int i = 0; i < keycount; i++) {
        if (keyscan[i] == s) keystate[i] = 1;
        if (keyscan[i] + scanrelease == s) keystate[i] = 0;
    }
    uint16_t tailbefore = biosword(bioskeytail) & 0xFF;
    if (oldkeyhandler) oldkeyhandler();
    if (tailbefore == savedkeyhead && (biosword(bioskeytail) & 0xFF) != savedkeyhead)
        headkeyreal = true;
    setlowbyte(bioskeytail, fixedkeytail);
}

void removekeyboard()
{
    if (!installed) return;
    installed = false;
    setvect(keyboardvector, oldkeyhandler);
    setlowbyte(bioskeyhead, savedkeyhead);
    if (!headkeyreal) setlowbyte(bioskeytail, savedkeyhead);
}

} // namespace zuk
